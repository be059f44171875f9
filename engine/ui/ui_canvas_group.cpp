/*
 * Hands the group settings to a field visitor, copies them between groups and keeps an opacity set
 * through SetAlpha within 0 to 1.
 */
#include "engine/ui/ui_canvas_group.h"

#include <algorithm>

#include "engine/core/field_visitor.h"

namespace bw {

void UiCanvasGroup::Reflect(FieldVisitor& visitor) {
    visitor.Field("alpha", alpha);
    visitor.Field("interactable", interactable);
    visitor.Field("blocksRaycasts", blocksRaycasts);
}

// Returns false with nothing changed when original is not a UiCanvasGroup.
bool UiCanvasGroup::CopyFieldsFrom(const Component& original) {
    const auto* from = dynamic_cast<const UiCanvasGroup*>(&original);
    if (!from) {
        return false;
    }
    alpha = from->alpha;
    interactable = from->interactable;
    blocksRaycasts = from->blocksRaycasts;
    return true;
}

void UiCanvasGroup::SetAlpha(float value) { alpha = std::clamp(value, 0.0f, 1.0f); }

}  // namespace bw
