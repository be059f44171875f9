/*
 * Keeps what differs between the upgrades as data, so that one piece of code can serve them all. A
 * row points at members of the game, data, segment and tutorial managers instead of holding their
 * values; a caller applies those pointers to live objects, gathers the results in
 * UpgradeButtonInputs and gets back a finished UpgradeButtonState. TutorialAllows works out the
 * condition that the inputs carry as allowed. The functions keep no state between calls, so the
 * same inputs give the same button.
 */
#include "ui/upgrade_table.h"

#include "construction/bridge_segment_manager.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "world/bridge_tutorial_manager.h"

namespace bw {

namespace {

using Game = BridgeGameManager;
using Data = BridgeDataManager;
using SegmentManager = BridgeSegmentManager;
using Tutorial = BridgeTutorialManager;

constexpr WorkerColor R = WorkerColor::RED;
constexpr WorkerColor B = WorkerColor::BLUE;
constexpr WorkerColor Y = WorkerColor::YELLOW;

}  // namespace

// Built once, at the first call, and shared by reference afterwards. The row order is a contract:
// IndexOf computes positions from it, so a new or moved row must be matched there and in kCount.
// Initialisers follow the field order of UpgradeEntry, and neighbouring booleans can be swapped
// without a compile error. The red rows stop at this bridge's maximum, the others at the last
// entry. Only red Worker_Number needs no milestone and shows the finished picture while held back;
// blue and yellow Worker_Number take their tutorial step first.
const std::array<UpgradeEntry, UpgradeTable::kCount>& UpgradeTable::All() {
    using K = UpgradeKind;
    using L = UpgradeLimit;
    using S = TutorialWorkerStep;
    // clang-format off
    static const std::array<UpgradeEntry, kCount> table = {{
        {K::Gain, R, false, 0,
         &Game::globalLevelGain, &Data::GetGlobalUpgradeGainCost, &Data::GetMaxLevelGain,
         &Data::globalUpgradeMaxLevelGain, nullptr,
         L::LastEntry, false, false, S::None, false, "General_Tab", "Gain",
         &Tutorial::isRedWorkerBought, true, true, false,
         "gainUpgradeRoot", "gainUpgradeCostText", "gainUpgradeLevelText", "gainUpgradeMax",
         "OnUpgradeGainButtonPressed"},
        {K::Speed, R, false, 0,
         &Game::globalLevelSpeed, &Data::GetGlobalUpgradeSpeedCost, &Data::GetMaxLevelSpeed,
         &Data::globalUpgradeMaxLevelSpeed, nullptr,
         L::LastEntry, true, false, S::None, false, "General_Tab", "Speed",
         &Tutorial::isRedWorkerBought, true, true, false,
         "speedUpgradeRoot", "speedUpgradeCostText", "speedUpgradeLevelText", "speedUpgradeMax",
         "OnUpgradeSpeedButtonPressed"},

        {K::WorkerNumber, R, true, 1,
         &Game::workerLevelWorkerNumberRed, &Data::GetWorkerUpgradeWorkerNumberCostRed, &Data::GetMaxLevelWorkerNumber,
         &Data::workerUpgradeMaxLevelWorkerNumber, &SegmentManager::areaDoneFlagRed,
         L::ThisBridge, false, true, S::Red, false, "Red", "Worker_Number",
         nullptr, true, true, true,
         "workerUpgradeWorkersRed", "workerUpgradeWorkersCostRed", "workerUpgradeWorkersLevelTextRed",
         "workerUpgradeWorkersMaxRed", "OnUpgradeWorkerWorkerNumberButtonPressedRed"},
        {K::Power, R, true, 1,
         &Game::workerLevelPowerRed, &Data::GetWorkerUpgradePowerCostRed, &Data::GetMaxLevelPower,
         &Data::workerUpgradeMaxLevelPower, &SegmentManager::areaDoneFlagRed,
         L::ThisBridge, false, false, S::None, false, "Red", "Power",
         &Tutorial::isRedWorkerBought, true, true, false,
         "workerUpgradePowerRed", "workerUpgradePowerCostRed", "workerUpgradePowerLevelTextRed",
         "workerUpgradePowerMaxRed", "OnUpgradeWorkerPowerButtonPressedRed"},
        {K::Critical, R, true, 1,
         &Game::workerLevelCriticalRed, &Data::GetWorkerUpgradeCriticalCostRed, &Data::GetMaxLevelCritical,
         &Data::workerUpgradeMaxLevelCritical, &SegmentManager::areaDoneFlagRed,
         L::ThisBridge, false, false, S::None, false, "Red", "Critical",
         &Tutorial::isRedWorkerBought, true, true, false,
         "workerUpgradeCriticalRed", "workerUpgradeCriticalCostRed", "workerUpgradeCriticalLevelTextRed",
         "workerUpgradeCriticalMaxRed", "OnUpgradeWorkerCriticalButtonPressedRed"},

        {K::WorkerNumber, B, true, 2,
         &Game::workerLevelWorkerNumberBlue, &Data::GetWorkerUpgradeWorkerNumberCostBlue, &Data::GetMaxLevelWorkerNumber,
         &Data::workerUpgradeMaxLevelWorkerNumber, &SegmentManager::areaDoneFlagBlue,
         L::LastEntry, false, true, S::Blue, true, "Blue", "Worker_Number",
         &Tutorial::isFirstGirderDone, false, true, false,
         "workerUpgradeWorkersBlue", "workerUpgradeWorkersCostBlue", "workerUpgradeWorkersLevelTextBlue",
         "workerUpgradeWorkersMaxBlue", "OnUpgradeWorkerWorkerNumberButtonPressedBlue"},
        {K::Power, B, true, 2,
         &Game::workerLevelPowerBlue, &Data::GetWorkerUpgradePowerCostBlue, &Data::GetMaxLevelPower,
         &Data::workerUpgradeMaxLevelPower, &SegmentManager::areaDoneFlagBlue,
         L::LastEntry, false, false, S::None, false, "Blue", "Power",
         &Tutorial::isBlueWorkerBought, true, true, false,
         "workerUpgradePowerBlue", "workerUpgradePowerCostBlue", "workerUpgradePowerLevelTextBlue",
         "workerUpgradePowerMaxBlue", "OnUpgradeWorkerPowerButtonPressedBlue"},
        {K::Critical, B, true, 2,
         &Game::workerLevelCriticalBlue, &Data::GetWorkerUpgradeCriticalCostBlue, &Data::GetMaxLevelCritical,
         &Data::workerUpgradeMaxLevelCritical, &SegmentManager::areaDoneFlagBlue,
         L::LastEntry, false, false, S::None, false, "Blue", "Critical",
         &Tutorial::isBlueWorkerBought, true, true, false,
         "workerUpgradeCriticalBlue", "workerUpgradeCriticalCostBlue", "workerUpgradeCriticalLevelTextBlue",
         "workerUpgradeCriticalMaxBlue", "OnUpgradeWorkerCriticalButtonPressedBlue"},

        {K::WorkerNumber, Y, true, 3,
         &Game::workerLevelWorkerNumberYellow, &Data::GetWorkerUpgradeWorkerNumberCostYellow,
         &Data::GetMaxLevelWorkerNumber, &Data::workerUpgradeMaxLevelWorkerNumber, &SegmentManager::areaDoneFlagYellow,
         L::LastEntry, false, true, S::Yellow, true, "Yellow", "Worker_Number",
         &Tutorial::isFirstRowDone, true, false, false,
         "workerUpgradeWorkersYellow", "workerUpgradeWorkersCostYellow", "workerUpgradeWorkersLevelTextYellow",
         "workerUpgradeWorkersMaxYellow", "OnUpgradeWorkerWorkerNumberButtonPressedYellow"},
        {K::Power, Y, true, 3,
         &Game::workerLevelPowerYellow, &Data::GetWorkerUpgradePowerCostYellow, &Data::GetMaxLevelPower,
         &Data::workerUpgradeMaxLevelPower, &SegmentManager::areaDoneFlagYellow,
         L::LastEntry, false, false, S::None, false, "Yellow", "Power",
         &Tutorial::isYellowWorkerBought, true, true, false,
         "workerUpgradePowerYellow", "workerUpgradePowerCostYellow", "workerUpgradePowerLevelTextYellow",
         "workerUpgradePowerMaxYellow", "OnUpgradeWorkerPowerButtonPressedYellow"},
        {K::Critical, Y, true, 3,
         &Game::workerLevelCriticalYellow, &Data::GetWorkerUpgradeCriticalCostYellow, &Data::GetMaxLevelCritical,
         &Data::workerUpgradeMaxLevelCritical, &SegmentManager::areaDoneFlagYellow,
         L::LastEntry, false, false, S::None, false, "Yellow", "Critical",
         &Tutorial::isYellowWorkerBought, true, true, false,
         "workerUpgradeCriticalYellow", "workerUpgradeCriticalCostYellow", "workerUpgradeCriticalLevelTextYellow",
         "workerUpgradeCriticalMaxYellow", "OnUpgradeWorkerCriticalButtonPressedYellow"},
    }};
    // clang-format on
    return table;
}

// Computes the position instead of searching: two site-wide rows, then a block of three per
// colour. Blue Power is 2 + 1 * 3 + (3 - 2) = 6. This relies on RED, BLUE and YELLOW being
// numbered 0, 1 and 2, and on the three team kinds staying consecutive from WorkerNumber.
int UpgradeTable::IndexOf(UpgradeKind kind, WorkerColor color) {
    if (kind == UpgradeKind::Gain) return 0;
    if (kind == UpgradeKind::Speed) return 1;
    return 2 + static_cast<int>(color) * 3 + (static_cast<int>(kind) - static_cast<int>(UpgradeKind::WorkerNumber));
}

std::vector<int> UpgradeTable::RowsOfTab(int tab) {
    std::vector<int> rows;
    for (int i = 0; i < kCount; ++i) {
        if (All()[i].tab == tab) rows.push_back(i);
    }
    return rows;
}

bool UpgradeTable::TutorialAllows(const UpgradeEntry& entry, const BridgeTutorialManager& tutorial) {
    // The null test must come first, since reading through a null member pointer is undefined. Red
    // Worker_Number has no milestone and passes this line.
    if (entry.tutorialNeeds && !(tutorial.*entry.tutorialNeeds)) return false;
    // The two flags let the requested purchase through: blue Worker_Number stays open during
    // timeToBuyBlue but is held back during timeToBuyYellow.
    if (entry.heldBackWhileBuyingBlue && tutorial.timeToBuyBlue) return false;
    if (entry.heldBackWhileBuyingYellow && tutorial.timeToBuyYellow) return false;
    return true;
}

bool UpgradeTable::AcceptsPresses(const UpgradeButtonInputs& in) {
    const bool belowMax = in.level < in.maxLevel;
    // Has to stay the same condition as in RefreshButton, or a button could look open and refuse
    // the press. A balance equal to the cost is enough; level 10 of 10 is refused at any balance,
    // and so is a team upgrade whose area is done.
    const bool open = in.balance >= in.cost && belowMax && !(in.teamUpgrade && in.areaDone);
    return open && (!in.tutorialMode || in.allowed);
}

UpgradeButtonState UpgradeTable::RefreshButton(const UpgradeButtonInputs& in) {
    const bool belowMax = in.level < in.maxLevel;
    const bool affordable = in.balance >= in.cost && belowMax;
    // Being short of money counts only below the maximum, so both this and affordable are false
    // once the level reaches maxLevel.
    const bool isShort = in.balance < in.cost && belowMax;
    const bool areaDone = in.teamUpgrade && in.areaDone;

    UpgradeButtonState state;
    if (!in.tutorialMode) {
        state.acceptsPresses = affordable && !areaDone;
        if (state.acceptsPresses) {
            state.picture = UpgradePicture::CanBuy;
        } else if (isShort || (in.teamUpgrade && !areaDone)) {
            // A team upgrade at its maximum also lands here while its area is unfinished: level 5
            // of 5 gives the cannot-buy picture together with the maximum marker. Gain and Speed
            // at their maximum fall through to Finished.
            state.picture = UpgradePicture::CannotBuy;
        } else {
            state.picture = UpgradePicture::Finished;
        }
    } else {
        const bool open = affordable && !areaDone;
        state.acceptsPresses = open && in.allowed;
        if (state.acceptsPresses) {
            state.picture = UpgradePicture::CanBuy;
        } else if (open) {
            // Only the tutorial stands in the way here: money, level and area would all permit the
            // purchase.
            state.picture = in.finishedWhileHeldBack ? UpgradePicture::Finished : UpgradePicture::CannotBuy;
        } else {
            // Unlike normal mode, a team upgrade at its maximum gets Finished here even with its
            // area unfinished.
            state.picture = isShort ? UpgradePicture::CannotBuy : UpgradePicture::Finished;
        }
    }

    // This and costShown are exact opposites, so either the marker or the cost label shows, never
    // both. A finished area shows the marker even below the maximum, such as at level 3 of 5.
    state.maxShown = !belowMax || areaDone;
    state.costShown = belowMax && !areaDone;
    state.costText = in.cost.GetString();
    state.levelText = std::string(in.levelWord) + " " + std::to_string(in.level);
    return state;
}

}  // namespace bw
