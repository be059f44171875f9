// BridgeCanvasMain: the upgrade panel — refreshing the eleven buttons, switching the four tabs
// and the purchase handlers.

#include <algorithm>
#include <cctype>

#include "construction/bridge_segment_manager.h"
#include "construction/bridge_workers_manager.h"
#include "core/bridge_save_load_manager.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"
#include "world/bridge_tutorial_manager.h"

namespace bw {

namespace {

using Keys = BridgeSaveLoadManager;
using Widgets = CanvasWidgets;
using Kind = UpgradeKind;

// What OnClickUI reports for each tab.
constexpr const char* kTabReportNames[UpgradeTable::kTabCount] = {"General_Tab", "Red_Team_Tab", "Blue_Team_Tab",
                                                                  "Yellow_Team_Tab"};

std::string Lowered(std::string text) {
    // std::tolower is undefined for negative values other than EOF, so the characters are taken as
    // unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

// True only on the two tutorial bridges while the tutorial is unfinished. A true result also means
// that BridgeTutorialManager::instance exists; UpgradeInputs, CheckTutorialTab and
// RunTutorialWorkerStep dereference it on that promise.
bool BridgeCanvasMain::IsTutorialMode() {
    const BridgeGameManager* game = BridgeGameManager::instance;
    const BridgeTutorialManager* tutorial = BridgeTutorialManager::instance;
    if (!game || !tutorial || tutorial->isTutorialDone) {
        return false;
    }
    return game->bridgeName == BridgeGameManager::kFirstBridgeName ||
           game->bridgeName == BridgeGameManager::kSecondTutorialBridgeName;
}

// ---- Refreshing the buttons ----

UpgradeButtonInputs BridgeCanvasMain::UpgradeInputs(int row) const {
    UpgradeButtonInputs in;
    const BridgeGameManager* game = BridgeGameManager::instance;
    const BridgeDataManager* data = BridgeDataManager::instance;
    if (!game || !data) {
        return in;
    }
    // The table entry holds pointers to members, so this one body serves all the rows: cost and
    // maxLevel are called on the data manager, and level is read from the game manager.
    const UpgradeEntry& entry = UpgradeTable::All()[row];
    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    const BridgeTutorialManager* tutorial = BridgeTutorialManager::instance;
    in.balance = game->currency;
    in.cost = (data->*entry.cost)();
    in.level = game->*entry.level;
    // levelIndex is one higher than the index maxLevel takes: levelIndex 3 asks for 2.
    // PressUpgrade makes the same shift, and the two must agree or a button would show another
    // limit than the one enforced.
    in.maxLevel = (data->*entry.maxLevel)(game->levelIndex - 1);
    // An entry may have no area flag, and its null member pointer must not be applied, so it is
    // tested first. Without a flag or a segment manager the area counts as not done.
    in.areaDone = entry.areaDone && segments && segments->*entry.areaDone;
    in.teamUpgrade = entry.teamUpgrade;
    in.tutorialMode = IsTutorialMode();
    // The order matters: outside tutorial mode the right side is not evaluated, and tutorial may
    // be null there.
    in.allowed = !in.tutorialMode || UpgradeTable::TutorialAllows(entry, *tutorial);
    in.finishedWhileHeldBack = entry.finishedWhileHeldBack;
    in.levelWord = localizedLevelString;
    return in;
}

// Works out the whole state first, then copies it to the widgets and keeps it in
// upgradeButtonStates. Without the managers the widgets stay untouched and the last stored state
// is returned. The row is not checked, so it must be a valid table index.
const UpgradeButtonState& BridgeCanvasMain::RefreshUpgradeButton(int row) {
    UpgradeButtonState& state = upgradeButtonStates[row];
    if (!BridgeGameManager::instance || !BridgeDataManager::instance) {
        return state;
    }
    state = UpgradeTable::RefreshButton(UpgradeInputs(row));

    const UpgradeButton& button = upgradeButtons[row];
    // Both arrays are indexed by the numeric value of state.picture, so their order (normal,
    // inactive, max) must follow that enum.
    const std::string* const pictures[] = {&bottomBarUpgradeSprite, &bottomBarUpgradeSpriteInactive,
                                           &bottomBarUpgradeSpriteMax};
    const glm::vec4* const tints[] = {&bottomBarUpgradeColor, &bottomBarUpgradeColorInactive,
                                      &bottomBarUpgradeColorMax};
    const int picture = static_cast<int>(state.picture);
    Widgets::SetInteractable(button.root, state.acceptsPresses);
    Widgets::SetPicture(button.root, *pictures[picture]);
    Widgets::SetPictureColor(button.root, *tints[picture]);
    Widgets::SetShown(button.maxMarker, state.maxShown);
    Widgets::SetShown(button.costText, state.costShown);
    Widgets::SetLabel(button.costText, state.costText);
    Widgets::SetLabel(button.levelText, state.levelText);
    return state;
}

void BridgeCanvasMain::CheckGlobalUpgradeGain() {
    // RED only fills the colour argument; the gain and speed rows belong to the general tab, not
    // to a team.
    RefreshUpgradeButton(UpgradeTable::IndexOf(Kind::Gain, WorkerColor::RED));
}

void BridgeCanvasMain::CheckGlobalUpgradeSpeed() {
    RefreshUpgradeButton(UpgradeTable::IndexOf(Kind::Speed, WorkerColor::RED));
}

void BridgeCanvasMain::CheckWorkerUpgradesRed() {
    RefreshTab(1);
}

void BridgeCanvasMain::CheckWorkerUpgradesBlue() {
    RefreshTab(2);
}

void BridgeCanvasMain::CheckWorkerUpgradesYellow() {
    RefreshTab(3);
}

// Tab 0: Gain then Speed; a team tab: Worker_Number, Power, Critical of its colour.
void BridgeCanvasMain::RefreshTab(int tab) {
    for (int row = 0; row < UpgradeTable::kCount; ++row) {
        if (UpgradeTable::All()[row].tab == tab) {
            RefreshUpgradeButton(row);
        }
    }
}

// Finds the open tab by whether its first object is shown, refreshes that one and stops. With no
// tab open nothing is refreshed and the counter does not move.
void BridgeCanvasMain::RefreshUpgradePanels() {
    for (int tab = 0; tab < UpgradeTable::kTabCount; ++tab) {
        const std::vector<GameObject*>& objects = tabs[tab].tabObjects;
        if (!objects.empty() && Widgets::IsShown(objects.front())) {
            RefreshTab(tab);
            ++upgradePanelRefreshCount;
            return;
        }
    }
}

// ---- Tabs ----

void BridgeCanvasMain::TurnCoorespondingTab(int index) {
    // Hides every tab but the chosen one. An index outside the range would hide them all and show
    // none.
    for (int i = 0; i < UpgradeTable::kTabCount; ++i) {
        Tabs& tab = tabs[i];
        if (i != index) {
            for (GameObject* object : tab.tabObjects) Widgets::SetShown(object, false);
            continue;
        }
        Widgets::SetPictureColor(tabsBackgroundImage, Widgets::PictureColor(tab.tabButton));
        // The tutorial moves on before the refresh, because RefreshTab hands the tutorial manager
        // to TutorialAllows and should do so in its new state. The tab's objects are shown last,
        // with their values already written.
        if (IsTutorialMode()) {
            CheckTutorialTab(tab);
        }
        RefreshTab(i);
        ReportClickUI(kTabReportNames[i]);
        for (GameObject* object : tab.tabObjects) Widgets::SetShown(object, true);
    }
}

// The first press of a team's tab advances the tutorial once (BLUE once the first girder is
// built, YELLOW once the first row is).
void BridgeCanvasMain::CheckTutorialTab(const Tabs& tab) {
    BridgeTutorialManager& tutorial = *BridgeTutorialManager::instance;
    const std::string name = Lowered(tab.tabName);
    struct Step {
        const char* word;
        bool* pressed;
        bool ready;
        const char* key;
    };
    // The ready values are read once, when this table is built. Red has no condition of its own.
    const Step steps[] = {
        {"red", &isRedTabPressed, true, Keys::TUTORIAL_RED_TAB},
        {"blue", &isBlueTabPressed, tutorial.isFirstGirderDone, Keys::TUTORIAL_BLUE_TAB},
        {"yellow", &isYellowTabPressed, tutorial.isFirstRowDone, Keys::TUTORIAL_YELLOW_TAB},
    };
    for (const Step& step : steps) {
        // The word may stand anywhere in the lowered name, so "Red_Team" matches "red". A press
        // that comes before its step is ready is not recorded, so a later press can still advance
        // the tutorial.
        if (name.find(step.word) == std::string::npos || *step.pressed || !step.ready) {
            continue;
        }
        *step.pressed = true;
        tutorial.stateIndex += 1;
        Keys::SaveBool(step.key, true);
        Keys::SaveInt(Keys::TUTORIAL_STATE_INDEX, tutorial.stateIndex);
    }
}

// ---- Purchases ----

bool BridgeCanvasMain::PressUpgrade(int row) {
    // Every check that can refuse the purchase comes before the first change, so a false result
    // means that balance, level and tutorial are as they were.
    BridgeGameManager* game = BridgeGameManager::instance;
    const BridgeDataManager* data = BridgeDataManager::instance;
    if (!game || !data || row < 0 || row >= UpgradeTable::kCount) {
        return false;
    }
    const UpgradeEntry& entry = UpgradeTable::All()[row];
    const BigNumber cost = (data->*entry.cost)();
    // A balance equal to the cost is enough: 50 against a cost of 50 passes and leaves 0.
    if (game->currency < cost) {
        return false;
    }
    const std::vector<int>& maxTable = data->*entry.maxTable;
    // The limit is either the current bridge's maximum or the last number of the whole table. With
    // a table ending in 20, level 19 can still be raised to 20, and the next press is refused. An
    // empty table gives 0, which refuses any level from 0 up.
    const int limit = entry.limit == UpgradeLimit::ThisBridge ? (data->*entry.maxLevel)(game->levelIndex - 1)
                                                              : (maxTable.empty() ? 0 : maxTable.back());
    if (game->*entry.level >= limit) {
        return false;
    }

    // Paid straight from the balance: a purchase does not count toward the level-up progress.
    game->currency = game->currency - cost;
    // The entry decides whether its tutorial step runs before the level rises or after the
    // purchase sound. The two tests are opposites, so the step is run once per purchase either
    // way.
    if (entry.tutorialStepFirst) {
        RunTutorialWorkerStep(entry.tutorialStep);
    }
    game->*entry.level += 1;
    // Kept below the increment so that the speeds are set up with the new level in place.
    if (entry.setupSpeeds) {
        game->SetupSpeeds(1.0f);
    }
    if (entry.addsWorker && BridgeWorkersManager::instance) {
        BridgeWorkersManager::instance->AddNewDigger(entry.color);
    }
    PlayUpgradePurchasedSound();
    if (!entry.tutorialStepFirst) {
        RunTutorialWorkerStep(entry.tutorialStep);
    }
    ReportUpgrade(entry);
    // Comes last because the spent balance can change what the other buttons of the open tab
    // accept, not just the pressed one, and because the tutorial step may have changed what is
    // allowed.
    RefreshUpgradePanels();
    return true;
}

void BridgeCanvasMain::RunTutorialWorkerStep(TutorialWorkerStep step) {
    // Past this test the tutorial manager is known to exist, so it is dereferenced below without
    // another check.
    if (step == TutorialWorkerStep::None || !IsTutorialMode()) {
        return;
    }
    BridgeTutorialManager& tutorial = *BridgeTutorialManager::instance;
    switch (step) {
        case TutorialWorkerStep::Red:
            // The bought flag lets each colour advance the tutorial once: a second red worker
            // leaves stateIndex alone.
            if (tutorial.isRedWorkerBought) return;
            tutorial.isRedWorkerBought = true;
            tutorial.followRedWorker = true;
            tutorial.stateIndex += 1;
            Keys::SaveBool(Keys::TUTORIAL_RED_WORKER, true);
            Keys::SaveBool(Keys::TUTORIAL_CAM_FOLLOW, true);
            Keys::SaveInt(Keys::TUTORIAL_STATE_INDEX, tutorial.stateIndex);
            return;
        case TutorialWorkerStep::Blue:
            if (tutorial.isBlueWorkerBought) return;
            tutorial.isBlueWorkerBought = true;
            tutorial.stateIndex += 1;
            Keys::SaveBool(Keys::TUTORIAL_BLUE_WORKER, true);
            Keys::SaveInt(Keys::TUTORIAL_STATE_INDEX, tutorial.stateIndex);
            return;
        case TutorialWorkerStep::Yellow:
            if (tutorial.isYellowWorkerBought) return;
            tutorial.isYellowWorkerBought = true;
            tutorial.timeToBuyYellow = false;
            // Ends the tutorial: IsTutorialMode is false from here on, so the refresh at the end
            // of PressUpgrade already draws the buttons without tutorial limits. stateIndex is
            // saved as it stands, not advanced as in the other two steps.
            tutorial.isTutorialDone = true;
            Widgets::SetShown(handSprite, false);
            Widgets::SetShown(tapToSpeedText, false);
            Keys::SaveBool(Keys::TUTORIAL_YELLOW_WORKER, true);
            Keys::SaveInt(Keys::TUTORIAL_STATE_INDEX, tutorial.stateIndex);
            Keys::SaveBool(Keys::TUTORIAL_DONE, true);
            return;
        case TutorialWorkerStep::None:
            return;
    }
}

// The button handlers ignore the result of PressUpgrade, so a refused press changes nothing and
// plays no purchase sound.
void BridgeCanvasMain::OnUpgradeGainButtonPressed() {
    PressUpgrade(UpgradeTable::IndexOf(Kind::Gain, WorkerColor::RED));
}

void BridgeCanvasMain::OnUpgradeSpeedButtonPressed() {
    PressUpgrade(UpgradeTable::IndexOf(Kind::Speed, WorkerColor::RED));
}

// The nine team handlers from here on differ only in the kind and colour they look up; costs,
// limits and side effects come from the table row.
void BridgeCanvasMain::OnUpgradeWorkerWorkerNumberButtonPressedRed() {
    PressUpgrade(UpgradeTable::IndexOf(Kind::WorkerNumber, WorkerColor::RED));
}

void BridgeCanvasMain::OnUpgradeWorkerPowerButtonPressedRed() {
    PressUpgrade(UpgradeTable::IndexOf(Kind::Power, WorkerColor::RED));
}

void BridgeCanvasMain::OnUpgradeWorkerCriticalButtonPressedRed() {
    PressUpgrade(UpgradeTable::IndexOf(Kind::Critical, WorkerColor::RED));
}

void BridgeCanvasMain::OnUpgradeWorkerWorkerNumberButtonPressedBlue() {
    PressUpgrade(UpgradeTable::IndexOf(Kind::WorkerNumber, WorkerColor::BLUE));
}

void BridgeCanvasMain::OnUpgradeWorkerPowerButtonPressedBlue() {
    PressUpgrade(UpgradeTable::IndexOf(Kind::Power, WorkerColor::BLUE));
}

void BridgeCanvasMain::OnUpgradeWorkerCriticalButtonPressedBlue() {
    PressUpgrade(UpgradeTable::IndexOf(Kind::Critical, WorkerColor::BLUE));
}

void BridgeCanvasMain::OnUpgradeWorkerWorkerNumberButtonPressedYellow() {
    PressUpgrade(UpgradeTable::IndexOf(Kind::WorkerNumber, WorkerColor::YELLOW));
}

void BridgeCanvasMain::OnUpgradeWorkerPowerButtonPressedYellow() {
    PressUpgrade(UpgradeTable::IndexOf(Kind::Power, WorkerColor::YELLOW));
}

void BridgeCanvasMain::OnUpgradeWorkerCriticalButtonPressedYellow() {
    PressUpgrade(UpgradeTable::IndexOf(Kind::Critical, WorkerColor::YELLOW));
}

}  // namespace bw
