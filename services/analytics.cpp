#include "services/analytics.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "game/bridge_game_manager.h"

namespace bw {
namespace {

std::string BridgeName() {
    const BridgeGameManager* game = BridgeGameManager::instance;
    return game ? game->bridgeName : std::string();
}

// Composes, logs and returns the name "Construction:" + bridge + ":" + what.
std::string Construction(std::string_view what) {
    std::string name = fmt::format("Construction:{}:{}", BridgeName(), what);
    Log::Info(name);
    return name;
}

}  // namespace

void Analytics::LevelStart() {}

void Analytics::OnUnpause() {}

std::string Analytics::OnUpgrade(std::string_view tabName, std::string_view upgradeName, int /*upgradeLevel*/) {
    std::string name = fmt::format("Upgrades:{}:{}:{}", BridgeName(), tabName, upgradeName);
    Log::Info(name);
    return name;
}

std::string Analytics::OnClickUI(std::string_view buttonName) {
    std::string name = fmt::format("OnClickUI:{}:{}", BridgeName(), buttonName);
    Log::Info(name);
    return name;
}

std::string Analytics::OnConstructionStarted() { return Construction("Started"); }

void Analytics::OnFirstLevelStart() {}

std::string Analytics::OnConstructionComplete25() { return Construction("25_percent"); }

std::string Analytics::OnConstructionComplete50() { return Construction("50_percent"); }

std::string Analytics::OnConstructionComplete75() { return Construction("75_percent"); }

std::string Analytics::OnConstructionCompleted() { return Construction("Completed"); }

void Analytics::OnLevelComplete() {}

}  // namespace bw
