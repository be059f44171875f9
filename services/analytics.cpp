/*
 * Turns game events into names and delivers them. Most operations format a name and pass it to
 * Report, which sends it through Deliver and gives it back to the caller. Deliver writes the log
 * first and then asks DeliveryAllowed, so an event kept from the adapter still shows in the log.
 * The bridge's name and the player's level are read from the game manager at the moment of the
 * call.
 */
#include "services/analytics.h"

#include <array>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "game/bridge_game_manager.h"
#include "services/ad_manager.h"
#include "services/tracking_consent.h"

namespace bw {
namespace {

// Indexed by the value of DiamondPurchaseType, so the order must follow the enum: 2 gives
// "SpeedBoost".
constexpr std::array<const char*, 4> kDiamondPurchaseTypeNames = {"LevelUpReward", "PowerBoost", "SpeedBoost",
                                                                   "CashBoost"};

// Without a game manager the name is empty but its colons stay, as in "Construction::Started".
std::string BridgeName() {
    const BridgeGameManager* game = BridgeGameManager::instance;
    return game ? game->bridgeName : std::string();
}

// Delivers the composed name and returns it.
std::string Report(std::string name) {
    Analytics::Deliver(name);
    return name;
}

std::string Construction(std::string_view what) { return Report(fmt::format("Construction:{}:{}", BridgeName(), what)); }

std::string AdEvent(AdType type, std::string_view action) {
    return Report(fmt::format("Ads:{}:{}", AdTypeName(type), action));
}

}  // namespace

const char* DiamondPurchaseTypeName(DiamondPurchaseType type) {
    // An enum can hold any int through a cast, so both ends are checked: -1 and 4 give "Unknown".
    const int index = static_cast<int>(type);
    return index >= 0 && index < static_cast<int>(kDiamondPurchaseTypeNames.size()) ? kDiamondPurchaseTypeNames[index]
                                                                                    : "Unknown";
}

// ---- Delivery ----

bool Analytics::DeliveryAllowed() {
    const BridgeGameManager* game = BridgeGameManager::instance;
    // Without a game manager the setting counts as on; a refusal blocks delivery either way.
    return (game == nullptr || game->analyticsActive) && !TrackingConsent::Refused();
}

void Analytics::Deliver(std::string_view name, const AnalyticsParameters& parameters) {
    // OnRewardVideoShown delivers an empty name: it gets no log line here, yet its parameters
    // still go to the adapter.
    if (!name.empty()) {
        Log::Info(name);
    }
    AnalyticsAdapter* adapter = AnalyticsAdapter::Current();
    // Asked anew for each event, so a changed setting counts from the next one. An event held back
    // here is not kept for later.
    if (adapter && DeliveryAllowed()) {
        adapter->Send(name, parameters);
    }
}

// ---- The game's state ----

std::string Analytics::OnUpgrade(std::string_view tabName, std::string_view upgradeName, int /*upgradeLevel*/) {
    return Report(fmt::format("Upgrades:{}:{}:{}", BridgeName(), tabName, upgradeName));
}

std::string Analytics::OnClickUI(std::string_view buttonName) {
    return Report(fmt::format("OnClickUI:{}:{}", BridgeName(), buttonName));
}

std::string Analytics::OnBuyDecoration(std::string_view decorationName) {
    return Report(fmt::format("BuyDecoration:{}:{}", BridgeName(), decorationName));
}

std::string Analytics::OnLevelUp() {
    const BridgeGameManager* game = BridgeGameManager::instance;
    // Without a game manager the event reads "LevelUp:Level 0".
    return Report(fmt::format("LevelUp:Level {}", game ? game->playerLevel : 0));
}

// ---- Construction ----

std::string Analytics::OnConstructionStarted() { return Construction("Started"); }

std::string Analytics::OnConstructionComplete25() { return Construction("25_percent"); }

std::string Analytics::OnConstructionComplete50() { return Construction("50_percent"); }

std::string Analytics::OnConstructionComplete75() { return Construction("75_percent"); }

std::string Analytics::OnConstructionCompleted() { return Construction("Completed"); }

// ---- Rewarded ads ----

std::string Analytics::OnAdClick(AdType type) { return AdEvent(type, "Click"); }

std::string Analytics::OnAdGetReward(AdType type) { return AdEvent(type, "GetReward"); }

std::string Analytics::OnAdShow(AdType type) { return AdEvent(type, "Show"); }

std::string Analytics::OnAdReject(AdType type) { return AdEvent(type, "Reject"); }

std::string Analytics::OnRewardVideoShown(std::string_view rewardType) {
    nlohmann::ordered_json text;
    text["reward_type"] = rewardType;
    // Compact, on one line, with UTF-8 left unescaped. The replace handler puts U+FFFD in place of
    // invalid bytes, where the default handler would throw.
    std::string shown = text.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    Log::Info("OnRewardVideoShown " + shown);
    Deliver("", {{"reward_type", std::string(rewardType)}});
    return shown;
}

std::string Analytics::OnDiamondPurchase(DiamondPurchaseType purchaseType) {
    return Report(fmt::format("DiamondPurchase:{}", DiamondPurchaseTypeName(purchaseType)));
}

// ---- Empty hooks ----

void Analytics::Init() {}

void Analytics::OnUnpause() {}

void Analytics::LevelStart() {}

void Analytics::OnFactoryUnlocked(int /*id*/) {}

void Analytics::OnFirstLevelStart() {}

void Analytics::OnLevelComplete() {}

}  // namespace bw
