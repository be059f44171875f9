#pragma once
// UiProgressBar: a value 0..1 shown by a fill image — a "Filled" image gets fillAmount =
// value; any other image has its rect stretched to the value along `direction` (its anchors
// are set to the part of the bar's rect the value covers). Listeners hear every change made
// through SetValue (the canvas shows and hides bars as their values change).

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/ui_rect.h"

namespace bw {

class UiImage;

enum class UiBarDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class UiProgressBar : public UiPart {
public:
    // ---- set by the scene ----
    float value = 0.0f;                                   // 0..1
    UiImage* fillImage = nullptr;
    UiBarDirection direction = UiBarDirection::LeftToRight;

    // ---- operations ----
    // Clamps to 0..1; when the value changes, updates the fill and calls every listener.
    void SetValue(float newValue);
    // The same without calling listeners.
    void SetValueWithoutNotify(float newValue);
    float Value() const { return value; }
    // Called with the new value after every change; returns an id for RemoveValueChangedListener.
    int AddValueChangedListener(std::function<void(float)> listener);
    void RemoveValueChangedListener(int id);
    // Puts the current value into the fill image (done by SetValue and at every layout).
    void ApplyToFill();

    // ---- lifecycle ----
    const char* TypeName() const override { return "UiProgressBar"; }
    void Reflect(FieldVisitor& visitor) override;
    void OnEnable() override;

private:
    std::vector<std::pair<int, std::function<void(float)>>> listeners;
    int nextListenerId = 1;
};

}  // namespace bw
