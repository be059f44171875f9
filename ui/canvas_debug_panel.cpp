// BridgeCanvasMain: the testers' debug panel (opened by three quick presses of the cheat
// control, only with cheats), its shortcuts and the time scale, the switch that hides the
// interface, and the changes to a chosen or the next bridge.

#include <fmt/format.h>

#include "construction/bridge_segment_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "game/bridge_game_manager.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"

namespace bw {

namespace {

using Widgets = CanvasWidgets;

// Offers the event through the game manager and closes the debug panel.
void OfferEvent(BridgeCanvasMain& canvas, void (BridgeGameManager::*offer)()) {
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        (game->*offer)();
    }
    Widgets::SetShown(canvas.debugPanel, false);
}

}  // namespace

void BridgeCanvasMain::ProcessCheatMenu() {
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (!game || !game->cheatsEnabled) {
        return;
    }
    if (Time::time - lastCheatButtonClickTime <= 1.0f) {
        cheatButtonCounter += 1;
        if (cheatButtonCounter > 1) {
            Widgets::SetShown(debugPanel, true);
            ShowSpeedLabel();
            cheatButtonCounter = 0;
        }
    } else {
        cheatButtonCounter = 0;
    }
    lastCheatButtonClickTime = Time::time;
}

// ---- Shortcuts ----

void BridgeCanvasMain::DebugOnGetMoneyButtonPressed(int hours) {
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        game->DebugOnGetMoney(hours);
    }
}

void BridgeCanvasMain::DebugOnGetDiamondsPressed() {
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        game->diamonds += 20;
    }
    UpdateDiamonds();
    UpdateOpenDiamondButtons();
}

void BridgeCanvasMain::DebugOnLevelUpButtonPressed() {
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        game->DebugOnLevelUp();
    }
}

void BridgeCanvasMain::DebugEventSpeedButtonPressed() {
    OfferEvent(*this, &BridgeGameManager::ActivateEventButtonDoubleSpeed);
}

void BridgeCanvasMain::DebugEventPowerButtonPressed() {
    OfferEvent(*this, &BridgeGameManager::ActivateEventButtonDoublePower);
}

void BridgeCanvasMain::DebugEventDoubleCashButtonPressed() {
    OfferEvent(*this, &BridgeGameManager::ActivateEventButtonDoubleCash);
}

void BridgeCanvasMain::DebugEventFlyingFoodButtonPressed() {
    OfferEvent(*this, &BridgeGameManager::ActivateEventButtonFlyingFood);
}

void BridgeCanvasMain::DebugEventMakeRowButtonPressed() {
    if (BridgeSegmentManager* segments = BridgeSegmentManager::instance) {
        segments->MakeCurrentRow();
    }
    Widgets::SetShown(debugPanel, false);
}

// ---- The time scale: 1, 3, 5, ... It belongs to the game, so a new bridge keeps it ----

void BridgeCanvasMain::DebugSpeedButtonPressedLeft() {
    if (Time::timeScale > 1.0f) {
        Time::timeScale -= 2.0f;
    }
    ShowSpeedLabel();
}

void BridgeCanvasMain::DebugSpeedButtonPressedRight() {
    Time::timeScale += 2.0f;
    ShowSpeedLabel();
}

void BridgeCanvasMain::ShowSpeedLabel() {
    // "{}" in the language's text stands for the factor.
    std::string text = LocalizedText(kDebugSpeedTextID);
    const size_t at = text.find("{}");
    if (at != std::string::npos) {
        text.replace(at, 2, fmt::format("{}", Time::timeScale));
    }
    Widgets::SetLabel(SceneManager::Find("DebugTextSpeed"), text);
}

// ---- The interface switch and the bridge changes ----

void BridgeCanvasMain::DebugToggleUI() {
    debugHideUI = !debugHideUI;
    for (GameObject* object : debugHidableUI) {
        Widgets::SetShown(object, !debugHideUI);
    }
    Widgets::SetShown(debugPanel, false);
}

void BridgeCanvasMain::VisitLevel(int sceneIndex) {
    SceneManager::LoadScene(sceneIndex);
}

void BridgeCanvasMain::NextLevel() {
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        game->GoToNextBridge();
    }
}

}  // namespace bw
