#pragma once
// Analytics: the game's facade for reporting game events, one static operation per kind of
// event. No analytics service is attached yet: the operations that have their event names
// compose them and write them to the log; the others are empty.

#include <string>
#include <string_view>

namespace bw {

enum class AdType : int;

class Analytics {
public:
    // A bridge scene's game manager started.
    static void LevelStart();
    // The app came back from pause.
    static void OnUnpause();
    // An upgrade was bought: "Upgrades:" + bridge + ":" + tab + ":" + upgrade (the level is
    // not part of the name). Returns the name.
    static std::string OnUpgrade(std::string_view tabName, std::string_view upgradeName, int upgradeLevel);
    // A tab, the decorations button or the locations panel: "OnClickUI:" + bridge + ":" + button.
    static std::string OnClickUI(std::string_view buttonName);

    // Rewarded ads: "Ads:" + the AdType's name + ":Click" (a button asked for an ad),
    // ":GetReward" (an ad's reward was granted; not for rewards granted without an ad),
    // ":Show" (the return-to-game popup showed) and ":Reject" (a popup's ad offer declined).
    static std::string OnAdClick(AdType type);
    static std::string OnAdGetReward(AdType type);
    static std::string OnAdShow(AdType type);
    static std::string OnAdReject(AdType type);
    // Every reward dispatch: no name, one parameter "reward_type" holding the reward's name.
    // Returns the parameters as JSON text.
    static std::string OnRewardVideoShown(std::string_view rewardType);
};

}  // namespace bw
