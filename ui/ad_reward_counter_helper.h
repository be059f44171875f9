#pragma once
// AdRewardCounterHelper: the shop's widget that counts rewarded ads toward 10 diamonds. It
// shows the game manager's adRewardCounter as "c/5" and as a bar; at 5 its button takes
// presses (and its two text lines the enabled colour) and claims the diamonds.

#include <glm/vec4.hpp>

#include "engine/core/component.h"

namespace bw {

class AdRewardCounterHelper : public Component {
public:
    // ---- set by the scene ----
    GameObject* counterText = nullptr;        // label
    GameObject* slider = nullptr;             // progress bar, 0..1
    GameObject* getDiamondsButton = nullptr;
    GameObject* buttonText1 = nullptr;        // the button's two labels
    GameObject* buttonText2 = nullptr;
    glm::vec4 textEnabledColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 textDisabledColor{0.7f, 0.71f, 0.75f, 1.0f};

    // ---- operations ----
    // Shows the counter, the bar and whether the button can claim.
    void Refresh();

    // ---- lifecycle ----
    const char* TypeName() const override { return "AdRewardCounterHelper"; }
    void Reflect(FieldVisitor& visitor) override;
    // The button claims the reward and refreshes.
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    int clickHandler = -1;
};

}  // namespace bw
