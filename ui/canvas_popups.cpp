// BridgeCanvasMain: the gift-box popup the flying gift opens (watch an ad for twice the gift, or
// pay 10 diamonds for five times it), what the level-up and return-to-game popups pay after a
// watched ad, and the diamond buttons of the open popups.

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "services/ad_manager.h"
#include "services/analytics.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"

namespace bw {

namespace {

using Widgets = CanvasWidgets;

constexpr int kBonusDiamondCost = 10;

void Credit(const BigNumber& amount) {
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        game->AddCurrency(amount);
    }
}

// The gift's base amount: money per segment times the gift multiplier.
BigNumber GiftBaseAmount() {
    const BridgeDataManager* data = BridgeDataManager::instance;
    return data ? data->GetMoneyPerSegmentReward() * data->flyingFoodMultiplierBuiltSegment : BigNumber();
}

// A popup's close button shows once the game manager's delay has passed.
Routine DelayedCloseButton(GameObject* button, float delay) {
    Widgets::SetShown(button, false);
    float t = 0.0f;
    while (t <= delay) {
        co_await NextFrame();
        t += Time::deltaTime;
    }
    Widgets::SetShown(button, true);
}

// A popup's ad reward: the amount paid, the panel closed, the reward reported.
void PayWatchedReward(GameObject* panel, const BigNumber& amount, AdType type) {
    BridgeGameManager* game = BridgeGameManager::instance;
    if (!game) {
        return;
    }
    game->lastAdTime = Time::time;
    game->AddCurrency(amount);
    Widgets::SetShown(panel, false);
    if (!game->noAds) {
        Analytics::OnAdGetReward(type);
    }
}

}  // namespace

// ---- The gift box ----

void BridgeCanvasMain::OnEventButtonPressedFlyingCash() {
    BridgeGameManager* game = BridgeGameManager::instance;
    if (!game) {
        return;
    }
    game->flyingFoodEventButtonActive = false;
    const BigNumber base = GiftBaseAmount();
    flyingCashReward = game->financeManagerActive ? base * 1.5f : base;
    if (giftboxExitButton) {
        StartRoutine(DelayedCloseButton(giftboxExitButton, game->exitButtonDelayTime));
    }
    Widgets::SetLabelColor(giftboxCashAward, textYellow);
    Widgets::SetLabel(giftboxCashAward, "+ " + flyingCashReward.GetString());
    UpdateDiamondButton(giftboxDiamondBonusButton, kBonusDiamondCost);
    const bool adReady = AdManager::instance && AdManager::instance->IsRewardedVideoReady();
    Widgets::SetInteractable(giftboxActivateWatchVideoButton, adReady || game->noAds);
    Widgets::SetShown(giftboxActivationPanel, true);
}

void BridgeCanvasMain::OnEventFlyingCashWatchVideoButtonPress() {
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (game && game->noAds) {
        OnEventFlyingCashWatchVideoSuccess(GiftBaseAmount());
        return;
    }
    if (AdManager* ads = AdManager::instance) {
        Analytics::OnAdClick(AdType::FlyingCash);
        ads->adType = AdType::FlyingCash;
        ads->ShowRewarded();
    }
}

void BridgeCanvasMain::OnEventFlyingCashWatchVideoSuccess(const BigNumber& amount) {
    BridgeGameManager* game = BridgeGameManager::instance;
    if (!game) {
        return;
    }
    game->lastAdTime = Time::time;
    game->ActivateEventFlyingFood();  // pays the base amount once itself
    game->flyingFoodEventButtonActive = false;
    Widgets::SetShown(giftboxActivationPanel, false);
    game->AddCurrency(amount);
    if (!game->noAds) {
        Analytics::OnAdGetReward(AdType::FlyingCash);
    }
}

void BridgeCanvasMain::OnGiftboxDiamondBonusPressed() {
    BridgeGameManager* game = BridgeGameManager::instance;
    if (!game || game->diamonds < kBonusDiamondCost) {
        return;
    }
    game->SubtractDiamonds(kBonusDiamondCost);
    Credit(flyingCashReward * 5.0f);
    Widgets::SetShown(giftboxActivationPanel, false);
    PlayUpgradePurchasedSound();
    UpdateDiamondButton(giftboxDiamondBonusButton, kBonusDiamondCost);
}

// ---- The other popups' ad rewards ----

void BridgeCanvasMain::OnLevelUpX3WatchVideoSuccess() {
    PayWatchedReward(levelUpPanel, levelUpScreenAmountCurrency * 3.0f, AdType::LevelUp);
    PlayUpgradePurchasedSound();
}

void BridgeCanvasMain::OnUnpauseX3WatchVideoSuccess() {
    PayWatchedReward(offlinePanel, unpausedScreenAmount * 3.0f, AdType::Unpaused);
    PlayUpgradePurchasedSound();
}

void BridgeCanvasMain::OnDailyRewardX3WatchVideoSuccess() {}  // popups: the daily reward, three times

void BridgeCanvasMain::CloseTeamDoneScreen() {}  // popups: the team-done screen closes

void BridgeCanvasMain::OnGetDiamondsWatchVideoSuccess() {
    BridgeGameManager* game = BridgeGameManager::instance;
    if (!game) {
        return;
    }
    game->diamonds += 5;
    UpdateDiamonds();
    UpdateOpenDiamondButtons();
    PlayUpgradePurchasedSound();
    // The shop screen, which asks for this ad, closes here once it exists.
}

// ---- Diamond buttons ----

void BridgeCanvasMain::UpdateDiamondButton(GameObject* button, int requiredDiamonds) {
    const BridgeGameManager* game = BridgeGameManager::instance;
    const bool enabled = game && game->diamonds >= requiredDiamonds;
    Widgets::SetLabelColorInChildren(button, enabled ? diamondsEnabledColor : diamondsDisabledColor);
    Widgets::SetInteractable(button, enabled);
}

// The first shown of the popups that have one (the offline and level-up popups get theirs with
// the popups; until then they refresh nothing).
void BridgeCanvasMain::UpdateOpenDiamondButtons() {
    if (Widgets::IsShown(offlinePanel)) {
        return;
    }
    if (Widgets::IsShown(giftboxActivationPanel)) {
        UpdateDiamondButton(giftboxDiamondBonusButton, kBonusDiamondCost);
        return;
    }
    if (Widgets::IsShown(levelUpPanel)) {
        return;
    }
    if (Widgets::IsShown(boostScreen)) {
        UpdateDiamondButton(boostDiamondBuyButton, kBonusDiamondCost);
    }
}

}  // namespace bw
