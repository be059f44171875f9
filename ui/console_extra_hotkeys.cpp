/*
 * Adds cheat actions to the debug console at Start and removes them at OnDestroy. Each action
 * looks up its singleton when run, so it does nothing if that is gone.
 */
#include "ui/console_extra_hotkeys.h"

#include "core/big_number.h"
#include "engine/debug/debug_console.h"
#include "game/bridge_game_manager.h"
#include "ui/bridge_canvas_main.h"

namespace bw {

void ConsoleExtraHotkeys::Start() {
    const BridgeGameManager* manager = BridgeGameManager::instance;
    // Checked only at Start: enabling cheats later adds nothing.
    if (registered || !manager || !manager->cheatsEnabled) {
        return;
    }
    registered = true;
    // Names pair with actions by index, so reordering kActionNames would mislabel them.
    DebugConsole::AddAction(kActionNames[0], [] {
        if (BridgeCanvasMain* canvas = BridgeCanvasMain::instance) canvas->NextLevel();
    });
    DebugConsole::AddAction(kActionNames[1], [] {
        if (BridgeGameManager* game = BridgeGameManager::instance) game->DebugOnLevelUp();
    });
    DebugConsole::AddAction(kActionNames[2], [] {
        if (BridgeGameManager* game = BridgeGameManager::instance) game->AddCurrency(BigNumber(100000000));
    });
    DebugConsole::AddAction(kActionNames[3], [] {
        if (BridgeCanvasMain* canvas = BridgeCanvasMain::instance) canvas->DebugToggleUI();
    });
}

void ConsoleExtraHotkeys::OnDestroy() {
    if (!registered) {
        return;
    }
    for (const char* name : kActionNames) {
        DebugConsole::RemoveAction(name);
    }
    registered = false;
}

}  // namespace bw
