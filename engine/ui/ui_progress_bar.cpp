/*
 * Keeps a value between 0 and 1, shows it through a fill image and tells listeners when it
 * changes. Both setters clamp, store and then call ApplyToFill, which writes either the image's
 * fill fields or its rect's anchors. Only SetValue notifies, and it does so after the fill is
 * updated, so a listener sees the bar in its new state.
 */
#include "engine/ui/ui_progress_bar.h"

#include <algorithm>
#include <array>

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace bw {

namespace {

constexpr std::array<const char*, 4> kDirectionNames{"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};

}  // namespace

void UiProgressBar::Reflect(FieldVisitor& visitor) {
    visitor.Field("value", value);
    visitor.Field("fillImage", fillImage);
    visitor.FieldEnum("direction", direction, kDirectionNames);
}

void UiProgressBar::SetValue(float newValue) {
    const float clamped = std::clamp(newValue, 0.0f, 1.0f);
    // The clamped value is compared, so SetValue(1.5) on a full bar calls nobody.
    if (clamped == value) {
        return;
    }
    value = clamped;
    ApplyToFill();
    // A listener may add or remove listeners: call a copy.
    const auto current = listeners;
    // A listener removed during this loop is still called once from the copy. The current value is
    // passed, so if a listener calls SetValue, those after it hear the newer number.
    for (const auto& [id, listener] : current) {
        listener(value);
    }
}

void UiProgressBar::SetValueWithoutNotify(float newValue) {
    value = std::clamp(newValue, 0.0f, 1.0f);
    ApplyToFill();
}

int UiProgressBar::AddValueChangedListener(std::function<void(float)> listener) {
    // Ids count up and are not reused after a removal, so an old id can't remove somebody else's
    // listener.
    const int id = nextListenerId++;
    listeners.emplace_back(id, std::move(listener));
    return id;
}

void UiProgressBar::RemoveValueChangedListener(int id) {
    std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; });
}

void UiProgressBar::ApplyToFill() {
    // The field is public and may have been written without a setter.
    value = std::clamp(value, 0.0f, 1.0f);
    if (!fillImage) {
        return;
    }
    const bool horizontal = direction == UiBarDirection::LeftToRight || direction == UiBarDirection::RightToLeft;
    if (fillImage->imageType == UiImageType::Filled) {
        fillImage->fillAmount = value;
        fillImage->fillMethod = horizontal ? UiFillMethod::Horizontal : UiFillMethod::Vertical;
        // The bool becomes the origin number: 1 starts at the right or top, 0 at the left or
        // bottom.
        fillImage->fillOrigin = (direction == UiBarDirection::RightToLeft || direction == UiBarDirection::TopToBottom);
        return;
    }
    UiRect* rect = fillImage->GetComponent<UiRect>();
    if (!rect) {
        return;
    }
    // The anchors start as the whole bar and one edge moves. RightToLeft at 0.25 sets min.x to
    // 0.75, covering the right quarter; the image's own sizeDelta still adds to that.
    glm::vec2 min(0.0f);
    glm::vec2 max(1.0f);
    switch (direction) {
        case UiBarDirection::LeftToRight: max.x = value; break;
        case UiBarDirection::RightToLeft: min.x = 1.0f - value; break;
        case UiBarDirection::BottomToTop: max.y = value; break;
        case UiBarDirection::TopToBottom: min.y = 1.0f - value; break;
    }
    // SetAnchors marks the layout dirty, and this also runs during layout, so setting unchanged
    // anchors would ask for another layout each time.
    if (rect->anchorMin != min || rect->anchorMax != max) {
        rect->SetAnchors(min, max);
    }
}

void UiProgressBar::OnEnable() {
    value = std::clamp(value, 0.0f, 1.0f);
    UiPart::OnEnable();
}

}  // namespace bw
