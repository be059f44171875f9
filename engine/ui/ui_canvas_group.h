#pragma once
// UiCanvasGroup: settings for a whole subtree. alpha multiplies the opacity of every element
// below (groups nest by multiplying); interactable false makes every button below refuse
// presses (they still catch the pointer, so nothing behind gets the click); blocksRaycasts
// false makes the elements below invisible to the pointer (clicks go through to what is
// behind them).

#include "engine/core/component.h"
#include "engine/ui/ui_rect.h"

namespace bw {

class UiCanvasGroup : public UiPart {
public:
    // ---- set by the scene ----
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    // ---- operations ----
    void SetAlpha(float value);  // clamped to 0..1

    // ---- lifecycle ----
    const char* TypeName() const override { return "UiCanvasGroup"; }
    void Reflect(FieldVisitor& visitor) override;
    bool CopyFieldsFrom(const Component& original) override;
};

}  // namespace bw
