#include "game/bridge_player_actions.h"

#include <vector>

#include "construction/bridge_segment_manager.h"
#include "construction/bridge_workers_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/random.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "ui/bridge_canvas_main.h"
#include "world/bridge_tutorial_manager.h"

namespace bw {

namespace {

using Upgrade = BridgePlayerActions::Upgrade;

// What is left of the sandwich of the lunch break on screen.
float sandwichLeft = 1.0f;
bool breakWasShown = false;

bool IsTeamUpgrade(Upgrade upgrade) {
    return upgrade != Upgrade::Gain && upgrade != Upgrade::Speed;
}

int LastEntry(const std::vector<int>& table) {
    return table.empty() ? 0 : table.back();
}

bool AreaDone(WorkerColor color) {
    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    if (!segments) return false;
    switch (color) {
        case WorkerColor::RED: return segments->areaDoneFlagRed;
        case WorkerColor::BLUE: return segments->areaDoneFlagBlue;
        case WorkerColor::YELLOW: return segments->areaDoneFlagYellow;
    }
    return false;
}

bool IsTutorialMode() {
    const BridgeGameManager* game = BridgeGameManager::instance;
    const BridgeTutorialManager* tutorial = BridgeTutorialManager::instance;
    if (!game || !tutorial || tutorial->isTutorialDone) return false;
    return game->bridgeName == "Park Bridge" || game->bridgeName == "M_Bridge";
}

GameObject* BreakTimePanel() {
    const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    return canvas ? canvas->breakTimePanel : nullptr;
}

}  // namespace

const std::array<BridgePlayerActions::Choice, 11>& BridgePlayerActions::AllUpgrades() {
    static const std::array<Choice, 11> all = {{
        {Upgrade::Gain, WorkerColor::RED},
        {Upgrade::Speed, WorkerColor::RED},
        {Upgrade::WorkerNumber, WorkerColor::RED},
        {Upgrade::Power, WorkerColor::RED},
        {Upgrade::Critical, WorkerColor::RED},
        {Upgrade::WorkerNumber, WorkerColor::BLUE},
        {Upgrade::Power, WorkerColor::BLUE},
        {Upgrade::Critical, WorkerColor::BLUE},
        {Upgrade::WorkerNumber, WorkerColor::YELLOW},
        {Upgrade::Power, WorkerColor::YELLOW},
        {Upgrade::Critical, WorkerColor::YELLOW},
    }};
    return all;
}

const char* BridgePlayerActions::UpgradeName(Upgrade upgrade) {
    static constexpr const char* names[] = {"Gain", "Speed", "Worker_Number", "Power", "Critical"};
    return names[static_cast<int>(upgrade)];
}

BigNumber BridgePlayerActions::Cost(Upgrade upgrade, WorkerColor color) {
    const BridgeDataManager* data = BridgeDataManager::instance;
    if (!data) return BigNumber();
    switch (upgrade) {
        case Upgrade::Gain: return data->GetGlobalUpgradeGainCost();
        case Upgrade::Speed: return data->GetGlobalUpgradeSpeedCost();
        case Upgrade::WorkerNumber: return data->GetWorkerUpgradeWorkerNumberCost(color);
        case Upgrade::Power: return data->GetWorkerUpgradePowerCost(color);
        case Upgrade::Critical: return data->GetWorkerUpgradeCriticalCost(color);
    }
    return BigNumber();
}

int& BridgePlayerActions::LevelField(Upgrade upgrade, WorkerColor color) {
    BridgeGameManager& game = *BridgeGameManager::instance;
    const int team = static_cast<int>(color);
    int* const workerNumber[] = {&game.workerLevelWorkerNumberRed, &game.workerLevelWorkerNumberBlue,
                                 &game.workerLevelWorkerNumberYellow};
    int* const power[] = {&game.workerLevelPowerRed, &game.workerLevelPowerBlue, &game.workerLevelPowerYellow};
    int* const critical[] = {&game.workerLevelCriticalRed, &game.workerLevelCriticalBlue,
                             &game.workerLevelCriticalYellow};
    switch (upgrade) {
        case Upgrade::Gain: return game.globalLevelGain;
        case Upgrade::Speed: return game.globalLevelSpeed;
        case Upgrade::WorkerNumber: return *workerNumber[team];
        case Upgrade::Power: return *power[team];
        case Upgrade::Critical: return *critical[team];
    }
    return game.globalLevelGain;
}

int BridgePlayerActions::Level(Upgrade upgrade, WorkerColor color) {
    return BridgeGameManager::instance ? LevelField(upgrade, color) : 0;
}

int BridgePlayerActions::MaxLevel(Upgrade upgrade, WorkerColor color) {
    (void)color;
    const BridgeDataManager* data = BridgeDataManager::instance;
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (!data || !game) return 0;
    const int bridge = game->levelIndex - 1;
    switch (upgrade) {
        case Upgrade::Gain: return data->GetMaxLevelGain(bridge);
        case Upgrade::Speed: return data->GetMaxLevelSpeed(bridge);
        case Upgrade::WorkerNumber: return data->GetMaxLevelWorkerNumber(bridge);
        case Upgrade::Power: return data->GetMaxLevelPower(bridge);
        case Upgrade::Critical: return data->GetMaxLevelCritical(bridge);
    }
    return 0;
}

// The handlers' own guard: the RED team's bound is this bridge's entry, every other one the
// table's last entry.
int BridgePlayerActions::HandlerLimit(Upgrade upgrade, WorkerColor color) {
    const BridgeDataManager* data = BridgeDataManager::instance;
    if (!data) return 0;
    if (IsTeamUpgrade(upgrade) && color == WorkerColor::RED) return MaxLevel(upgrade, color);
    switch (upgrade) {
        case Upgrade::Gain: return LastEntry(data->globalUpgradeMaxLevelGain);
        case Upgrade::Speed: return LastEntry(data->globalUpgradeMaxLevelSpeed);
        case Upgrade::WorkerNumber: return LastEntry(data->workerUpgradeMaxLevelWorkerNumber);
        case Upgrade::Power: return LastEntry(data->workerUpgradeMaxLevelPower);
        case Upgrade::Critical: return LastEntry(data->workerUpgradeMaxLevelCritical);
    }
    return 0;
}

bool BridgePlayerActions::CanBuy(Upgrade upgrade, WorkerColor color) {
    const BridgeGameManager* game = BridgeGameManager::instance;
    if (!game || !BridgeDataManager::instance) return false;
    if (IsTeamUpgrade(upgrade) && AreaDone(color)) return false;
    return game->currency >= Cost(upgrade, color) && Level(upgrade, color) < MaxLevel(upgrade, color);
}

bool BridgePlayerActions::Buy(Upgrade upgrade, WorkerColor color) {
    BridgeGameManager* game = BridgeGameManager::instance;
    if (!game || !BridgeDataManager::instance) return false;
    const BigNumber cost = Cost(upgrade, color);
    if (game->currency < cost) return false;
    if (Level(upgrade, color) >= HandlerLimit(upgrade, color)) return false;

    // Paid straight from the balance: a purchase does not count toward the level-up progress.
    game->currency = game->currency - cost;
    const bool workerNumber = upgrade == Upgrade::WorkerNumber;
    // The tutorial's BLUE and YELLOW steps come before the level change, RED's after it.
    if (workerNumber && color != WorkerColor::RED) TutorialWorkerStep(color);
    LevelField(upgrade, color) += 1;
    if (upgrade == Upgrade::Speed) game->SetupSpeeds(1.0f);
    if (workerNumber) {
        if (BridgeWorkersManager::instance) BridgeWorkersManager::instance->AddNewDigger(color);
        if (color == WorkerColor::RED) TutorialWorkerStep(color);
    }
    const char* tab = IsTeamUpgrade(upgrade) ? (color == WorkerColor::RED    ? "Red"
                                                : color == WorkerColor::BLUE ? "Blue"
                                                                             : "Yellow")
                                             : "General_Tab";
    Log::Infof("Upgrades:{}:{}:{}", game->bridgeName, tab, UpgradeName(upgrade));
    if (BridgeCanvasMain::instance) BridgeCanvasMain::instance->RefreshUpgradePanels();
    return true;
}

void BridgePlayerActions::TutorialWorkerStep(WorkerColor color) {
    if (!IsTutorialMode()) return;
    BridgeTutorialManager& tutorial = *BridgeTutorialManager::instance;
    using Keys = BridgeSaveLoadManager;
    switch (color) {
        case WorkerColor::RED:
            if (tutorial.isRedWorkerBought) return;
            tutorial.isRedWorkerBought = true;
            tutorial.followRedWorker = true;
            tutorial.stateIndex += 1;
            Keys::SaveBool(Keys::TUTORIAL_RED_WORKER, true);
            Keys::SaveBool(Keys::TUTORIAL_CAM_FOLLOW, true);
            Keys::SaveInt(Keys::TUTORIAL_STATE_INDEX, tutorial.stateIndex);
            return;
        case WorkerColor::BLUE:
            if (tutorial.isBlueWorkerBought) return;
            tutorial.isBlueWorkerBought = true;
            tutorial.stateIndex += 1;
            Keys::SaveBool(Keys::TUTORIAL_BLUE_WORKER, true);
            Keys::SaveInt(Keys::TUTORIAL_STATE_INDEX, tutorial.stateIndex);
            return;
        case WorkerColor::YELLOW:
            if (tutorial.isYellowWorkerBought) return;
            tutorial.isYellowWorkerBought = true;
            tutorial.isTutorialDone = true;
            Keys::SaveBool(Keys::TUTORIAL_YELLOW_WORKER, true);
            Keys::SaveInt(Keys::TUTORIAL_STATE_INDEX, tutorial.stateIndex);
            Keys::SaveBool(Keys::TUTORIAL_DONE, true);
            return;
    }
}

float BridgePlayerActions::SandwichLeft() {
    const GameObject* panel = BreakTimePanel();
    const bool shown = panel && panel->activeInHierarchy();
    if (shown && !breakWasShown) sandwichLeft = 1.0f;
    breakWasShown = shown;
    return sandwichLeft;
}

bool BridgePlayerActions::TapLunchBreak() {
    GameObject* panel = BreakTimePanel();
    BridgeGameManager* game = BridgeGameManager::instance;
    const BridgeDataManager* data = BridgeDataManager::instance;
    SandwichLeft();  // notices a break that has just started: it begins with a whole sandwich
    if (!panel || !panel->activeInHierarchy() || !game || !data) return false;

    const BigNumber perSegment = data->GetMoneyPerSegmentReward();
    const BigNumber amount = perSegment * 2.0f;
    game->AddCurrency(amount);
    Log::Infof("LUNCH: {} * 2f -> {}", perSegment.GetString(), amount.GetString());
    sandwichLeft -= Random::Range(0.08f, 0.2f);
    if (sandwichLeft <= 0.0f) {
        sandwichLeft = 0.0f;
        panel->SetActive(false);
        breakWasShown = false;
        if (BridgeWorkersManager::instance) BridgeWorkersManager::instance->OnSomeSegmentDone();
    }
    return true;
}

}  // namespace bw
