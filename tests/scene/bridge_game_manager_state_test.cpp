// The game manager's state: defaults of a fresh store, the round trip through the store, time
// away and the offline reward, the order of the tick, pause / quit / restart and bridge changes.

#include <chrono>

#include <gmock/gmock.h>

#include "tests/scene/game_fixture.h"

namespace bw::testing {
namespace {

using Keys = BridgeSaveLoadManager;
using Clock = std::chrono::system_clock;

// Adds nothing to the scene fixture: each test loads its bridge itself, because some must first
// write to the store or edit the scene template.
class GameManagerState : public GameSceneTest {};

TEST_F(GameManagerState, AFreshStoreStartsWithTheDefaults) {
    LoadBridge(1);
    Frames(30);  // past the 0.2 s of the free-worker check

    EXPECT_EQ(game().currency, BigNumber(500));
    EXPECT_EQ(game().diamonds, 0);
    EXPECT_EQ(game().playerLevel, 1);
    EXPECT_EQ(game().globalLevelGain, 1);
    EXPECT_EQ(game().workerLevelPowerYellow, 1);
    EXPECT_EQ(game().workerLevelWorkerNumberRed, 0);
    EXPECT_TRUE(game().musicActive);
    EXPECT_EQ(game().levelIndex, 1);
    // These are minutes: the team timer tests below use 600 s for red and 1,200 s for blue.
    EXPECT_THAT(game().currentTeamTimers, ::testing::ElementsAre(10.0f, 20.0f, 30.0f));
    // A fresh store has no saved moment, so there is no time away to pay for.
    EXPECT_FALSE(Find("Canvas/OfflinePanel")->activeSelf());
    EXPECT_EQ(workers().WorkerCount(WorkerColor::RED), 0);
}

TEST_F(GameManagerState, EveryLaterBridgeGivesOneFreeRedWorkerOnce) {
    LoadBridge(2);
    Frame();
    EXPECT_EQ(workers().WorkerCount(WorkerColor::RED), 0);  // 0.2 s after the first frame
    // Fifteen more frames carry the clock past the 0.2 s check, which gives the worker and saves
    // the first-time flag as false.
    Frames(15);
    EXPECT_EQ(game().workerLevelWorkerNumberRed, 1);
    EXPECT_EQ(workers().WorkerCount(WorkerColor::RED), 1);
    EXPECT_FALSE(Keys::LoadBool(Keys::BridgeKey(Keys::FIRST_TIME_THIS_LEVEL, "M_Bridge"), true));

    // On the second visit the saved flag is false, so the count stays at 1 even after the check
    // has had time to run again.
    SceneManager::LoadScene(2);
    Frames(30);
    EXPECT_EQ(game().workerLevelWorkerNumberRed, 1);
}

TEST_F(GameManagerState, TheStateSurvivesASceneChangeAndLevelsStayWithTheirBridge) {
    LoadBridge(1);
    Frame();
    // The values are of two kinds: balance, diamonds, player level, progress, boost timers and the
    // no-ads flag belong to the player, while the gain, worker levels and team speed belong to the
    // bridge.
    game().currency = BigNumber("12.5M");
    game().diamonds = 33;
    game().playerLevel = 7;
    game().levelUpCounterFloat = 0.75f;
    game().globalLevelGain = 4;
    game().workerLevelCriticalBlue = 3;
    game().yellowTeamSpeedMod = 0.2f;
    game().workerPowerQuadrupleTimer = 42.0f;
    game().noAds = true;

    SceneManager::LoadScene(3);  // the disable save writes bridge 1's levels
    // The scene is changed without running a game frame, so the boost timer is compared before any
    // tick can count it down from 42.
    SceneManager::ProcessPendingLoad();
    EXPECT_EQ(game().bridgeName, "Harbour Bridge");
    EXPECT_EQ(game().currency, BigNumber("12.5M"));
    EXPECT_EQ(game().diamonds, 33);
    EXPECT_EQ(game().playerLevel, 7);
    EXPECT_FLOAT_EQ(game().levelUpCounterFloat, 0.75f);
    EXPECT_FLOAT_EQ(game().workerPowerQuadrupleTimer, 42.0f);
    EXPECT_TRUE(game().noAds);
    // Bridge 3 has no saved levels yet, so these three start from their defaults and not from the
    // values of bridge 1.
    EXPECT_EQ(game().globalLevelGain, 1);
    EXPECT_EQ(game().workerLevelCriticalBlue, 1);
    EXPECT_FLOAT_EQ(game().yellowTeamSpeedMod, 0.0f);

    SceneManager::LoadScene(1);
    SceneManager::ProcessPendingLoad();
    EXPECT_EQ(game().globalLevelGain, 4);
    EXPECT_EQ(game().workerLevelCriticalBlue, 3);
    EXPECT_FLOAT_EQ(game().yellowTeamSpeedMod, 0.2f);
    // The saved index still names bridge 3 although bridge 1 is loaded, so loading a bridge does
    // not by itself rewrite this key.
    EXPECT_EQ(Keys::LoadInt(Keys::CURRENT_LEVEL_INDEX, 0), 3);
}

// The periodic flush, with nothing else asked for, carries the balance and levels with it:
// what a crash keeps is never the segments of a session without the money and upgrades.
TEST_F(GameManagerState, EveryFlushOfTheStoreCarriesTheWholeState) {
    LoadBridge(1);
    Frame();
    // Puts the starting state in the store, which is where the 500 expected below comes from. The
    // fields set after it exist only in memory.
    store.Flush();
    game().currency = BigNumber("12.5M");
    game().playerLevel = 3;
    game().workerLevelWorkerNumberRed = 2;
    game().workerSpeedDoubleTimer = 30.0f;
    EXPECT_EQ(Keys::LoadBigNumber(Keys::CURRENCY), BigNumber(500)) << "not written before the flush";

    // Advancing the store by its whole interval sets off the periodic flush. Nobody calls
    // SaveState here, so the manager must add its state as part of the flush.
    store.Tick(store.autoFlushSeconds);
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(Keys::LoadBigNumber(Keys::CURRENCY), BigNumber("12.5M"));
    EXPECT_EQ(Keys::LoadInt(Keys::PLAYER_LEVEL, 1), 3);
    EXPECT_EQ(Keys::LoadInt(Keys::BridgeKey(Keys::WORKER_LEVEL_WORKERNUMBER_RED, "Park Bridge"), 0), 2);
    EXPECT_FLOAT_EQ(Keys::LoadFloat(Keys::REMAINING_IAP_DOUBLE_SPEED_TIME, 0.0f), 30.0f);
    EXPECT_TRUE(Keys::LoadDateTime(Keys::TIMESTAMP).has_value());

    // A manager of another scene that is not the instance writes nothing.
    game().stateLoaded = false;
    game().currency = BigNumber(7);
    store.Flush();
    EXPECT_EQ(Keys::LoadBigNumber(Keys::CURRENCY), BigNumber("12.5M"));
}

TEST_F(GameManagerState, SavingBeforeTheStateIsLoadedWritesNothing) {
    LoadBridge(1);
    store.DeleteAll();
    // Cleared after the load, this puts the manager back in the state before loading. A save at
    // that point would fill the emptied store with values that were not read from it.
    game().stateLoaded = false;
    game().SaveState();
    EXPECT_EQ(store.KeyCount(), 0u);
}

// One absence: its real length, whether the popup opens, the seconds paid for and the factor of
// the finance manager.
struct AwayCase {
    const char* name;
    double secondsAway;
    bool financeManager;
    bool popup;
    int paidSeconds;
    float factor;
};

class TimeAway : public GameSceneTest, public ::testing::WithParamInterface<AwayCase> {};

TEST_P(TimeAway, PaysMoneyPerSegmentForEachSecondUpToTheCap) {
    const AwayCase& c = GetParam();
    LoadBridge(1);
    Frame();
    game().financeManagerActive = c.financeManager;
    // The same moment is stored and used as the base of the present time below, so the difference
    // is exact however slowly the test runs.
    const Clock::time_point saved = Clock::now();
    Keys::SaveDateTime(Keys::TIMESTAMP, saved);

    game().ComputeTimeAway(saved + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(c.secondsAway)));
    // ComputeTimeAway only notes the time away. The popup opens and its amount is set in the tick
    // that follows.
    Frame();

    EXPECT_EQ(Find("Canvas/OfflinePanel")->activeSelf(), c.popup);
    // For 300 s with the finance manager this is 1,000 x 300 x 1.5 = 450,000.
    const BigNumber expected = c.popup ? BigNumber(1000) * static_cast<float>(c.paidSeconds) * c.factor : BigNumber();
    EXPECT_EQ(canvas().unpausedScreenAmount, expected) << canvas().unpausedScreenAmount.GetStringFull();
}

// The limits seen from both sides: 299 s pays nothing and 300 s pays for all 300, not just the
// part above the limit. Ten hours, 36,000 s, are paid as 21,600 s, and a clock set back counts as
// no absence.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeAway,
    ::testing::Values(AwayCase{"Away299Seconds", 299.0, false, false, 0, 1.0f},
                      AwayCase{"Away300Seconds", 300.0, false, true, 300, 1.0f},
                      AwayCase{"Away300SecondsWithFinanceManager", 300.0, true, true, 300, 1.5f},
                      AwayCase{"Away10HoursIsCappedAt6", 36000.0, false, true, 21600, 1.0f},
                      AwayCase{"ClockSetBack", -5000.0, false, false, 0, 1.0f}),
    [](const ::testing::TestParamInfo<AwayCase>& info) { return info.param.name; });

TEST_F(GameManagerState, TheResumeReportMeasuresFromTheLastSave) {
    LoadBridge(1);
    Frame();
    SceneManager::BroadcastApplicationPause(true);
    EXPECT_TRUE(game().isPaused);
    // Written after the pause, so nothing the pause itself stores can replace the moment an hour
    // ago.
    Keys::SaveDateTime(Keys::TIMESTAMP, Clock::now() - std::chrono::hours(1));

    SceneManager::BroadcastApplicationPause(false);
    EXPECT_FALSE(game().isPaused);
    EXPECT_TRUE(game().onUnpauseFlag);
    EXPECT_GE(game().onUnpauseSeconds, 3600);
    // One second of slack, because the real clock goes on between the save and the resume.
    EXPECT_LE(game().onUnpauseSeconds, 3601);
}

TEST_F(GameManagerState, NoSavedMomentGivesNoOfflineReward) {
    LoadBridge(1);
    // The store takes the full key, so the prefix that the Keys functions add themselves is
    // spelled out here.
    store.DeleteKey(std::string(Keys::PREFIX) + Keys::TIMESTAMP);
    game().ComputeTimeAway(Clock::now());
    EXPECT_FALSE(game().onUnpauseFlag);
}

TEST_F(GameManagerState, AZeroOfflineRewardDropsThePendingTimeAndTheRestOfTheTick) {
    LoadBridge(1);
    Frame();
    game().globalLevelGain = 0;  // money per segment 0
    game().workerSpeedDoubleTimer = 5.0f;
    // Leaves 600 s waiting to be paid, which is long enough for a reward if a segment were worth
    // anything.
    game().UpdateOnUnpause(600);

    Frame(1.0f);
    // The waiting time has to be dropped even though nothing is paid, or every later tick would
    // stop at the same point and the boosts would stand still.
    EXPECT_FALSE(game().onUnpauseFlag);
    EXPECT_FALSE(Find("Canvas/OfflinePanel")->activeSelf());
    EXPECT_FLOAT_EQ(game().workerSpeedDoubleTimer, 5.0f);  // the boost step did not run

    // With nothing pending the tick runs to its end again and takes one second off: 5 - 1 = 4.
    Frame(1.0f);
    EXPECT_FLOAT_EQ(game().workerSpeedDoubleTimer, 4.0f);
}

TEST_F(GameManagerState, PassiveIncomeAfterALongFramePaysOnceAndRestartsFromZero) {
    // Saved before the load, so the new manager finds both bridges finished. The second location
    // has no progress and adds nothing to the 5 + 9.
    Keys::SaveFloat(Keys::BridgeKey(Keys::PROGRESS_PERCENTAGE, "Park Bridge"), 100.0f);
    Keys::SaveFloat(Keys::BridgeKey(Keys::PROGRESS_PERCENTAGE, "Harbour Bridge"), 100.0f);
    LoadBridge(1);
    Frame();
    const BigNumber before = game().currency;

    // One long frame pays a single time, 14, and the timer goes to zero without keeping the
    // surplus.
    Frame(1.7f);
    EXPECT_EQ(game().currency, before + BigNumber(5 + 9));  // locations 0 and 2 are finished
    EXPECT_FLOAT_EQ(game().passiveIncomeTimer, 0.0f);

    // Too short for another payment, so the balance stays and the timer simply counts up from
    // zero.
    Frame(0.5f);
    EXPECT_EQ(game().currency, before + BigNumber(14));
    EXPECT_FLOAT_EQ(game().passiveIncomeTimer, 0.5f);
}

TEST_F(GameManagerState, InterstitialsAreShownOnTheirIntervalUnlessAdsAreOff) {
    LoadBridge(1);
    // With a fill rate of 1 an ad request cannot come back empty, which takes chance out of the
    // test.
    house().settings.interstitial.fillRate = 1.0f;
    Frame();
    Frame();
    ASSERT_TRUE(house().IsReady(AdFormat::Interstitial));
    // Just short of the interval. The ad is ready, so only the waiting time can be holding it
    // back.
    Frame(59.0f);
    EXPECT_EQ(house().shownCount[1], 0);
    Frame(1.5f);
    EXPECT_EQ(house().shownCount[1], 1);
    EXPECT_TRUE(Log::RecentContains("INTERSTITIAL SHOWN"));

    // Closed after its countdown; no other shows while ads are off.
    Frame(house().settings.interstitial.countdownSeconds);
    ASSERT_TRUE(house().Close());
    game().noAds = true;
    // Two frames, each longer than the interval, give a second ad every chance to appear.
    Frame(61.0f);
    Frame(61.0f);
    EXPECT_EQ(house().shownCount[1], 1);
}

// ---- The tap speed-up ----

void Tap() {
    Input::OnMouseButton(true, {100.0f, 200.0f});
    Input::OnMouseButton(false, {100.0f, 200.0f});
}

TEST_F(GameManagerState, EveryTapExtendsTheSpeedUpToHalfASecondAfterIt) {
    LoadBridge(1);
    Frame(0.25f);

    Tap();
    Frame(0.25f);  // t = 0.5: the first tap
    EXPECT_TRUE(game().tapSpeedupActive);
    EXPECT_FLOAT_EQ(workers().TeamSpeedFactor(WorkerColor::RED), 1.8f);
    // Ten children before the tap and the marker as the eleventh.
    EXPECT_EQ(canvas().gameObject()->ChildCount(), 11u);  // the tap marker was added

    Tap();
    Frame(0.3f);  // t = 0.8: the second tap
    // The first tap alone would have ended at 0.5 + 0.5 = 1.0, while the second moves the end to
    // 0.8 + 0.5 = 1.3.
    Frame(0.4f);  // t = 1.2: past the first tap's half second, inside the second's
    EXPECT_TRUE(game().tapSpeedupActive);
    EXPECT_FLOAT_EQ(workers().TeamSpeedFactor(WorkerColor::RED), 1.8f);

    // Now past 1.3, so the flag falls and the team goes back from 1.8 to its normal speed.
    Frame(0.2f);  // t = 1.4
    EXPECT_FALSE(game().tapSpeedupActive);
    EXPECT_FLOAT_EQ(workers().TeamSpeedFactor(WorkerColor::RED), 1.0f);
}

TEST_F(GameManagerState, TapsOnTheInterfaceOrUnderABlockingPanelDoNotSpeedUp) {
    LoadBridge(1);
    Frame();
    // Replaces the interface test with one that says yes for every pointer, so the tap counts as a
    // tap on the interface.
    Input::SetPointerOverInterfaceTest([](int) { return true; });
    Tap();
    Frame();
    EXPECT_FALSE(game().tapSpeedupActive);

    // The replacement is removed, so in the loop only the open panel can stop the tap.
    Input::SetPointerOverInterfaceTest(nullptr);
    for (const char* panel : {"Canvas/SettingsPanel", "Canvas/DecorationPanel", "Canvas/BreakTimePanel",
                              "Canvas/LocationPickerPanel"}) {
        Find(panel)->SetActive(true);
        Tap();
        Frame();
        EXPECT_FALSE(game().tapSpeedupActive) << panel;
        // Closed again before the next round, so that each panel is shown to block by itself.
        Find(panel)->SetActive(false);
    }
}

TEST_F(GameManagerState, AFirstTouchJustBegunOverTheInterfaceCountsAsOverIt) {
    Input::SetPointerOverInterfaceTest([](int pointerId) { return pointerId == 5; });
    Input::OnTouch(5, TouchPhase::Began, {10.0f, 10.0f});
    EXPECT_TRUE(BridgeGameManager::IsPointerOverUIObject());
    // Pointer 5 is still over the interface, but its touch is no longer in the Began phase, and
    // for touches only that phase counts.
    Input::BeginFrame();  // the touch is now stationary
    EXPECT_FALSE(BridgeGameManager::IsPointerOverUIObject());
}

// ---- Team and boost timers ----

TEST_F(GameManagerState, TeamTimersStandStillDuringTheLunchBreakAndReportTheirEnd) {
    LoadBridge(1);
    Frame();
    // A hundredth of a second before red's end at 600, so one running second finishes red while
    // blue is far from its 1,200.
    game().redTeamRewardTimer = 599.99f;
    game().blueTeamRewardTimer = 100.0f;

    Find("Canvas/BreakTimePanel")->SetActive(true);
    // With the lunch panel open a whole second passes and neither timer moves. Red would otherwise
    // have finished here.
    Frame(1.0f);
    EXPECT_FLOAT_EQ(game().redTeamRewardTimer, 599.99f);
    EXPECT_FLOAT_EQ(game().blueTeamRewardTimer, 100.0f);

    Find("Canvas/BreakTimePanel")->SetActive(false);
    Frame(1.0f);
    // 599.99 + 1 is held at 600, so the time remaining is exactly zero and not negative.
    EXPECT_FLOAT_EQ(game().redTeamRewardTimer, 600.0f);
    EXPECT_FLOAT_EQ(game().blueTeamRewardTimer, 101.0f);
    EXPECT_TRUE(canvas().teamMedalComplete[0]);
    EXPECT_FALSE(canvas().teamMedalComplete[1]);
    EXPECT_TRUE(Log::RecentContains("UPDATE: RED"));
    EXPECT_FLOAT_EQ(game().RemainingRedTeamTime(), 0.0f);
    EXPECT_FLOAT_EQ(game().RemainingBlueTeamTime(), 1200.0f - 101.0f);

    // Clearing the log means a second report of red's end would show. The timer stays at its
    // limit, and the end must be reported only once.
    Log::ClearRecent();
    Frame(1.0f);
    EXPECT_FALSE(Log::RecentContains("UPDATE: RED"));
}

TEST_F(GameManagerState, ABoostTimerEndsAtExactlyZero) {
    LoadBridge(1);
    Frame();
    game().workerPowerDoubleTimer = 0.01f;
    game().workerSpeedQuadrupleTimer = 3.0f;
    Frame(0.02f);
    // 0.01 - 0.02 would be -0.01, so the timer is held at zero. The comparison is exact because a
    // boost counts as over only when nothing remains.
    EXPECT_EQ(game().workerPowerDoubleTimer, 0.0f);
    EXPECT_FLOAT_EQ(game().workerSpeedQuadrupleTimer, 2.98f);
}

TEST_F(GameManagerState, TheDebugKeyAddsTwentyDiamondsOnlyWithCheats) {
    for (const bool cheats : {true, false}) {
        SCOPED_TRACE(cheats);
        // The manager is built from the template, so the setting has to be changed before the
        // bridge is loaded.
        sceneTemplate["objects"][0]["components"][0]["cheatsEnabled"] = cheats;
        LoadBridge(1);
        Frame();
        // The second round may load diamonds left by the first, so the balance is reset and the
        // text redrawn to match it before the key is pressed.
        game().diamonds = 0;
        canvas().UpdateDiamonds();
        Input::OnKey(Key::D, true);
        Frame();
        EXPECT_EQ(game().diamonds, cheats ? 20 : 0);
        EXPECT_EQ(canvas().diamondsCurrentText, cheats ? "20" : "0");
    }
}

// ---- Quit, restart, bridges ----

struct QuitCase {
    int scene;
    bool tutorialDone;
    bool firstTimeSaved;
};

class QuitFlag : public GameSceneTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitFlag, TheFirstTimeFlagStaysOnlyOnTutorialBridgesWithTheTutorialRunning) {
    const QuitCase& c = GetParam();
    LoadBridge(c.scene);
    Frame();
    tutorial().isTutorialDone = c.tutorialDone;
    SceneManager::BroadcastApplicationQuit();
    // The default is the opposite of the expected value, so a flag that was not written at all
    // fails too.
    EXPECT_EQ(Keys::LoadBool(Keys::BridgeKey(Keys::FIRST_TIME_THIS_LEVEL, game().bridgeName), !c.firstTimeSaved),
              c.firstTimeSaved);
    EXPECT_TRUE(store.HasKey(std::string(Keys::PREFIX) + Keys::TIMESTAMP));
}

// On bridge 1 the result depends on the tutorial: unfinished keeps the flag, finished clears it.
// Bridge 2 keeps it in the same way, while bridge 3 clears it even with the tutorial unfinished.
INSTANTIATE_TEST_SUITE_P(Cases, QuitFlag,
                         ::testing::Values(QuitCase{1, false, true}, QuitCase{1, true, false}, QuitCase{2, false, true},
                                           QuitCase{3, false, false}));

TEST_F(GameManagerState, ARestartSavesNothingBack) {
    LoadBridge(2);
    Frame();
    // A balance unlike the default, so that a late save of the old manager would be noticed.
    game().currency = BigNumber("9M");
    game().RestartGame();
    EXPECT_EQ(store.KeyCount(), 0u);

    // Quitting and being disabled are both moments at which a manager normally saves. After a
    // restart the old one must do neither, or the erased progress would come back.
    SceneManager::BroadcastApplicationQuit();  // before the scene change
    Frame();                                   // the old manager is disabled and removed
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
    // The balance is stored under several numbered keys, so the first of them stands for the whole
    // number.
    EXPECT_FALSE(store.HasKey(std::string(Keys::PREFIX) + Keys::CURRENCY + "0"));
    EXPECT_FALSE(store.HasKey(std::string(Keys::PREFIX) + Keys::FIRST_TIME_THIS_LEVEL + "M_Bridge"));
    // The new manager found an empty store and began with the default balance, not the 9M.
    EXPECT_EQ(game().currency, BigNumber(500));
}

TEST_F(GameManagerState, GoToNextBridgeLoadsTheNextScene) {
    LoadBridge(1);
    Frame();
    game().GoToNextBridge();
    // The call only asks for the scene, and the change happens in this frame. After it game() is
    // the manager of the new bridge.
    Frame();
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 2);
    EXPECT_EQ(game().bridgeName, "M_Bridge");
    EXPECT_EQ(game().levelIndex, 2);
}

TEST_F(GameManagerState, TheDebugOperationsPayAndLevelUp) {
    sceneTemplate["objects"][0]["components"][0]["cheatsEnabled"] = true;
    LoadBridge(1);
    Frame();
    game().currency = BigNumber();
    game().DebugOnGetMoney(2);
    EXPECT_EQ(game().currency, BigNumber(400000));  // 1,000 x 2 x 200

    ASSERT_TRUE(DebugConsole::HasAction("Level up"));
    // Raises the level although no segment was built, so the action does not depend on earned
    // progress.
    DebugConsole::RunAction("Level up");
    EXPECT_EQ(game().playerLevel, 2);
}

TEST_F(GameManagerState, WithoutCheatsTheConsoleOffersNoMoneyOrLevels) {
    LoadBridge(1);
    Frame();
    // The template leaves cheats off by default. If that changed, the checks below would be about
    // the wrong setup, so the test stops here.
    ASSERT_FALSE(game().cheatsEnabled);
    EXPECT_FALSE(DebugConsole::HasAction("Level up"));
    EXPECT_FALSE(DebugConsole::HasAction("Get money (1 h)"));
}

}  // namespace
}  // namespace bw::testing
