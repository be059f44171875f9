/*
 * Keeps a rewarded-ad counter, its bar and its claim button in step with the game manager. Awake
 * ties the button to a claim followed by Refresh, OnEnable repaints, and OnDestroy unbinds the
 * handler. Nothing here polls, so a counter that changes while the widget is on screen needs
 * another Refresh.
 */
#include "ui/ad_reward_counter_helper.h"

#include <algorithm>
#include <string>

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_button.h"
#include "game/bridge_game_manager.h"
#include "services/ad_manager.h"
#include "ui/canvas_widgets.h"

namespace bw {

void AdRewardCounterHelper::Reflect(FieldVisitor& visitor) {
    visitor.Field("counterText", counterText);
    visitor.Field("slider", slider);
    visitor.Field("getDiamondsButton", getDiamondsButton);
    visitor.Field("buttonText1", buttonText1);
    visitor.Field("buttonText2", buttonText2);
    ColorField(visitor, "textEnabledColor", textEnabledColor);
    ColorField(visitor, "textDisabledColor", textDisabledColor);
}

void AdRewardCounterHelper::Awake() {
    if (UiButton* button = getDiamondsButton ? getDiamondsButton->GetComponent<UiButton>() : nullptr) {
        clickHandler = button->AddClickHandler([this] {
            if (BridgeGameManager* game = BridgeGameManager::instance) {
                game->ClaimAdCounterReward();
            }
            // Runs after the claim, so the widget shows the counter as the claim left it.
            Refresh();
        });
    }
}

void AdRewardCounterHelper::OnEnable() { Refresh(); }

void AdRewardCounterHelper::OnDestroy() {
    UiButton* button = getDiamondsButton ? getDiamondsButton->GetComponent<UiButton>() : nullptr;
    // -1 means Awake bound nothing; a bound handler captures this and must not outlive the
    // component.
    if (button && clickHandler >= 0) {
        button->RemoveClickHandler(clickHandler);
    }
}

void AdRewardCounterHelper::Refresh() {
    const BridgeGameManager* game = BridgeGameManager::instance;
    // A missing game counts as 0; with a maximum of 5, a counter of 7 shows as 5/5 and still
    // passes the equality test below.
    const int count = std::clamp(game ? game->adRewardCounter : 0, 0, AdManager::kMaxAdRewardCounter);
    const bool full = count == AdManager::kMaxAdRewardCounter;
    CanvasWidgets::SetLabel(counterText, std::to_string(count) + "/" + std::to_string(AdManager::kMaxAdRewardCounter));
    // The cast keeps the fraction: 3 of 5 gives 0.6, where integer division would give 0.
    CanvasWidgets::SetBarValue(slider, static_cast<float>(count) / AdManager::kMaxAdRewardCounter);
    const glm::vec4& color = full ? textEnabledColor : textDisabledColor;
    CanvasWidgets::SetLabelColor(buttonText1, color);
    CanvasWidgets::SetLabelColor(buttonText2, color);
    CanvasWidgets::SetInteractable(getDiamondsButton, full);
}

}  // namespace bw
