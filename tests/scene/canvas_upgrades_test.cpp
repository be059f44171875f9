// The upgrade panel: the button rule in both modes, the tutorial's holds, the purchase
// handlers, the tabs and which tab a refresh touches.

#include <ostream>

#include <gmock/gmock.h>

#include "tests/scene/game_fixture.h"
#include "ui/upgrade_table.h"

namespace bw::testing {
namespace {

using Keys = BridgeSaveLoadManager;
using Kind = UpgradeKind;
using Picture = UpgradePicture;

// ---- The button rule ----

struct ButtonCase {
    // Becomes the name of the generated test through the lambda at the end of the table, so it
    // must be unique and made of characters GoogleTest accepts in a test name.
    const char* name;
    int balance, cost, level, maxLevel;
    // The order of the members matters, because the table fills them by position. Inputs come
    // first, expected results start at accepts.
    bool areaDone, teamUpgrade, tutorialMode, allowed, finishedWhileHeldBack;
    bool accepts;
    Picture picture;
    bool maxShown, costShown;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside ButtonCase.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const ButtonCase& c, std::ostream* out) {
    *out << c.name;
}

class UpgradeButtonRule : public ::testing::TestWithParam<ButtonCase> {};

// Runs without a scene, as the rule is a pure step from inputs to state. At level 3 of 10 with
// 5000 against a cost of 50, a team upgrade whose area is done is refused, looks finished, and
// shows the maximum marker in place of the cost. With only 10 in hand the marker stays but the
// picture turns to CannotBuy, so a short balance decides the picture there.
TEST_P(UpgradeButtonRule, ShowsWhatTheBalanceLevelAreaAndTutorialAllow) {
    const ButtonCase& c = GetParam();
    UpgradeButtonInputs in;
    in.balance = BigNumber(c.balance);
    in.cost = BigNumber(c.cost);
    in.level = c.level;
    in.maxLevel = c.maxLevel;
    in.areaDone = c.areaDone;
    in.teamUpgrade = c.teamUpgrade;
    in.tutorialMode = c.tutorialMode;
    in.allowed = c.allowed;
    in.finishedWhileHeldBack = c.finishedWhileHeldBack;
    in.levelWord = "Level";

    const UpgradeButtonState state = UpgradeTable::RefreshButton(in);
    EXPECT_EQ(state.acceptsPresses, c.accepts);
    // The same inputs go through a second entry point, which must not drift from the rule that the
    // visible button follows.
    EXPECT_EQ(UpgradeTable::AcceptsPresses(in), c.accepts) << "the scripted player's check agrees with the button";
    EXPECT_EQ(state.picture, c.picture);
    // In the table the marker and the cost exclude each other. A tutorial hold shows the cost even
    // when its picture is Finished, because the upgrade is not at its maximum.
    EXPECT_EQ(state.maxShown, c.maxShown);
    EXPECT_EQ(state.costShown, c.costShown);
    // The cost text is always set, shown or not; the level label is the word and the level.
    EXPECT_EQ(state.costText, BigNumber(c.cost).GetString());
    EXPECT_EQ(state.levelText, "Level " + std::to_string(c.level));
}

constexpr bool T = true;
constexpr bool F = false;

// name, balance, cost, level, max, area done, team, tutorial, allowed, finished-while-held-back,
// accepts, picture, max marker, cost label
INSTANTIATE_TEST_SUITE_P(
    Cases, UpgradeButtonRule,
    ::testing::Values(
        // Normal mode.
        ButtonCase{"GainBalanceEqualToCost", 50, 50, 3, 10, F, F, F, T, F, T, Picture::CanBuy, F, T},
        ButtonCase{"GainShort", 49, 50, 3, 10, F, F, F, T, F, F, Picture::CannotBuy, F, T},
        ButtonCase{"GainAtItsMaximum", 5000, 50, 10, 10, F, F, F, T, F, F, Picture::Finished, T, F},
        ButtonCase{"TeamAffordable", 5000, 50, 3, 10, F, T, F, T, F, T, Picture::CanBuy, F, T},
        ButtonCase{"TeamAtMaximumAreaOpen", 5000, 50, 10, 10, F, T, F, T, F, F, Picture::CannotBuy, T, F},
        ButtonCase{"TeamAtMaximumAreaDone", 5000, 50, 10, 10, T, T, F, T, F, F, Picture::Finished, T, F},
        ButtonCase{"TeamAffordableAreaDone", 5000, 50, 3, 10, T, T, F, T, F, F, Picture::Finished, T, F},
        ButtonCase{"TeamShortAreaDone", 10, 50, 3, 10, T, T, F, T, F, F, Picture::CannotBuy, T, F},
        // Tutorial mode.
        ButtonCase{"TutorialAllowed", 50, 50, 3, 10, F, T, T, T, F, T, Picture::CanBuy, F, T},
        ButtonCase{"TutorialHeldBack", 5000, 50, 3, 10, F, F, T, F, F, F, Picture::CannotBuy, F, T},
        ButtonCase{"TutorialRedWorkersHeldBack", 5000, 50, 3, 10, F, T, T, F, T, F, Picture::Finished, F, T},
        ButtonCase{"TutorialShort", 10, 50, 3, 10, F, T, T, T, F, F, Picture::CannotBuy, F, T},
        ButtonCase{"TutorialShortAndHeldBack", 10, 50, 3, 10, F, T, T, F, T, F, Picture::CannotBuy, F, T},
        ButtonCase{"TutorialAtMaximum", 5000, 50, 10, 10, F, T, T, T, F, F, Picture::Finished, T, F},
        ButtonCase{"TutorialAreaDone", 5000, 50, 3, 10, T, T, T, T, F, F, Picture::Finished, T, F}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

// Which of the eleven rows (Gain, Speed, then Worker_Number, Power, Critical of RED, BLUE,
// YELLOW) the tutorial lets through, as a string of 1 and 0.
std::string AllowedRows(const BridgeTutorialManager& tutorial) {
    std::string rows;
    // Appends one character per entry in table order, so a position in the string is the row
    // index. With two general rows and three per team, index 2 is the RED worker number, 5 the
    // BLUE one and 8 the YELLOW one.
    for (const UpgradeEntry& entry : UpgradeTable::All()) rows += UpgradeTable::TutorialAllows(entry, tutorial) ? '1' : '0';
    return rows;
}

// Shows two layers of the hold. Milestones open rows team by team, and a pending request overrides
// them: after the first RED worker five rows are open, but while the tutorial asks for BLUE only
// index 5 is left, "00000100000". Once BLUE is bought and the request is gone, the first eight
// rows are open.
TEST(UpgradeTutorialHolds, EachTeamOpensWithItsMilestoneAndARequestHoldsBackTheRest) {
    struct Case {
        const char* name;
        // The last two flags are requests and the ones before them are milestones, given in the
        // order in which the loop copies them to the manager.
        bool redBought, blueBought, yellowBought, firstGirder, firstRow, buyBlue, buyYellow;
        const char* allowed;
    };
    const Case cases[] = {
        {"fresh", F, F, F, F, F, F, F, "00100000000"},
        {"first red worker", T, F, F, F, F, F, F, "11111000000"},
        {"asking for blue", T, F, F, T, F, T, F, "00000100000"},
        {"blue bought", T, T, F, T, F, F, F, "11111111000"},
        {"asking for yellow", T, T, F, T, T, F, T, "00000000100"},
        {"every milestone", T, T, T, T, T, F, F, "11111111111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case, so no flag set by an earlier row remains.
        BridgeTutorialManager tutorial;
        tutorial.isRedWorkerBought = c.redBought;
        tutorial.isBlueWorkerBought = c.blueBought;
        tutorial.isYellowWorkerBought = c.yellowBought;
        tutorial.isFirstGirderDone = c.firstGirder;
        tutorial.isFirstRowDone = c.firstRow;
        tutorial.timeToBuyBlue = c.buyBlue;
        tutorial.timeToBuyYellow = c.buyYellow;
        EXPECT_EQ(AllowedRows(tutorial), c.allowed);
    }
}

// ---- The panel on a bridge scene ----

// The fixture's canvas with the four tabs: a button and a content panel each.
nlohmann::json WithTabs(nlohmann::json scene) {
    // The scene is taken by value, so only this copy is edited and the caller decides what to do
    // with the result.
    for (nlohmann::json& object : scene["objects"]) {
        if (object["name"] != "Canvas") continue;
        // The canvas is expected to be the first component of its object. The reference stays
        // usable while children are added below, because adding a key to the object does not move
        // its component list.
        nlohmann::json& canvas = object["components"][0];
        // The names, the button paths and the numbered tabObjects lists share one index: 0 is
        // general, 1 RED, 2 BLUE and 3 YELLOW. The tests pass the same numbers to
        // TurnCoorespondingTab, and the names appear in its log line.
        canvas["tabNames"] = {"General", "Red Team", "Blue Team", "Yellow Team"};
        canvas["tabButtons"] = {"Canvas/Tabs/General", "Canvas/Tabs/Red", "Canvas/Tabs/Blue", "Canvas/Tabs/Yellow"};
        const char* contents[] = {"GeneralContent", "RedContent", "BlueContent", "YellowContent"};
        nlohmann::json children = nlohmann::json::array();
        for (int i = 0; i < 4; ++i) {
            // Writes the keys tabObjects0 to tabObjects3, each a list with one path. The path must
            // match the name given to the child on the next line, or the reference would not
            // resolve.
            canvas["tabObjects" + std::to_string(i)] = {std::string("Canvas/Tabs/") + contents[i]};
            // Only the general content starts active, so exactly one tab is visible when the scene
            // loads.
            children.push_back({{"name", contents[i]}, {"active", i == 0}});
        }
        for (const char* button : {"General", "Red", "Blue", "Yellow"}) children.push_back({{"name", button}});
        // Indexing a key that is absent creates a null value, which push_back turns into an array,
        // so this works whether or not the canvas had children before.
        object["children"].push_back({{"name", "Tabs"}, {"children", children}});
        canvas["handSprite"] = "Canvas/Hand";
        object["children"].push_back({{"name", "Hand"}});
    }
    return scene;
}

class UpgradePanel : public GameSceneTest {
protected:
    void Start(int bridge) {
        // The tabs must be in the template before LoadBridge builds the scene from it. Saved
        // values that the canvas reads at creation have to be written before Start for the same
        // reason.
        sceneTemplate = WithTabs(sceneTemplate);
        LoadBridge(bridge);
        Frame();
    }
    static int Row(Kind kind, WorkerColor color) { return UpgradeTable::IndexOf(kind, color); }
    // Returns a reference to the canvas's stored state, which changes with the next refresh. A
    // test that compares before and after has to take a copy.
    const UpgradeButtonState& State(Kind kind, WorkerColor color) {
        return canvas().upgradeButtonStates[Row(kind, color)];
    }
    bool Content(int tab) { return canvas().tabs[tab].tabObjects[0]->activeSelf(); }
};

TEST_F(UpgradePanel, ABalanceEqualToTheCostBuysOnceAndTheRefreshedButtonShowsIt) {
    Start(3);
    const BigNumber cost = data().GetGlobalUpgradeGainCost();
    // Remembered so that the purchase can be shown to leave progress towards the next level alone,
    // as that counter follows income.
    const BigNumber counted = game().levelUpCounter;
    game().currency = cost;
    // The balance was written directly, so the stored state is stale until the panel is refreshed.
    canvas().RefreshUpgradePanels();
    ASSERT_TRUE(State(Kind::Gain, WorkerColor::RED).acceptsPresses);

    canvas().OnUpgradeGainButtonPressed();
    EXPECT_EQ(game().globalLevelGain, 2);
    EXPECT_EQ(game().currency, BigNumber());
    EXPECT_EQ(game().levelUpCounter, counted) << "a purchase is no income";
    EXPECT_TRUE(Log::RecentContains("Upgrades:Harbour Bridge:General_Tab:Gain"));
    // The panel was refreshed after paying: now short.
    EXPECT_EQ(State(Kind::Gain, WorkerColor::RED).picture, Picture::CannotBuy);
    EXPECT_EQ(State(Kind::Gain, WorkerColor::RED).levelText, "Level 2");

    // The handler is called directly, past the disabled button, which shows that it checks the
    // balance itself.
    canvas().OnUpgradeGainButtonPressed();
    EXPECT_EQ(game().globalLevelGain, 2) << "a short balance buys nothing";
}

TEST_F(UpgradePanel, EveryHandlerStopsAtItsOwnLimit) {
    Start(1);
    // The RED team's handlers stop at this bridge's entry, every other one at the last entry.
    for (int row = 0; row < UpgradeTable::kCount; ++row) {
        const UpgradeEntry& entry = UpgradeTable::All()[row];
        SCOPED_TRACE(entry.handlerName);
        // The entry holds pointers to members, so one loop can reach each upgrade's level and
        // limit table without naming the fields.
        const std::vector<int>& table = data().*entry.maxTable;
        // This is bridge 1, so its own entry is the front of the table. RED team rows stop there,
        // while the general, BLUE and YELLOW rows run on to the last entry.
        const int limit = entry.teamUpgrade && entry.color == WorkerColor::RED ? table.front() : table.back();
        // If the first and last entries were equal, the two kinds of limit could not be told apart
        // and the test would prove nothing.
        ASSERT_LT(table.front(), table.back());
        // The balance is topped up for each row, so only the level limit can refuse a press.
        game().currency = BigNumber("1g");
        game().*entry.level = limit - 1;
        // One step below the limit the press succeeds, and the next one is refused: with a limit
        // of 10, the level goes from 9 to 10 and stays. These presses also succeed while the
        // tutorial is still running, since the holds live in the button state and PressUpgrade
        // does not consult them.
        EXPECT_TRUE(canvas().PressUpgrade(row));
        EXPECT_EQ(game().*entry.level, limit);
        EXPECT_FALSE(canvas().PressUpgrade(row));
        EXPECT_EQ(game().*entry.level, limit);
    }
}

TEST_F(UpgradePanel, PurchasesHaveTheirSideEffects) {
    Start(3);
    game().currency = BigNumber("1g");
    workers().SetupSpeeds(1.8f);  // as during a tap speed-up
    // Fatal, because the factor falling back to 1 below means something only if it was raised
    // first.
    ASSERT_FLOAT_EQ(workers().TeamSpeedFactor(WorkerColor::RED), 1.8f);

    canvas().OnUpgradeSpeedButtonPressed();
    EXPECT_EQ(game().globalLevelSpeed, 2);
    EXPECT_FLOAT_EQ(workers().TeamSpeedFactor(WorkerColor::RED), 1.0f) << "every speed recomputed at once";

    canvas().OnUpgradeWorkerWorkerNumberButtonPressedBlue();
    EXPECT_EQ(game().workerLevelWorkerNumberBlue, 1);
    // Buying a worker must put one on the bridge at once, not merely raise the stored level.
    EXPECT_EQ(workers().WorkerCount(WorkerColor::BLUE), 1);
    EXPECT_TRUE(Log::RecentContains("Upgrades:Harbour Bridge:Blue:Worker_Number"));

    canvas().OnUpgradeWorkerCriticalButtonPressedYellow();
    EXPECT_EQ(game().workerLevelCriticalYellow, 2);
    EXPECT_TRUE(Log::RecentContains("Upgrades:Harbour Bridge:Yellow:Critical"));
}

TEST_F(UpgradePanel, TheTutorialHoldsBackEveryButtonButRedWorkersUntilTheFirstIsBought) {
    Start(1);
    ASSERT_TRUE(BridgeCanvasMain::IsTutorialMode());
    // More than enough money, so a refusal in this test comes from the tutorial and not from the
    // cost.
    game().currency = BigNumber("1g");
    // A refresh covers only the visible tab, so the test turns to a tab before it reads the states
    // of that tab's rows.
    canvas().TurnCoorespondingTab(0);
    EXPECT_FALSE(State(Kind::Gain, WorkerColor::RED).acceptsPresses);
    EXPECT_EQ(State(Kind::Gain, WorkerColor::RED).picture, Picture::CannotBuy);
    canvas().TurnCoorespondingTab(1);
    EXPECT_TRUE(State(Kind::WorkerNumber, WorkerColor::RED).acceptsPresses);
    EXPECT_FALSE(State(Kind::Power, WorkerColor::RED).acceptsPresses);

    canvas().OnUpgradeWorkerWorkerNumberButtonPressedRed();
    EXPECT_TRUE(tutorial().isRedWorkerBought);
    EXPECT_TRUE(tutorial().followRedWorker);
    // The follow flag is also written to the save, so it is there when the game is loaded again.
    EXPECT_TRUE(Keys::LoadBool(Keys::TUTORIAL_CAM_FOLLOW, false));
    EXPECT_TRUE(State(Kind::Power, WorkerColor::RED).acceptsPresses) << "the panel was refreshed";

    // While the tutorial asks for a BLUE worker only that button takes presses.
    tutorial().isFirstGirderDone = true;
    tutorial().timeToBuyBlue = true;
    canvas().TurnCoorespondingTab(1);
    // Both rows are held back, but the worker row is drawn as finished and the power row as not
    // buyable. That is the finishedWhileHeldBack input of the rule at work.
    EXPECT_EQ(State(Kind::WorkerNumber, WorkerColor::RED).picture, Picture::Finished);
    EXPECT_EQ(State(Kind::Power, WorkerColor::RED).picture, Picture::CannotBuy);
    canvas().TurnCoorespondingTab(2);
    EXPECT_TRUE(State(Kind::WorkerNumber, WorkerColor::BLUE).acceptsPresses);
    EXPECT_FALSE(State(Kind::Power, WorkerColor::BLUE).acceptsPresses);
}

TEST_F(UpgradePanel, TheFirstYellowWorkerEndsTheTutorialForEveryBridge) {
    Start(1);
    game().currency = BigNumber("1g");
    // Sets the request directly and skips the steps that lead up to it. The handler has to clear
    // it again along with ending the tutorial.
    tutorial().timeToBuyYellow = true;
    const int step = tutorial().stateIndex;

    canvas().OnUpgradeWorkerWorkerNumberButtonPressedYellow();
    EXPECT_TRUE(tutorial().isYellowWorkerBought);
    EXPECT_TRUE(tutorial().isTutorialDone);
    EXPECT_FALSE(tutorial().timeToBuyYellow);
    // The end is marked by its own flag, so the step counter must not move with this purchase.
    EXPECT_EQ(tutorial().stateIndex, step);
    EXPECT_FALSE(Find("Canvas/Hand")->activeSelf());
    // Saved under the plain key and not through BridgeKey as a bridge's progress is, which is what
    // makes it count on the other bridges too.
    EXPECT_TRUE(Keys::LoadBool(Keys::TUTORIAL_DONE, false));
    EXPECT_FALSE(BridgeCanvasMain::IsTutorialMode());
}

TEST_F(UpgradePanel, ATabShowsItsContentHidesTheOthersAndReportsItself) {
    Start(3);
    canvas().TurnCoorespondingTab(2);
    EXPECT_FALSE(Content(0));
    EXPECT_FALSE(Content(1));
    EXPECT_TRUE(Content(2));
    EXPECT_FALSE(Content(3));
    // The reported name is the tab's name with underscores for spaces, followed by "_Tab": "Blue
    // Team" becomes "Blue_Team_Tab".
    EXPECT_TRUE(Log::RecentContains("OnClickUI:Harbour Bridge:Blue_Team_Tab"));
}

TEST_F(UpgradePanel, TheFirstPressOfEachTeamTabAdvancesTheTutorialOnceWhenItsTeamIsOpen) {
    Start(1);
    canvas().TurnCoorespondingTab(1);
    EXPECT_EQ(tutorial().stateIndex, 1);
    EXPECT_TRUE(canvas().isRedTabPressed);
    EXPECT_TRUE(Keys::LoadBool(Keys::TUTORIAL_RED_TAB, false));
    // The step is saved together with the flag. If only one of them were kept, a reload could
    // count the tab twice or lose the step.
    EXPECT_EQ(Keys::LoadInt(Keys::TUTORIAL_STATE_INDEX, 0), 1);
    canvas().TurnCoorespondingTab(1);
    EXPECT_EQ(tutorial().stateIndex, 1) << "only the first press counts";

    canvas().TurnCoorespondingTab(2);
    // A press made too early is not used up. The flag stays unset, so the same tab still advances
    // the step from 1 to 2 once the first girder is done.
    EXPECT_EQ(tutorial().stateIndex, 1) << "BLUE waits for the first girder";
    tutorial().isFirstGirderDone = true;
    canvas().TurnCoorespondingTab(2);
    EXPECT_EQ(tutorial().stateIndex, 2);
    EXPECT_TRUE(Keys::LoadBool(Keys::TUTORIAL_BLUE_TAB, false));

    canvas().TurnCoorespondingTab(3);
    EXPECT_FALSE(canvas().isYellowTabPressed) << "YELLOW waits for the first row";
}

TEST_F(UpgradePanel, TheSavedTabFlagsAreReadAtCreation) {
    // Written before Start, because the canvas copies the saved flags when it is created.
    Keys::SaveBool(Keys::TUTORIAL_RED_TAB, true);
    Start(1);
    EXPECT_TRUE(canvas().isRedTabPressed);
    canvas().TurnCoorespondingTab(1);
    // The tab counts as pressed already, so the step stays at 0, where a fresh save would move it
    // to 1.
    EXPECT_EQ(tutorial().stateIndex, 0);
}

TEST_F(UpgradePanel, ARefreshTouchesOnlyTheVisibleTab) {
    Start(3);
    canvas().TurnCoorespondingTab(1);
    game().currency = BigNumber();
    canvas().TurnCoorespondingTab(0);  // the general tab, refreshed with no money
    canvas().TurnCoorespondingTab(1);  // the red tab, refreshed with no money
    // A copy, as auto drops the reference that State returns. With a reference, the comparison
    // below would test the state against itself and could not fail.
    const auto general = State(Kind::Gain, WorkerColor::RED);
    ASSERT_FALSE(general.acceptsPresses);

    // Now both tabs would change if they were refreshed, so an unchanged general row shows that it
    // was skipped.
    game().currency = BigNumber("1g");
    const int refreshes = canvas().upgradePanelRefreshCount;
    canvas().RefreshUpgradePanels();
    EXPECT_TRUE(State(Kind::Power, WorkerColor::RED).acceptsPresses);
    EXPECT_EQ(State(Kind::Gain, WorkerColor::RED), general) << "the hidden general tab is left as it was";
    // The counter rises once per refresh of the panel, not once per row.
    EXPECT_EQ(canvas().upgradePanelRefreshCount, refreshes + 1);

    // With the whole panel hidden nothing is refreshed.
    canvas().tabs[1].tabObjects[0]->Parent()->SetActive(false);
    // The parent was hidden, so the RED content's own active flag is still set. The refresh
    // therefore has to look at visibility through the parents and not at that flag alone.
    canvas().RefreshUpgradePanels();
    EXPECT_EQ(canvas().upgradePanelRefreshCount, refreshes + 1);
}

}  // namespace
}  // namespace bw::testing
