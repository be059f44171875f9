// BridgeGameManager: the timed offers and bonuses (four random events and the ad-funded double
// cash), their expiry, and the boosts bought with diamonds.
//
// Offers and bonuses are flags with a start time; each ends once the game clock is strictly
// past its start plus its duration. A bonus start may lie in the future: that is how extra
// minutes are added.

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "services/ad_manager.h"
#include "ui/bridge_canvas_main.h"

namespace bw {

namespace {

// The canvas shows a new offer or indicator first in its row.
void MoveToFirstPlace(GameObject* BridgeCanvasMain::*element) {
    if (BridgeCanvasMain* canvas = BridgeCanvasMain::instance) {
        if (GameObject* object = canvas->*element) {
            object->SetSiblingIndex(0);
        }
    }
}

bool RewardedAdReady() {
    const AdManager* ads = AdManager::instance;
    return ads != nullptr && ads->IsRewardedVideoReady();
}

// Switches a flag off once the clock is strictly past start + duration.
void Expire(bool& active, float start, float duration) {
    if (active && Time::time > start + duration) {
        active = false;
    }
}

}  // namespace

void BridgeGameManager::DrawEventDelay() {
    if (const BridgeDataManager* data = BridgeDataManager::instance) {
        eventDelay = Random::Range(data->eventDelayMin, data->eventDelayMax);
    }
}

void BridgeGameManager::StartEventWithIndex(int index) {
    if (!RewardedAdReady()) {
        return;
    }
    switch (index) {
        case 0: ActivateEventButtonDoubleCash(); break;
        case 1: ActivateEventButtonDoubleSpeed(); break;
        case 2: ActivateEventButtonDoublePower(); break;
        case 3: ActivateEventButtonFlyingFood(); break;
        default: break;
    }
}

// ---- Offers and bonuses of the three double events ----

namespace {

// One double event: its offer and bonus flags with their start times, and its two elements of
// the canvas's event row.
struct DoubleEvent {
    bool BridgeGameManager::*offer;
    float BridgeGameManager::*offerTime;
    bool BridgeGameManager::*bonus;
    float BridgeGameManager::*bonusTime;
    GameObject* BridgeCanvasMain::*button;
    GameObject* BridgeCanvasMain::*indicator;
};

constexpr DoubleEvent kDoubleCash{&BridgeGameManager::doubleCashEventButtonActive,
                                  &BridgeGameManager::doubleCashEventButtonTime,
                                  &BridgeGameManager::doubleCashEventActive, &BridgeGameManager::doubleCashEventTime,
                                  &BridgeCanvasMain::eventCash, &BridgeCanvasMain::eventCashActive};
constexpr DoubleEvent kDoubleSpeed{&BridgeGameManager::doubleSpeedEventButtonActive,
                                   &BridgeGameManager::doubleSpeedEventButtonTime,
                                   &BridgeGameManager::doubleSpeedEventActive, &BridgeGameManager::doubleSpeedEventTime,
                                   &BridgeCanvasMain::eventSpeed, &BridgeCanvasMain::eventSpeedActive};
constexpr DoubleEvent kDoublePower{&BridgeGameManager::doublePowerEventButtonActive,
                                   &BridgeGameManager::doublePowerEventButtonTime,
                                   &BridgeGameManager::doublePowerEventActive, &BridgeGameManager::doublePowerEventTime,
                                   &BridgeCanvasMain::eventPower, &BridgeCanvasMain::eventPowerActive};

// A new offer, unless the offer or its bonus is already on.
void Offer(BridgeGameManager& game, const DoubleEvent& event) {
    game.DrawEventDelay();
    if (game.*event.offer || game.*event.bonus) {
        return;
    }
    game.*event.offer = true;
    game.*event.offerTime = Time::time;
    MoveToFirstPlace(event.button);
}

// The bonus starts now, or later by the extra minutes and the construction manager's minute,
// which is how it lasts longer.
void StartBonus(BridgeGameManager& game, const DoubleEvent& event, int additionalMinutes) {
    game.DrawEventDelay();
    game.*event.bonus = true;
    game.*event.bonusTime = Time::time + static_cast<float>(additionalMinutes) * 60.0f +
                            (game.constructionManagerActive ? 60.0f : 0.0f);
    MoveToFirstPlace(event.indicator);
    if (event.bonus == kDoubleSpeed.bonus) {
        game.SetupSpeeds(1.0f);  // the workers take the doubled speed now
    }
}

}  // namespace

void BridgeGameManager::ActivateEventButtonDoubleCash() { Offer(*this, kDoubleCash); }
void BridgeGameManager::ActivateEventButtonDoubleSpeed() { Offer(*this, kDoubleSpeed); }
void BridgeGameManager::ActivateEventButtonDoublePower() { Offer(*this, kDoublePower); }

void BridgeGameManager::ActivateEventButtonFlyingFood() {
    DrawEventDelay();
    if (flyingFoodEventButtonActive) {
        return;
    }
    flyingFoodEventButtonActive = true;
    flyingFoodEventButtonTime = Time::time;
}

void BridgeGameManager::ActivateEventDoubleCash(int additionalMinutes) { StartBonus(*this, kDoubleCash, additionalMinutes); }
void BridgeGameManager::ActivateEventDoubleSpeed(int additionalMinutes) { StartBonus(*this, kDoubleSpeed, additionalMinutes); }
void BridgeGameManager::ActivateEventDoublePower(int additionalMinutes) { StartBonus(*this, kDoublePower, additionalMinutes); }

void BridgeGameManager::ActivateEventFlyingFood() {
    DrawEventDelay();
    if (const BridgeDataManager* data = BridgeDataManager::instance) {
        AddCurrency(data->GetMoneyPerSegmentReward() * data->flyingFoodMultiplierBuiltSegment);
    }
}

// ---- The ad double cash ----

void BridgeGameManager::ActivateAdButtonDoubleCash() {
    if (!RewardedAdReady() || doubleCashAdButtonActive || doubleCashAdActive) {
        return;
    }
    doubleCashAdButtonActive = true;
    doubleCashAdButtonTime = Time::time;
}

void BridgeGameManager::ActivateAdDoubleCash() {
    DrawEventDelay();
    doubleCashAdActive = true;
    doubleCashAdTime = Time::time;
}

// ---- Expiry (the tick) ----

void BridgeGameManager::ExpireTimedEvents() {
    const BridgeDataManager* data = BridgeDataManager::instance;
    if (!data) {
        return;
    }
    Expire(doubleCashEventButtonActive, doubleCashEventButtonTime, data->doubleCashButtonDuration);
    Expire(doubleCashEventActive, doubleCashEventTime, data->doubleCashEventDuration);
    Expire(doubleSpeedEventButtonActive, doubleSpeedEventButtonTime, data->doubleSpeedButtonDuration);
    const bool doubleSpeedWasActive = doubleSpeedEventActive;
    Expire(doubleSpeedEventActive, doubleSpeedEventTime, data->doubleSpeedEventDuration);
    if (doubleSpeedWasActive && !doubleSpeedEventActive) {
        SetupSpeeds(1.0f);  // back to the normal speed
    }
    Expire(doublePowerEventButtonActive, doublePowerEventButtonTime, data->doublePowerButtonDuration);
    Expire(doublePowerEventActive, doublePowerEventTime, data->doublePowerEventDuration);
    Expire(flyingFoodEventButtonActive, flyingFoodEventButtonTime, data->flyingFoodButtonDuration);
    if (doubleCashAdButtonActive && Time::time > doubleCashAdButtonTime + data->doubleCashAdButtonDuration) {
        doubleCashAdButtonActive = false;
        doubleCashAdButtonBonusReceived = false;
    }
    Expire(doubleCashAdActive, doubleCashAdTime, data->doubleCashAdDuration);
}

// ---- Visibility of the offers ----

bool BridgeGameManager::ValidToShowCashEventButton() const { return doubleCashEventButtonActive; }

bool BridgeGameManager::ValidToShowSpeedEventButton() const {
    return doubleSpeedEventButtonActive && workerSpeedDoubleTimer == 0.0f && workerSpeedQuadrupleTimer == 0.0f;
}

bool BridgeGameManager::ValidToShowPowerEventButton() const {
    return doublePowerEventButtonActive && workerPowerDoubleTimer == 0.0f && workerPowerQuadrupleTimer == 0.0f;
}

bool BridgeGameManager::ValidToShowFlyingFoodEvent() const { return flyingFoodEventButtonActive; }

bool BridgeGameManager::ValidToShowDoubleCashAd() const {
    return (doubleCashAdButtonActive || doubleCashAdActive) && !permanentDoubleCashBonusActive;
}

// ---- Boosts bought with diamonds ----

namespace {

// A bought boost: its timer, the other boost of the same kind (which it ends) and its
// indicator in the event row.
struct Boost {
    float BridgeGameManager::*timer;
    float BridgeGameManager::*otherOfItsKind;
    GameObject* BridgeCanvasMain::*indicator;
};

void Buy(BridgeGameManager& game, const Boost& boost, int diamondCost, int seconds) {
    if (game.diamonds < diamondCost) {
        return;
    }
    game.SubtractDiamonds(diamondCost);
    game.*boost.otherOfItsKind = 0.0f;
    game.*boost.timer += static_cast<float>(seconds);
    MoveToFirstPlace(boost.indicator);
}

}  // namespace

void BridgeGameManager::BuySuperWorkerSpeedX2(int diamondCost, int seconds) {
    Buy(*this, {&BridgeGameManager::workerSpeedDoubleTimer, &BridgeGameManager::workerSpeedQuadrupleTimer,
                &BridgeCanvasMain::eventBoughtSpeedBonus},
        diamondCost, seconds);
}

void BridgeGameManager::BuySuperWorkerSpeedX4(int diamondCost, int seconds) {
    Buy(*this, {&BridgeGameManager::workerSpeedQuadrupleTimer, &BridgeGameManager::workerSpeedDoubleTimer,
                &BridgeCanvasMain::eventBoughtSpeedBonus},
        diamondCost, seconds);
}

void BridgeGameManager::BuySuperWorkerPowerX2(int diamondCost, int seconds) {
    Buy(*this, {&BridgeGameManager::workerPowerDoubleTimer, &BridgeGameManager::workerPowerQuadrupleTimer,
                &BridgeCanvasMain::eventBoughtPowerBonus},
        diamondCost, seconds);
}

void BridgeGameManager::BuySuperWorkerPowerX4(int diamondCost, int seconds) {
    Buy(*this, {&BridgeGameManager::workerPowerQuadrupleTimer, &BridgeGameManager::workerPowerDoubleTimer,
                &BridgeCanvasMain::eventBoughtPowerBonus},
        diamondCost, seconds);
}

void BridgeGameManager::BuyTimeWarp(int diamondCost, int seconds) {
    if (diamonds >= diamondCost) {
        SubtractDiamonds(diamondCost);
        if (const BridgeDataManager* data = BridgeDataManager::instance) {
            AddCurrency(data->GetMoneyPerSegmentReward() *
                        (offlineEarnCubesPerSecondMultiplier * static_cast<float>(seconds)));
        }
    }
    SaveState();
}

}  // namespace bw
