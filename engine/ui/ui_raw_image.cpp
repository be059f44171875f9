/*
 * Lists the scene-set fields for the visitor; texture is not among them, because code supplies it
 * at run time.
 */
#include "engine/ui/ui_raw_image.h"

#include "engine/core/field_visitor.h"
#include "engine/render/render_components.h"

namespace bw {

void UiRawImage::Reflect(FieldVisitor& visitor) {
    ColorField(visitor, "color", color);
    visitor.Field("uvRect", uvRect);
    visitor.Field("premultipliedAlpha", premultipliedAlpha);
    visitor.Field("raycastTarget", raycastTarget);
}

}  // namespace bw
