#pragma once
// UpgradeTable: the eleven upgrades of the upgrade panel as one table, and the rule that
// brings one upgrade button up to date.
//
//   for (const UpgradeEntry& upgrade : UpgradeTable::All()) {
//       int level = game.*upgrade.level;
//       BigNumber cost = (data.*upgrade.cost)();
//   }
//   UpgradeButtonState state = UpgradeTable::RefreshButton(inputs);
//
// Each row holds what the upgrade reads (level field, cost, maximum table, the team's area
// flag), what its purchase does after paying (the handler's limit, side effects, the
// tutorial's worker step and the names it reports), what the tutorial holds it back with, and
// the scene field names of its button's four parts.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "construction/worker_types.h"
#include "core/big_number.h"

namespace bw {

class BridgeDataManager;
class BridgeGameManager;
class BridgeSegmentManager;
class BridgeTutorialManager;

// Gain and Speed for the whole site, the other three per team.
enum class UpgradeKind { Gain = 0, Speed = 1, WorkerNumber = 2, Power = 3, Critical = 4 };

// The three button pictures: can buy, cannot buy now, finished.
enum class UpgradePicture { CanBuy, CannotBuy, Finished };

// The bound a purchase handler checks: this bridge's entry of the maximum table or its last.
enum class UpgradeLimit { ThisBridge, LastEntry };

// The tutorial's worker step of a Worker_Number purchase.
enum class TutorialWorkerStep { None, Red, Blue, Yellow };

struct UpgradeEntry {
    UpgradeKind kind;
    WorkerColor color;        // the team; RED (unused) for Gain and Speed
    bool teamUpgrade;
    int tab;                  // 0 general, 1 red, 2 blue, 3 yellow

    // What it reads.
    int BridgeGameManager::*level;
    BigNumber (BridgeDataManager::*cost)() const;            // at the game manager's levels
    int (BridgeDataManager::*maxLevel)(int bridge) const;    // this bridge's maximum
    std::vector<int> BridgeDataManager::*maxTable;
    bool BridgeSegmentManager::*areaDone;                    // null for Gain and Speed

    // What buying it does after paying, in this order: the tutorial step when it comes
    // first, the level, SetupSpeeds(1), a new worker, the tutorial step when it comes last.
    UpgradeLimit limit;
    bool setupSpeeds;
    bool addsWorker;
    TutorialWorkerStep tutorialStep;
    bool tutorialStepFirst;
    const char* reportedTab;      // "General_Tab", "Red", "Blue", "Yellow"
    const char* reportedUpgrade;  // "Gain", "Speed", "Worker_Number", "Power", "Critical"

    // In tutorial mode the button accepts presses only when this milestone is reached (null:
    // none needed) and the tutorial is not asking for another team's worker.
    bool BridgeTutorialManager::*tutorialNeeds;
    bool heldBackWhileBuyingBlue;
    bool heldBackWhileBuyingYellow;
    // Shows the finished picture (not the cannot-buy one) while the tutorial holds it back.
    bool finishedWhileHeldBack;

    // Scene fields of its button, cost label, level label and maximum marker; the handler.
    const char* buttonField;
    const char* costField;
    const char* levelTextField;
    const char* maxField;
    const char* handlerName;
};

// What one refresh reads.
struct UpgradeButtonInputs {
    BigNumber balance;
    BigNumber cost;
    int level = 0;
    int maxLevel = 0;          // this bridge's maximum
    bool areaDone = false;     // always false for Gain and Speed
    bool teamUpgrade = false;
    bool tutorialMode = false;
    bool allowed = true;       // the tutorial's extra condition (read in tutorial mode only)
    bool finishedWhileHeldBack = false;
    std::string_view levelWord;
};

// What the button shows.
struct UpgradeButtonState {
    bool acceptsPresses = false;
    UpgradePicture picture = UpgradePicture::CannotBuy;
    bool maxShown = false;
    bool costShown = false;
    std::string costText;   // always the cost in short form, shown or not
    std::string levelText;  // the level word, a blank, the level
    bool operator==(const UpgradeButtonState&) const = default;
};

class UpgradeTable {
public:
    static constexpr int kCount = 11;
    static constexpr int kTabCount = 4;

    // Gain, Speed, then Worker_Number, Power, Critical of RED, BLUE, YELLOW.
    static const std::array<UpgradeEntry, kCount>& All();
    // The row of an upgrade; the colour is ignored for Gain and Speed.
    static int IndexOf(UpgradeKind kind, WorkerColor color);
    static const UpgradeEntry& Get(UpgradeKind kind, WorkerColor color) { return All()[IndexOf(kind, color)]; }

    // The rows shown on tab 0..3, in the order their refresh runs.
    static std::vector<int> RowsOfTab(int tab);

    // The button of one upgrade from its inputs, in normal or tutorial mode.
    static UpgradeButtonState RefreshButton(const UpgradeButtonInputs& in);
    // RefreshButton(in).acceptsPresses without the texts: whether a press would buy.
    static bool AcceptsPresses(const UpgradeButtonInputs& in);

    // The tutorial's extra condition for a row, from the tutorial's flags.
    static bool TutorialAllows(const UpgradeEntry& entry, const BridgeTutorialManager& tutorial);
};

}  // namespace bw
