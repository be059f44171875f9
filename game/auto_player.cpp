#include "game/auto_player.h"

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
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"
#include "world/bridge_tutorial_manager.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_event_system.h"

namespace bw {

namespace {

std::string Clock(float seconds) {
    const int total = static_cast<int>(seconds);
    return fmt::format("{:02}:{:02}:{:02}", total / 3600, total / 60 % 60, total % 60);
}

}  // namespace

void AutoPlayer::Reflect(FieldVisitor& visitor) {
    visitor.Field("decisionInterval", decisionInterval);
    visitor.Field("tapInterval", tapInterval);
    visitor.Field("progressInterval", progressInterval);
    visitor.Field("quitWhenDone", quitWhenDone);
    visitor.Field("bridgesToBuild", bridgesToBuild);
    visitor.Field("followTutorialHand", followTutorialHand);
}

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
    if (!cheapest || !BridgePlayerActions::Buy(cheapest->upgrade, cheapest->color)) return false;
    ++purchasesMade;
    return true;
}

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
    Log::Infof("autoplay: {} built in {} of game time ({:.0f} s), {} purchases, {} lunch-break taps, "
               "longest wait with nothing to buy {:.0f} s (until {})",
               game ? game->bridgeName : std::string("bridge"), Clock(bridgeDoneSeconds), bridgeDoneSeconds,
               purchasesMade, lunchBreakTaps, longestWaitSeconds, Clock(longestWaitEnd));
    if (followTutorialHand) {
        Log::Infof("autoplay: {} presses where the tutorial's hand pointed", handPresses);
    }
}

void AutoPlayer::OnBridgeDone() {
    bridgeDone = true;
    bridgeDoneSeconds = playSeconds;
    totalSeconds += playSeconds;
    ++bridgesBuilt;
    PrintProgress();
    PrintSummary();
    const BridgeGameManager* game = BridgeGameManager::instance;
    const bool another = bridgesBuilt < bridgesToBuild && game && game->nextBridgeSceneIndex > game->levelIndex;
    if (another) {
        waitingForNextBridge = true;
        finishedBridge = BridgeSegmentManager::instance;
        BridgeGameManager::instance->GoToNextBridge();
        return;
    }
    if (bridgesToBuild > 1) {
        Log::Infof("autoplay: {} bridges built in {} of game time ({:.0f} s)", bridgesBuilt, Clock(totalSeconds),
                   totalSeconds);
    }
    if (quitWhenDone && Engine::Current()) Engine::Current()->RequestQuit();
}

void AutoPlayer::StartNextBridge() {
    waitingForNextBridge = false;
    bridgeDone = false;
    purchasesMade = 0;
    lunchBreakTaps = 0;
    handPresses = 0;
    playSeconds = 0.0f;
    waitSeconds = 0.0f;
    longestWaitSeconds = 0.0f;
    longestWaitEnd = 0.0f;
    nextDecision = 0.0f;
    nextTap = 0.0f;
    nextProgress = 0.0f;
}

void AutoPlayer::Update() {
    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    if (!segments || !BridgeGameManager::instance) return;
    if (waitingForNextBridge && segments != finishedBridge) StartNextBridge();
    if (bridgeDone) return;
    playSeconds += Time::deltaTime;

    if (segments->isBridgeDone) {
        OnBridgeDone();
        return;
    }

    if (playSeconds >= nextTap) {
        nextTap = playSeconds + tapInterval;
        if (BridgePlayerActions::TapLunchBreak()) ++lunchBreakTaps;
    }

    if (playSeconds >= nextDecision) {
        nextDecision = playSeconds + decisionInterval;
        const BridgeTutorialManager* tutorial = BridgeTutorialManager::instance;
        if (followTutorialHand && tutorial && tutorial->IsRunning()) {
            // One press a look: the hand moves on only on the next frame.
            if (PressWhereHandPoints()) waitSeconds = 0.0f;
        } else {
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
