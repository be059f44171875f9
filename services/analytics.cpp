#include "services/analytics.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "game/bridge_game_manager.h"
#include "services/ad_manager.h"

namespace bw {
namespace {

std::string AdEvent(AdType type, std::string_view action) {
    std::string name = fmt::format("Ads:{}:{}", AdTypeName(type), action);
    Log::Info(name);
    return name;
}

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

std::string Analytics::OnAdClick(AdType type) { return AdEvent(type, "Click"); }

std::string Analytics::OnAdGetReward(AdType type) { return AdEvent(type, "GetReward"); }

std::string Analytics::OnAdShow(AdType type) { return AdEvent(type, "Show"); }

std::string Analytics::OnAdReject(AdType type) { return AdEvent(type, "Reject"); }

std::string Analytics::OnRewardVideoShown(std::string_view rewardType) {
    std::string parameters = fmt::format("{{\"reward_type\": \"{}\"}}", rewardType);
    Log::Info("OnRewardVideoShown " + parameters);
    return parameters;
}

}  // namespace bw
