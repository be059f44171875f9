/*
 * Lists an image's fields for the visitor and turns its sprite name into a sprite from the
 * library, remembering the last successful answer.
 */
#include "engine/ui/ui_image.h"

#include <algorithm>
#include <array>

#include "engine/core/field_visitor.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_sprites.h"

namespace bw {

namespace {

// Same order as the enumerators of UiImageType; keep the two in step.
constexpr std::array<const char*, 3> kImageTypeNames{"Simple", "Sliced", "Filled"};
constexpr std::array<const char*, 3> kFillMethodNames{"Horizontal", "Vertical", "Radial360"};

}  // namespace

void UiImage::Reflect(FieldVisitor& visitor) {
    visitor.Field("sprite", sprite);
    ColorField(visitor, "color", color);
    visitor.FieldEnum("imageType", imageType, kImageTypeNames);
    visitor.FieldEnum("fillMethod", fillMethod, kFillMethodNames);
    visitor.Field("fillOrigin", fillOrigin);
    visitor.Field("fillAmount", fillAmount);
    visitor.Field("fillClockwise", fillClockwise);
    visitor.Field("preserveAspect", preserveAspect);
    visitor.Field("borderScale", borderScale);
    visitor.Field("raycastTarget", raycastTarget);
}

// Writing the fillAmount field directly skips this clamp; UiProgressBar does so with a value it
// has already clamped.
void UiImage::SetFillAmount(float amount) { fillAmount = std::clamp(amount, 0.0f, 1.0f); }

const Sprite* UiImage::ResolvedSprite() const {
    // The sprite field is public and SetSprite only assigns it, so a change is noticed here by
    // comparing names rather than by resetting the cache. The empty name counts as resolved and
    // costs no lookup.
    if (!resolvedOnce || resolvedName != sprite) {
        resolvedName = sprite;
        if (!sprite.empty()) {
            SpriteLibrary::Get().Build();
        }
        resolved = sprite.empty() ? nullptr : SpriteLibrary::Get().Find(sprite);
        // An unknown name is looked up again later: the library may be built after the scene.
        resolvedOnce = sprite.empty() || resolved != nullptr;
    }
    return resolved;
}

}  // namespace bw
