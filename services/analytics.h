#pragma once
// Analytics: the game's facade for reporting game events, one static operation per kind of
// event. No analytics service is attached yet: the operations that have their event names
// compose them, write them to the log and return them; the others are empty.

#include <string>
#include <string_view>

namespace bw {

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

    // ---- construction (the segment manager) ----

    // A bridge scene starts fresh: "Construction:" + bridge + ":Started". OnFirstLevelStart
    // follows it.
    static std::string OnConstructionStarted();
    static void OnFirstLevelStart();
    // The bridge's completion first reached 25, 50, 75 %: "Construction:" + bridge +
    // ":25_percent" (":50_percent", ":75_percent").
    static std::string OnConstructionComplete25();
    static std::string OnConstructionComplete50();
    static std::string OnConstructionComplete75();
    // All three teams' areas are done: "Construction:" + bridge + ":Completed". OnLevelComplete
    // follows it.
    static std::string OnConstructionCompleted();
    static void OnLevelComplete();
};

}  // namespace bw
