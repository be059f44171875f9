// BridgeCanvasMain: the event-button column (the three double-event offers with their rings and
// their running indicators, the flying gift, the ad double cash, the bought boosts), the boost
// screen that takes an offer with an ad or 10 diamonds, and the construction manager's longer
// events on that screen. Everything here is read from the game manager every frame; the
// elements change only when what they show changes.

#include <array>

#include "core/bridge_save_load_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "services/ad_manager.h"
#include "services/analytics.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"
#include "ui/hud_format.h"

namespace bw {

namespace {

using Widgets = CanvasWidgets;
using BoostEvent = BridgeCanvasMain::BoostEvent;

// One price serves both the boost screen's diamond button and the amount TakeEventWithDiamonds
// subtracts, so the two cannot drift apart.
constexpr int kEventDiamondCost = 10;
// Handed to the event's activate function when diamonds pay for it; a watched ad hands over 0
// there.
constexpr int kDiamondExtraMinutes = 2;

// One double event: its elements on the canvas, its state on the game manager, its tuning on
// the economy tables and how the boost screen presents it.
struct DoubleEventView {
    // The struct holds pointers to members instead of values, so the constant table carries no
    // state of its own. They are applied to the canvas, game manager and economy tables at the
    // moment of use, which lets one function serve three events.
    AdType adType;
    GameObject* BridgeCanvasMain::*offerButton;
    GameObject* BridgeCanvasMain::*ring;
    GameObject* BridgeCanvasMain::*indicator;
    GameObject* BridgeCanvasMain::*timer;
    // The offer and the bonus are separate states with separate clocks: this group decides whether
    // the button shows and how full its ring is, the bonus group below drives the running
    // indicator. Both may be on screen together.
    bool (BridgeGameManager::*offerShown)() const;
    bool BridgeGameManager::*offer;
    float BridgeGameManager::*offerTime;
    float BridgeDataManager::*offerDuration;
    bool BridgeGameManager::*bonus;
    float BridgeGameManager::*bonusTime;
    float BridgeDataManager::*bonusDuration;
    // Takes the extra minutes, and is the one call that starts the bonus from this screen.
    void (BridgeGameManager::*activate)(int);
    glm::vec4 nameColor;
    int nameText;
    int descriptionText;
};

// By BoostEvent: power, speed, cash.
const std::array<DoubleEventView, 3> kEvents = {{
    {AdType::EventPower, &BridgeCanvasMain::eventPower, &BridgeCanvasMain::eventPowerRadialImage,
     &BridgeCanvasMain::eventPowerActive, &BridgeCanvasMain::eventPowerActiveTimer,
     &BridgeGameManager::ValidToShowPowerEventButton, &BridgeGameManager::doublePowerEventButtonActive,
     &BridgeGameManager::doublePowerEventButtonTime, &BridgeDataManager::doublePowerButtonDuration,
     &BridgeGameManager::doublePowerEventActive, &BridgeGameManager::doublePowerEventTime,
     &BridgeDataManager::doublePowerEventDuration, &BridgeGameManager::ActivateEventDoublePower,
     {1.0f, 0.0f, 0.0f, 1.0f}, 114, 117},
    {AdType::EventSpeed, &BridgeCanvasMain::eventSpeed, &BridgeCanvasMain::eventSpeedRadialImage,
     &BridgeCanvasMain::eventSpeedActive, &BridgeCanvasMain::eventSpeedActiveTimer,
     &BridgeGameManager::ValidToShowSpeedEventButton, &BridgeGameManager::doubleSpeedEventButtonActive,
     &BridgeGameManager::doubleSpeedEventButtonTime, &BridgeDataManager::doubleSpeedButtonDuration,
     &BridgeGameManager::doubleSpeedEventActive, &BridgeGameManager::doubleSpeedEventTime,
     &BridgeDataManager::doubleSpeedEventDuration, &BridgeGameManager::ActivateEventDoubleSpeed,
     {0.0f, 0.0f, 1.0f, 1.0f}, 115, 35},
    {AdType::EventCash, &BridgeCanvasMain::eventCash, &BridgeCanvasMain::eventCashRadialImage,
     &BridgeCanvasMain::eventCashActive, &BridgeCanvasMain::eventCashActiveTimer,
     &BridgeGameManager::ValidToShowCashEventButton, &BridgeGameManager::doubleCashEventButtonActive,
     &BridgeGameManager::doubleCashEventButtonTime, &BridgeDataManager::doubleCashButtonDuration,
     &BridgeGameManager::doubleCashEventActive, &BridgeGameManager::doubleCashEventTime,
     &BridgeDataManager::doubleCashEventDuration, &BridgeGameManager::ActivateEventDoubleCash,
     {1.0f, 0.92156863f, 0.015686275f, 1.0f}, 116, 118},
}};

// The enum value is the table index, so the rows must stay in the order of BoostEvent. Swapping
// two rows would make one event's button start another event.
const DoubleEventView& View(BoostEvent event) { return kEvents[static_cast<size_t>(event)]; }

// Without a game manager this is false, so a watch press then goes the way of a normal ad request.
bool NoAds() { return BridgeGameManager::instance && BridgeGameManager::instance->noAds; }

// Without an ad manager no ad counts as ready, which turns off the buttons that depend on one.
bool RewardedAdReady() { return AdManager::instance && AdManager::instance->IsRewardedVideoReady(); }

// Asks the ad manager for a rewarded ad of this purpose.
void RequestRewarded(AdType type) {
    // ShowRewarded takes no argument, so the purpose has to be stored in adType before the call.
    // Without an ad manager the request is dropped and nothing is reported.
    if (AdManager* ads = AdManager::instance) {
        ads->adType = type;
        Analytics::OnAdClick(type);
        ads->ShowRewarded();
    }
}

// The duration label of the boost screen: the event's length, rising by the construction
// manager's minute to a green, shrinking total.
Routine DurationAnimation(GameObject* label, float duration, glm::vec4 yellow, glm::vec4 green) {
    // The routine runs about 1.8 seconds in three parts: 0.5 holding the plain length, 1.0
    // counting up, 0.3 shrinking. It keeps the label pointer over all those frames and does not
    // check it again, so the label must be non-null and outlive it.
    Widgets::SetLabelColor(label, yellow);
    Widgets::SetLabel(label, HudFormat::CountdownText(duration));
    label->SetLocalScale(glm::vec3(1.0f));
    float t = 0.0f;
    while (t < 0.5f) {
        co_await NextFrame();
        t += Time::deltaTime;
    }
    // The text climbs one minute in one second: for a 60 second event it reads the time for 60 at
    // t = 0, for 90 at t = 0.5 and ends at 120.
    t = 0.0f;
    while (t < 1.0f) {
        Widgets::SetLabel(label, HudFormat::CountdownText(duration + 60.0f * t));
        co_await NextFrame();
        t += Time::deltaTime;
    }
    Widgets::SetLabelColor(label, green);
    // The loop leaves once t has passed 1, so the last text it wrote lies a little below the
    // total. Writing the total here makes the end exact at any frame rate.
    Widgets::SetLabel(label, HudFormat::CountdownText(duration + 60.0f));
    t = 0.0f;
    while (t < 0.3f) {
        // The scale falls in a straight line from 1.25 to 1: halfway, at t = 0.15, it is 1.25 -
        // 0.25 * 0.5 = 1.125. The line after the loop sets exactly 1, which the last frame inside
        // it need not reach.
        label->SetLocalScale(glm::vec3(1.25f + (1.0f - 1.25f) * (t / 0.3f)));
        co_await NextFrame();
        t += Time::deltaTime;
    }
    label->SetLocalScale(glm::vec3(1.0f));
}

}  // namespace

// ---- The column, every frame ----

void BridgeCanvasMain::CheckEvents() {
    // The helpers called below dereference both instances without a check of their own, so this
    // test must stay ahead of them, and a new caller of those helpers needs the same test.
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (!game || !BridgeDataManager::instance) {
        return;
    }
    const float now = Time::time;
    CheckDoubleEvent(BoostEvent::Speed, now);
    CheckDoubleEvent(BoostEvent::Power, now);
    CheckDoubleEvent(BoostEvent::Cash, now);
    CheckFlyingGift(now);
    CheckAdDoubleCash(now);
    // The bought boosts come as remaining seconds that can be shown directly, while the events
    // above come as a start time that has to be set against now.
    CheckBoughtBoost(eventBoughtPowerBonus, eventBoughtPowerMultiplier, eventBoughtPowerTimer,
                     game->workerPowerDoubleTimer, game->workerPowerQuadrupleTimer);
    CheckBoughtBoost(eventBoughtSpeedBonus, eventBoughtSpeedMultiplier, eventBoughtSpeedTimer,
                     game->workerSpeedDoubleTimer, game->workerSpeedQuadrupleTimer);
}

void BridgeCanvasMain::CheckDoubleEvent(BoostEvent event, float now) {
    const BridgeGameManager& game = *BridgeGameManager::instance;
    const BridgeDataManager& data = *BridgeDataManager::instance;
    const DoubleEventView& view = View(event);

    const bool offered = (game.*view.offerShown)();
    Widgets::SetShown(this->*view.offerButton, offered);
    if (offered) {
        const float duration = data.*view.offerDuration;
        // The ring shows the share of the offer time that is left: offered 5 seconds ago with a
        // duration of 20 gives 1 - 5/20 = 0.75. A duration of zero gives an empty ring instead of
        // a division by zero.
        const float left = duration > 0.0f ? 1.0f - (now - game.*view.offerTime) / duration : 0.0f;
        Widgets::SetFill(this->*view.ring, left);
        Pulse(this->*view.offerButton, HudFormat::ButtonPulseScale(pulseWave));  // an offer wants attention
    }

    const bool running = game.*view.bonus;
    Widgets::SetShown(this->*view.indicator, running);
    if (running) {
        const float left = data.*view.bonusDuration - (now - game.*view.bonusTime);
        SetCountdownLabel(this->*view.timer, left);
    }
}

void BridgeCanvasMain::CheckFlyingGift(float now) {
    const BridgeGameManager& game = *BridgeGameManager::instance;
    const BridgeDataManager& data = *BridgeDataManager::instance;
    const bool offered = game.ValidToShowFlyingFoodEvent();
    Widgets::SetShown(eventParentCash, offered);
    if (offered) {
        const float duration = data.flyingFoodButtonDuration;
        // Here t runs from 1 when the gift appears down to 0 when its time is over. The position
        // follows from t alone, so no flight state is kept between frames, and a duration of zero
        // puts the gift at the end of its path.
        const float t = duration > 0.0f ? 1.0f - (now - game.flyingFoodEventButtonTime) / duration : 0.0f;
        Widgets::SetAnchoredPosition(eventParentCash, HudFormat::FlyingGiftPosition(t));
    }
}

void BridgeCanvasMain::CheckAdDoubleCash(float now) {
    const BridgeGameManager& game = *BridgeGameManager::instance;
    const BridgeDataManager& data = *BridgeDataManager::instance;
    // The cast drops the fraction: 299.9 seconds become 299 and pass the limit below, 300.2 become
    // 300 and do not.
    const int left = static_cast<int>(data.doubleCashAdDuration - (now - game.doubleCashAdTime));

    // With 300 or more whole seconds left the button stays away, so a running bonus can be
    // extended only in its last five minutes.
    const bool offered = left < 300 && game.ValidToShowDoubleCashAd();
    Widgets::SetShown(doubleCashAdButton, offered);
    if (offered) {
        // The button asks for an ad: it takes presses (and pulses) while one is ready.
        const bool adReady = RewardedAdReady();
        Widgets::SetInteractable(doubleCashAdButton, adReady);
        // The scale of 1 is needed when no ad is ready: without it the button would freeze at
        // whatever size its last pulse left.
        Pulse(doubleCashAdButton, adReady ? HudFormat::ButtonPulseScale(pulseWave) : 1.0f);
        const bool extends = game.doubleCashAdActive;
        // The text depends on whether the press would extend a running bonus or start one, so it
        // is rewritten when that changes. The unset flag forces a write even if the stored value
        // happens to match already.
        if (extends != adCashButtonExtends || adCashButtonLabelUnset) {
            adCashButtonExtends = extends;
            adCashButtonLabelUnset = false;
            Widgets::SetLabel(doubleCashAdButtonTimeIndicator, extends ? "+" + LocalizedText(51) : LocalizedText(11));
        }
    }

    Widgets::SetShown(doubleCashAdTimerRoot, game.doubleCashAdActive);
    if (game.doubleCashAdActive) {
        SetCountdownLabel(doubleCashAdTimer, static_cast<float>(left));
    }
}

void BridgeCanvasMain::CheckBoughtBoost(GameObject* indicator, GameObject* multiplierLabel, GameObject* timerLabel,
                                        float doubleTimer, float quadrupleTimer) {
    const bool running = doubleTimer > 0.0f || quadrupleTimer > 0.0f;
    // This has to be read before the next line changes it, otherwise a newly shown indicator could
    // not be told from one that was already up.
    const bool wasShown = Widgets::IsShown(indicator);
    Widgets::SetShown(indicator, running);
    // A newly shown indicator fills its labels from the next frame on.
    if (!running || !wasShown) {
        return;
    }
    // The double boost goes first when both run: with 30 seconds of double and 90 of quadruple
    // left the label says x2 and 30, and it turns to x4 once the double timer reaches zero.
    const bool doubled = doubleTimer > 0.0f;
    Widgets::SetLabel(multiplierLabel, doubled ? "x2" : "x4");
    SetCountdownLabel(timerLabel, doubled ? doubleTimer : quadrupleTimer);
}

// Runs every frame for the visible timers, so it remembers the last whole second per label and
// touches the text only when that changes. The null test also keeps a null key out of the map.
void BridgeCanvasMain::SetCountdownLabel(GameObject* label, float seconds) {
    if (!label) {
        return;
    }
    // Seconds are cut down, so 59.8 counts as 59, and zero or less counts as 0. A label seen for
    // the first time starts at -1, which no real value equals, so its first text is sure to be
    // written.
    const long whole = seconds > 0.0f ? static_cast<long>(seconds) : 0;
    auto [entry, added] = shownCountdowns.try_emplace(label, -1);
    if (entry->second != whole) {
        entry->second = whole;
        Widgets::SetLabel(label, HudFormat::CountdownText(seconds));
    }
}

// ---- The boost screen ----

void BridgeCanvasMain::OnEventButtonPressedPower() { OpenBoostScreen(BoostEvent::Power); }
void BridgeCanvasMain::OnEventButtonPressedSpeed() { OpenBoostScreen(BoostEvent::Speed); }
void BridgeCanvasMain::OnEventButtonPressedCash() { OpenBoostScreen(BoostEvent::Cash); }

void BridgeCanvasMain::OpenBoostScreen(BoostEvent event) {
    const BridgeGameManager* game = BridgeGameManager::instance;
    const BridgeDataManager* data = BridgeDataManager::instance;
    const DoubleEventView& view = View(event);
    const bool managerOwned = game && game->constructionManagerActive;
    // The screen's two buttons and ConstructionManagerAnimation read the event from here, so it
    // must be set before the animation is started further down.
    boostScreenEvent = static_cast<int>(event);

    // The reminder of the construction manager shows at every second opening.
    Widgets::SetShown(boostConstructionManagerPopup, !managerOwned && constructionManagerReminderCounter == 0);
    // The counter flips between 0 and 1 at each opening, even when the construction manager is
    // owned. The popup shows on the openings that find it at 0.
    constructionManagerReminderCounter = (constructionManagerReminderCounter + 1) % 2;
    Widgets::SetShown(boostConstructionManagerIcon, managerOwned);

    const size_t picture = static_cast<size_t>(event);
    // With fewer sprites than events the icon keeps its earlier picture instead of reading past
    // the end of the list.
    if (picture < boostIconSprites.size()) {
        Widgets::SetPicture(boostIcon, boostIconSprites[picture]);
    }
    Widgets::SetLabelColor(boostNameText, view.nameColor);
    Widgets::SetLabel(boostNameText, LocalizedText(view.nameText));
    Widgets::SetLabel(boostDescriptionText, LocalizedText(view.descriptionText));

    // The event's own length; the construction manager's minute rises on top of it.
    const float duration = data ? data->*view.bonusDuration : 60.0f;
    // An earlier animation leaves the label green when it ends, so the colour is put back before
    // the new length appears.
    Widgets::SetLabelColor(boostDurationText, textYellow);
    if (managerOwned) {
        ConstructionManagerAnimation(boostDurationText);
    } else {
        // An animation still running would write its own text over this label in the next frame,
        // so it is stopped first. Stopping it midway can leave the label enlarged, hence the scale
        // reset that follows.
        if (durationAnimation) {
            StopRoutine(durationAnimation);
            durationAnimation = {};
        }
        if (boostDurationText) {
            boostDurationText->SetLocalScale(glm::vec3(1.0f));
        }
        Widgets::SetLabel(boostDurationText, HudFormat::CountdownText(duration));
    }

    UpdateDiamondButton(boostDiamondBuyButton, kEventDiamondCost);
    // Without ads the button works even if no video is ready, because WatchForEvent then grants
    // the event directly.
    Widgets::SetInteractable(boostWatchAdButton, RewardedAdReady() || NoAds());
    Widgets::SetShown(boostScreen, true);
}

// The boost screen's two buttons act on the event it was last opened for.
void BridgeCanvasMain::OnBoostDiamondBuyPressed() {
    // A negative value means that no event has been chosen yet; the press then just closes the
    // screen.
    if (boostScreenEvent >= 0) {
        TakeEventWithDiamonds(static_cast<BoostEvent>(boostScreenEvent));
    }
    Widgets::SetShown(boostScreen, false);
}

void BridgeCanvasMain::OnBoostWatchAdPressed() {
    // The screen closes straight after the request. With ads the event itself comes later, through
    // the success handler that belongs to its type.
    if (boostScreenEvent >= 0) {
        WatchForEvent(static_cast<BoostEvent>(boostScreenEvent));
    }
    Widgets::SetShown(boostScreen, false);
}

void BridgeCanvasMain::OnEventPowerDiamondBuy() { TakeEventWithDiamonds(BoostEvent::Power); }
void BridgeCanvasMain::OnEventSpeedDiamondBuy() { TakeEventWithDiamonds(BoostEvent::Speed); }
void BridgeCanvasMain::OnEventCashDiamondBuy() { TakeEventWithDiamonds(BoostEvent::Cash); }

// The diamond way of taking an event. It stamps lastAdTime just as a watched ad does, and clears
// the offer flag once the bonus has been activated.
void BridgeCanvasMain::TakeEventWithDiamonds(BoostEvent event) {
    BridgeGameManager* game = BridgeGameManager::instance;
    if (!game) {
        return;
    }
    const DoubleEventView& view = View(event);
    game->lastAdTime = Time::time;
    game->SubtractDiamonds(kEventDiamondCost);
    (game->*view.activate)(kDiamondExtraMinutes);
    game->*view.offer = false;
}

void BridgeCanvasMain::OnEventPowerWatchVideoButtonPress() { WatchForEvent(BoostEvent::Power); }
void BridgeCanvasMain::OnEventSpeedWatchVideoButtonPress() { WatchForEvent(BoostEvent::Speed); }
void BridgeCanvasMain::OnEventCashWatchVideoButtonPress() { WatchForEvent(BoostEvent::Cash); }

void BridgeCanvasMain::WatchForEvent(BoostEvent event) {
    // Two ways lead to GrantWatchedEvent: directly when ads are off, or through a success handler.
    // After RequestRewarded nothing has been granted yet.
    if (NoAds()) {
        GrantWatchedEvent(event);
        return;
    }
    RequestRewarded(View(event).adType);
}

// The handlers name their event themselves instead of reading boostScreenEvent, so the reward fits
// the ad even if the screen was opened for another event in the meantime.
void BridgeCanvasMain::OnEventPowerWatchVideoSuccess() { GrantWatchedEvent(BoostEvent::Power); }
void BridgeCanvasMain::OnEventSpeedWatchVideoSuccess() { GrantWatchedEvent(BoostEvent::Speed); }
void BridgeCanvasMain::OnEventCashWatchVideoSuccess() { GrantWatchedEvent(BoostEvent::Cash); }

void BridgeCanvasMain::GrantWatchedEvent(BoostEvent event) {
    BridgeGameManager* game = BridgeGameManager::instance;
    if (!game) {
        return;
    }
    const DoubleEventView& view = View(event);
    game->lastAdTime = Time::time;
    (game->*view.activate)(0);
    game->*view.offer = false;
    // The way without ads ends up here too, and no ad was watched then, so no ad reward is
    // reported.
    if (!game->noAds) {
        Analytics::OnAdGetReward(view.adType);
    }
    // The per-event watch buttons do not close the screen themselves, so it is closed here; after
    // the boost screen's own button this changes nothing.
    Widgets::SetShown(boostScreen, false);
}

void BridgeCanvasMain::ConstructionManagerAnimation(GameObject* label) {
    if (!label) {
        return;
    }
    // Two animations on one label would overwrite each other's text and scale frame by frame, so
    // the earlier one is stopped before the new one starts.
    if (durationAnimation) {
        StopRoutine(durationAnimation);
    }
    const BridgeDataManager* data = BridgeDataManager::instance;
    // After a purchase this can be called before the boost screen was ever opened; the length of
    // the power event stands in then. Without the economy tables the length is 60 seconds.
    const int event = boostScreenEvent >= 0 ? boostScreenEvent : static_cast<int>(BoostEvent::Power);
    const float duration = data ? data->*kEvents[static_cast<size_t>(event)].bonusDuration : 60.0f;
    durationAnimation = StartRoutine(DurationAnimation(label, duration, textYellow, headerGreen));
}

// Brings the boost screen to the owned state without reopening it: the reminder gives way to the
// icon, and the length of the event last chosen plays its rise by one minute.
void BridgeCanvasMain::UpdateOpenPanelsAfterConstructionManagerPurchase() {
    Widgets::SetShown(boostConstructionManagerIcon, true);
    Widgets::SetShown(boostConstructionManagerPopup, false);
    ConstructionManagerAnimation(boostDurationText);
}

// ---- The ad double cash ----

void BridgeCanvasMain::OnAdButtonPressedCash() { OnAdCashWatchVideoButtonPress(); }

void BridgeCanvasMain::OnAdCashWatchVideoButtonPress() { RequestRewarded(AdType::AdCash); }

void BridgeCanvasMain::OnAdCashWatchVideoSuccess() {
    BridgeGameManager* game = BridgeGameManager::instance;
    if (!game) {
        return;
    }
    game->lastAdTime = Time::time;
    game->ActivateAdDoubleCash();
    Analytics::OnAdGetReward(AdType::AdCash);
}

// Withdraws the ad offer, polls once a frame until a rewarded ad is ready, then offers it again
// with a fresh start time. While there is no ad manager the wait goes on.
Routine BridgeCanvasMain::DoubleCashAdWaitForNewAd() {
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        game->doubleCashAdButtonActive = false;
    }
    while (!RewardedAdReady()) {
        co_await NextFrame();
    }
    // The game manager is looked up again because any number of frames may have passed, and the
    // pointer from before the wait could be stale.
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        game->doubleCashAdButtonActive = true;
        game->doubleCashAdButtonTime = Time::time;
    }
}

}  // namespace bw
