#pragma once
// Analytics: the game's facade for reporting game events, one static operation per kind of
// event, called from fixed points in the game. Each operation composes the event's name from
// fixed words, the current bridge's name and its arguments (a colon-separated hierarchy: group,
// bridge, item, action), writes it to the log and hands it to the current analytics adapter
// (services/adapters/analytics_adapter.h) unless the player has switched analytics off in the
// settings. The operations that compose a name return it; the empty hooks compose nothing.
//
//     Analytics::OnUpgrade("Red", "Power", 3);   // "Upgrades:Park Bridge:Red:Power"
//     Analytics::OnAdClick(AdType::EventSpeed);  // "Ads:EventSpeed:Click"

#include <string>
#include <string_view>

#include "services/adapters/analytics_adapter.h"

namespace bw {

enum class AdType : int;

// What diamonds bought; only OnDiamondPurchase uses it.
enum class DiamondPurchaseType : int {
    LevelUpReward = 0,
    PowerBoost = 1,
    SpeedBoost = 2,
    CashBoost = 3,
};

// "LevelUpReward", ...; "Unknown" outside the four.
const char* DiamondPurchaseTypeName(DiamondPurchaseType type);

class Analytics {
public:
    // ---- the game's state ----

    // An upgrade was bought: "Upgrades:" + bridge + ":" + tab + ":" + upgrade (the level is
    // not part of the name).
    static std::string OnUpgrade(std::string_view tabName, std::string_view upgradeName, int upgradeLevel);
    // A tab, the decorations button or the locations panel: "OnClickUI:" + bridge + ":" + button.
    static std::string OnClickUI(std::string_view buttonName);
    // A decoration was bought: "BuyDecoration:" + bridge + ":" + decoration.
    static std::string OnBuyDecoration(std::string_view decorationName);
    // The top bar's level-up button, after the level up: "LevelUp:Level " + the player level.
    static std::string OnLevelUp();

    // ---- construction (the segment manager) ----

    // A bridge scene starts fresh: "Construction:" + bridge + ":Started". OnFirstLevelStart
    // follows it.
    static std::string OnConstructionStarted();
    // The bridge's completion first reached 25, 50, 75 %: "Construction:" + bridge +
    // ":25_percent" (":50_percent", ":75_percent").
    static std::string OnConstructionComplete25();
    static std::string OnConstructionComplete50();
    static std::string OnConstructionComplete75();
    // All three teams' areas are done: "Construction:" + bridge + ":Completed". OnLevelComplete
    // follows it.
    static std::string OnConstructionCompleted();

    // ---- rewarded ads ----

    // "Ads:" + the AdType's name + ":Click" (a button asked for an ad), ":GetReward" (an ad's
    // reward was granted; not for rewards granted without an ad), ":Show" (the return-to-game
    // popup showed) and ":Reject" (a popup's ad offer declined).
    static std::string OnAdClick(AdType type);
    static std::string OnAdGetReward(AdType type);
    static std::string OnAdShow(AdType type);
    static std::string OnAdReject(AdType type);
    // Every reward dispatch: no name, one parameter "reward_type" holding the reward's name.
    // Returns the parameters as JSON text.
    static std::string OnRewardVideoShown(std::string_view rewardType);
    // "DiamondPurchase:" + the purchase type's name. Nothing calls it.
    static std::string OnDiamondPurchase(DiamondPurchaseType purchaseType);

    // ---- empty hooks: they compose nothing ----

    static void Init();
    // The app came back from pause.
    static void OnUnpause();
    // A bridge scene's game manager started.
    static void LevelStart();
    static void OnFactoryUnlocked(int id);
    static void OnFirstLevelStart();
    static void OnLevelComplete();

    // ---- delivery ----

    // Logs the event and sends it to the current adapter, unless the game manager's
    // analyticsActive setting is off or the player refused analytics in the consent question.
    // Every operation above ends here.
    static void Deliver(std::string_view name, const AnalyticsParameters& parameters = {});
    // Whether events reach the adapter now.
    static bool DeliveryAllowed();
};

}  // namespace bw
