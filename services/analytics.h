#pragma once
// Analytics: the game's facade for reporting game events, one static operation per kind of
// event. No analytics service is attached yet: the operations that have their event names
// compose them and write them to the log; the others are empty.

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
};

}  // namespace bw
