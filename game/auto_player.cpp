/*
 * Plays the game without a person, frame by frame. Update first deals with a consent question,
 * then adds the frame's time to playSeconds, the clock that the decision, tap and progress
 * intervals, the waiting times and the reward patience are measured on. After that it handles team
 * screens, offers, level-ups, lunch-break taps and purchases, mostly by pressing the game's own
 * buttons. A finished bridge goes through OnBridgeDone, which prints the totals and then either
 * leads on to another bridge or ends the run; StartNextBridge clears the per-bridge counters once
 * the new bridge's segment manager has replaced the old one.
 */
#include "game/auto_player.h"

#include <algorithm>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "construction/bridge_segment_manager.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/runtime/engine.h"
#include "game/bridge_game_manager.h"
#include "game/bridge_player_actions.h"
#include "services/ad_manager.h"
#include "services/adapters/house_ad_network.h"
#include "services/consent_dialog.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"
#include "world/bridge_decoration_button.h"
#include "world/bridge_decoration_manager.h"
#include "world/bridge_tutorial_manager.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_rect.h"

namespace bw {

namespace {

using Offer = BridgePlayerActions::Offer;

// Drops the fraction and lets the hours run past 24: 3725.9 becomes 3725 and prints as 01:02:05.
std::string Clock(float seconds) {
    const int total = static_cast<int>(seconds);
    return fmt::format("{:02}:{:02}:{:02}", total / 3600, total / 60 % 60, total % 60);
}

// An asked-for reward that has not come this long (game seconds) after the request, with
// no ad showing, is given up: the ad never came, or was not watched to its end.
constexpr float kRewardPatienceSeconds = 30.0f;
constexpr int kOfferDiamondCost = 10;

// A running count, so a reward is recognised by comparing two readings. Without an AdManager it
// reads 0.
int RewardsDispatched() { return AdManager::instance ? AdManager::instance->rewardsDispatched : 0; }

bool AdShowing() { return HouseAdNetwork::instance && HouseAdNetwork::instance->IsShowing(); }

// A panel that covers the event column: the player cannot reach the offers under it.
bool ColumnCovered() {
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    // No canvas counts as covered, so PlayOffers presses nothing until there is one.
    if (!canvas) return true;
    for (const GameObject* panel : {canvas->breakTimePanel, canvas->levelUpPanel, canvas->offlinePanel,
                                    canvas->settingsPanel, canvas->decorationPanel, canvas->locationPickerPanel,
                                    canvas->teamDoneScreen, canvas->dailyRewardPanel}) {
        if (panel && panel->activeInHierarchy()) return true;
    }
    return false;
}

}  // namespace

// The match is exact and case-sensitive. On false, choice keeps the value it had.
bool AutoPlayer::ParseOfferChoice(const std::string& text, OfferChoice& choice) {
    if (text == "watch") choice = OfferChoice::Watch;
    else if (text == "diamonds") choice = OfferChoice::Diamonds;
    else if (text == "never") choice = OfferChoice::Never;
    else return false;
    return true;
}

// Offers seen that were neither taken nor are still on screen: 5 seen, 2 taken and 1 open give 2
// missed. An offer that was taken but still shows is subtracted twice, so 1 seen, 1 taken and 1
// open would give -1 without the clamp. An offer whose reward never came counts as missed.
int AutoPlayer::OffersMissed() const {
    int open = 0;
    for (const bool shown : offerShown) open += shown ? 1 : 0;
    return std::max(0, offersSeen - offersTaken - open);
}

void AutoPlayer::Reflect(FieldVisitor& visitor) {
    visitor.Field("decisionInterval", decisionInterval);
    visitor.Field("tapInterval", tapInterval);
    visitor.Field("progressInterval", progressInterval);
    visitor.Field("quitWhenDone", quitWhenDone);
    visitor.Field("bridgesToBuild", bridgesToBuild);
    visitor.Field("followTutorialHand", followTutorialHand);
}

// The entry of the decoration panel that sells decoration index, or null.
BridgeDecorationButton* DecorationEntry(int index) {
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    GameObject* content = canvas ? canvas->decorationUpgradeScrollviewContent : nullptr;
    if (!content) return nullptr;
    for (size_t i = 0; i < content->ChildCount(); ++i) {
        BridgeDecorationButton* entry = content->Child(i)->GetComponent<BridgeDecorationButton>();
        // Matched by buttonIndex and not by child position, since children without the component
        // are skipped.
        if (entry && entry->buttonIndex == index) return entry;
    }
    return nullptr;
}

// The cheapest decoration the player can take now: unlocked, not bought, affordable; -1 when none.
int CheapestDecoration(const BigNumber& balance, BigNumber& cost) {
    // The caller may read cost only when the result is not -1; otherwise it is left untouched.
    const BridgeDecorationManager* decorations = BridgeDecorationManager::instance;
    const std::vector<bool>& bought = BridgeDecorationButton::UpgradesBought();
    int cheapest = -1;
    for (int i = 0; decorations && i < decorations->Count(); ++i) {
        // The conditional yields a temporary BigNumber, which the const reference keeps alive
        // until the end of this pass. That is why the price is copied into cost below.
        const BigNumber& price = decorations->upgradeData[i].isFree ? BigNumber() : decorations->upgradeData[i].costBigNum;
        // The bought list may be shorter than the decoration list; an index past its end counts as
        // not bought.
        const bool isBought = static_cast<size_t>(i) < bought.size() && bought[i];
        if (isBought || !decorations->IsUnlocked(i) || balance < price) continue;
        // The strict comparison keeps the lowest index when prices are equal.
        if (cheapest < 0 || price < cost) {
            cheapest = i;
            cost = price;
        }
    }
    return cheapest;
}

// Makes at most one purchase, the cheapest among upgrades and decorations, and returns whether it
// did. Update calls it in a loop, so false is what ends a round of buying.
bool AutoPlayer::BuyCheapest() {
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (!game) return false;
    std::optional<BridgePlayerActions::Choice> cheapest;
    BigNumber lowest;
    for (const BridgePlayerActions::Choice& choice : BridgePlayerActions::AllUpgrades()) {
        if (!BridgePlayerActions::CanBuy(choice.upgrade, choice.color)) continue;
        const BigNumber cost = BridgePlayerActions::Cost(choice.upgrade, choice.color);
        if (!cheapest || cost < lowest) {
            cheapest = choice;
            lowest = cost;
        }
    }
    // A decoration is bought through its panel entry, as a player's touch would.
    BigNumber decorationCost;
    const int decoration = CheapestDecoration(game->currency, decorationCost);
    // A decoration wins only when it is strictly cheaper or no upgrade can be bought; at equal
    // cost the upgrade is taken. If the panel has no entry for the decoration, control falls
    // through to the upgrade.
    if (decoration >= 0 && (!cheapest || decorationCost < lowest)) {
        BridgeDecorationButton* entry = DecorationEntry(decoration);
        if (entry) {
            entry->OnButtonClick();
            ++purchasesMade;
            ++decorationsBought;
            return true;
        }
    }
    if (!cheapest || !BridgePlayerActions::Buy(cheapest->upgrade, cheapest->color)) return false;
    ++purchasesMade;
    return true;
}

// Clicks the button found at the hand's target. With no target, no button there or one that is not
// interactable, it returns false and counts nothing, and Update tries again at the next decision.
bool AutoPlayer::PressWhereHandPoints() {
    glm::vec2 target(0.0f);
    if (!BridgeTutorialManager::HandTarget(target)) return false;
    UiButton* button = UiEventSystem::ButtonAt(target);
    if (!button || !button->IsInteractable()) return false;
    button->Click();
    ++handPresses;
    return true;
}

void AutoPlayer::PrintProgress() const {
    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (!segments || !game) return;
    // What the completion tracker's three bars show, as a player reads them.
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    // Takes a pointer to member, so one lambda can read each of the three sliders from the canvas.
    // Without a canvas the bars print as 0%.
    const auto bar = [canvas](GameObject* BridgeCanvasMain::*slider) {
        return canvas ? CanvasWidgets::BarValue(canvas->*slider) * 100.0f : 0.0f;
    };
    Log::Infof("autoplay: {:5.1f}% balance {} game time {} purchases {} bars RED {:.1f}% BLUE {:.1f}% YELLOW {:.1f}%",
               segments->currentPercentage, game->currency.GetString(), Clock(playSeconds), purchasesMade,
               bar(&BridgeCanvasMain::completionSliderRed), bar(&BridgeCanvasMain::completionSliderBlue),
               bar(&BridgeCanvasMain::completionSliderYellow));
}

void AutoPlayer::PrintSummary() const {
    const BridgeGameManager* game = BridgeGameManager::instance;
    // The longest wait is given by its length and its end, so 90 s until 00:10:00 began at about
    // 00:08:30.
    Log::Infof("autoplay: {} built in {} of game time ({:.0f} s), {} purchases ({} decorations), {} lunch-break taps, "
               "longest wait with nothing to buy {:.0f} s (until {}); offers: {} seen, {} taken ({} by ads, {} "
               "with diamonds), {} missed; {} ads closed",
               game ? game->bridgeName : std::string("bridge"), Clock(bridgeDoneSeconds), bridgeDoneSeconds,
               purchasesMade, decorationsBought, lunchBreakTaps, longestWaitSeconds, Clock(longestWaitEnd), offersSeen,
               offersTaken, offersWatched, offersTaken - offersWatched, OffersMissed(), adsClosed);
    if (followTutorialHand) {
        Log::Infof("autoplay: {} presses where the tutorial's hand pointed", handPresses);
    }
}

// Runs once per bridge, because Update returns early while bridgeDone is set. The summary has to
// be printed here, before StartNextBridge clears its counters.
void AutoPlayer::OnBridgeDone() {
    bridgeDone = true;
    bridgeDoneSeconds = playSeconds;
    totalSeconds += playSeconds;
    ++bridgesBuilt;
    PrintProgress();
    PrintSummary();
    const BridgeGameManager* game = BridgeGameManager::instance;
    // bridgesBuilt already includes this bridge: with bridgesToBuild at 3, the second gives 2 < 3
    // and play goes on, the third gives 3 < 3 and it stops. It also stops early when the next
    // scene index is not above the current level.
    const bool another = bridgesBuilt < bridgesToBuild && game && game->nextBridgeSceneIndex > game->levelIndex;
    if (another) {
        waitingForNextBridge = true;
        // Kept so that Update can tell the new bridge's manager from this one, which may stay
        // current for some frames.
        finishedBridge = BridgeSegmentManager::instance;
        // The ending's button, as a player leaves a finished bridge; straight on without it.
        if (BridgePlayerActions::PressEnding()) {
            ++endingPresses;
            Log::Infof("autoplay: the ending's button leads on to the next bridge");
        } else {
            BridgeGameManager::instance->GoToNextBridge();
        }
        return;
    }
    if (bridgesToBuild > 1) {
        Log::Infof("autoplay: {} bridges built in {} of game time ({:.0f} s)", bridgesBuilt, Clock(totalSeconds),
                   totalSeconds);
    }
    if (quitWhenDone && Engine::Current()) Engine::Current()->RequestQuit();
}

// Clears what belongs to one bridge. bridgesBuilt, totalSeconds, levelUps and endingPresses are
// kept, as they run across bridges.
void AutoPlayer::StartNextBridge() {
    waitingForNextBridge = false;
    bridgeDone = false;
    purchasesMade = 0;
    decorationsBought = 0;
    lunchBreakTaps = 0;
    handPresses = 0;
    playSeconds = 0.0f;
    waitSeconds = 0.0f;
    longestWaitSeconds = 0.0f;
    longestWaitEnd = 0.0f;
    // These due times are on the playSeconds clock, which has just gone back to 0. Left at, say,
    // 1200, they would hold back every decision for the first 1200 seconds of the new bridge.
    nextDecision = 0.0f;
    nextTap = 0.0f;
    nextProgress = 0.0f;
    offersSeen = 0;
    offersTaken = 0;
    offersWatched = 0;
    adsClosed = 0;
    offerShown.fill(false);
    awaitedOffer = -1;
}

void AutoPlayer::PlayOffers() {
    // A full-screen ad covers everything: close it once it can be closed.
    if (AdShowing()) {
        if (BridgePlayerActions::CloseAd()) ++adsClosed;
        return;
    }
    if (awaitedOffer >= 0) {
        // The reward is checked before the patience, so one that arrived during a long ad still
        // counts although more than 30 seconds have passed since the request.
        if (RewardsDispatched() > rewardsBefore) {
            ++offersTaken;
            ++offersWatched;
            awaitedOffer = -1;
        } else if (playSeconds - awaitedSince > kRewardPatienceSeconds) {
            awaitedOffer = -1;
        }
    }
    for (size_t i = 0; i < BridgePlayerActions::kOffers.size(); ++i) {
        const bool shown = BridgePlayerActions::OfferShown(BridgePlayerActions::kOffers[i]);
        // Counts only the change from hidden to shown: an offer that stays up for 100 frames is
        // seen once, one that leaves and returns is seen twice.
        if (shown && !offerShown[i]) ++offersSeen;
        offerShown[i] = shown;
    }
    // Comes after the loop above so that offers are counted as seen even when none may be taken
    // now.
    if (offerChoice == OfferChoice::Never || awaitedOffer >= 0 || ColumnCovered()) return;
    for (size_t i = 0; i < BridgePlayerActions::kOffers.size(); ++i) {
        if (offerShown[i] && TakeOffer(static_cast<int>(i))) return;
    }
}

// Opens the offer and presses the button of the chosen way; the boost screen or gift box is
// dismissed when that way cannot be taken.
bool AutoPlayer::TakeOffer(int index) {
    const Offer offer = BridgePlayerActions::kOffers[static_cast<size_t>(index)];
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (!game) return false;
    const bool viaDiamonds = offerChoice == OfferChoice::Diamonds;
    // Checked before anything is opened: the cash offer has no diamond way here, and 9 diamonds
    // are refused while 10 go on.
    if (viaDiamonds && (offer == Offer::AdCash || game->diamonds < kOfferDiamondCost)) return false;

    // Read before the presses, so that a reward given during them still counts as new.
    const int before = RewardsDispatched();
    if (!BridgePlayerActions::PressOffer(offer)) return false;
    if (offer != Offer::AdCash) {
        const bool pressed = viaDiamonds ? BridgePlayerActions::PressDiamonds() : BridgePlayerActions::PressWatch();
        if (!pressed) {
            BridgePlayerActions::DismissOffer();
            return false;
        }
    }
    // Refreshed at once, so that if the press hid the offer, its return by the next frame is
    // counted as a new one.
    offerShown[static_cast<size_t>(index)] = BridgePlayerActions::OfferShown(offer);
    if (viaDiamonds || game->noAds) {
        ++offersTaken;  // granted at once
        return true;
    }
    awaitedOffer = index;
    rewardsBefore = before;
    awaitedSince = playSeconds;
    return true;
}

void AutoPlayer::LevelUp() {
    BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    if (!canvas) return;
    const auto press = [](GameObject* object) {
        UiButton* button = object && object->activeInHierarchy() ? object->GetComponent<UiButton>() : nullptr;
        if (!button || !button->IsInteractable()) return false;
        button->Click();
        return true;
    };
    // The popup's close button shows a moment after it opens.
    if (CanvasWidgets::IsShown(canvas->levelUpPanel)) {
        // The result is ignored: until the close button can be pressed this does nothing, and the
        // next frame tries again.
        press(canvas->levelUpExitButton);
        return;
    }
    if (press(canvas->levelUpButton)) ++levelUps;
}

bool AutoPlayer::AnswerConsent() {
    const ConsentDialog* consent = ConsentDialog::instance;
    if (!consent || !consent->IsAsking()) return false;
    GameObject* choice = allowTracking ? consent->allowAllButton : consent->confirmButton;
    const UiRect* rect = choice ? choice->GetComponent<UiRect>() : nullptr;
    // Looks up the button at the centre of the choice's rectangle, so the click goes to whatever
    // button is found at that point.
    UiButton* button = rect ? UiEventSystem::ButtonAt(rect->ScreenRect().Center()) : nullptr;
    if (!button || !button->IsInteractable()) return false;
    button->Click();
    Log::Infof("autoplay: consent answered with \"{}\"", allowTracking ? "Allow all" : "Confirm choices");
    return true;
}

void AutoPlayer::Update() {
    if (AnswerConsent()) return;
    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    if (!segments || !BridgeGameManager::instance) return;
    // Until the manager changes, bridgeDone stays set and the next line ends the frame, so the
    // finished bridge is not handled twice.
    if (waitingForNextBridge && segments != finishedBridge) StartNextBridge();
    if (bridgeDone) return;
    playSeconds += Time::deltaTime;

    if (segments->isBridgeDone) {
        OnBridgeDone();
        return;
    }
    // A finished team's screen: the ad watcher watches for the bigger bonus; the others, or
    // without a ready ad, claim the small one. Nothing while an ad covers the screen.
    if (!AdShowing() && !(offerChoice == OfferChoice::Watch && BridgePlayerActions::WatchTeamDone())) {
        BridgePlayerActions::ClaimTeamDone();
    }
    PlayOffers();
    if (levelsUp && !AdShowing()) LevelUp();

    if (playSeconds >= nextTap) {
        // Counted from now and not from the missed due time, so a long frame leads to one tap and
        // not a burst. The decision and progress timers work the same way.
        nextTap = playSeconds + tapInterval;
        if (BridgePlayerActions::TapLunchBreak()) ++lunchBreakTaps;
    }

    if (playSeconds >= nextDecision) {
        nextDecision = playSeconds + decisionInterval;
        const BridgeTutorialManager* tutorial = BridgeTutorialManager::instance;
        // While a followed tutorial runs, nothing is bought freely, even with buysUpgrades set.
        if (followTutorialHand && tutorial && tutorial->IsRunning()) {
            // One press a look: the hand moves on only on the next frame.
            if (PressWhereHandPoints()) waitSeconds = 0.0f;
        } else if (buysUpgrades) {
            while (BuyCheapest()) waitSeconds = 0.0f;
        }
    }
    // Every stretch without a purchase counts, also once everything is bought.
    waitSeconds += Time::deltaTime;
    if (waitSeconds > longestWaitSeconds) {
        longestWaitSeconds = waitSeconds;
        longestWaitEnd = playSeconds;
    }

    if (playSeconds >= nextProgress) {
        nextProgress = playSeconds + progressInterval;
        PrintProgress();
    }
}

}  // namespace bw
