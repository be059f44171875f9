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

}  // namespace bw
