// What upgrade levels are worth once the game manager's modifiers apply: power, critical
// chance, build speed, worker speed factors, team bonuses and the remote values.

#include <fstream>

#include <gmock/gmock.h>

#include "tests/scene/game_fixture.h"

namespace bw::testing {
namespace {

using Keys = BridgeSaveLoadManager;

// Checks the numbers the game manager derives from upgrade levels, timed boosts, team bonuses and
// remote settings. The fixture loads one bridge and runs a frame; a test then writes levels, flags
// and timers straight into the manager's public fields and reads the result from a getter, a field
// or the workers' team speed factor. Remote texts go in through a config file and come out as
// limited values plus warning lines in the recent log, so the tests that count warnings clear that
// log before they provoke one.
class GameManagerUpgrades : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        LoadBridge(2);  // power 5 -> 20 over levels 0..20; speed 1.2 -> 1.4; critical 2 -> 5
        Frame();
    }
};

// One row of modifiers for the blue team's power. A timer of 0 means that boost is off and a
// strength of 1 changes nothing, so a row shows the effect of just the fields it sets otherwise.
struct PowerCase {
    const char* name;
    int level;
    bool constructionManager;
    float doubleTimer;
    float quadrupleTimer;
    float strength;
    float expected;
};

// The base is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class PowerValue : public GameManagerUpgrades, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(PowerValue, ScalesTheLevelValueByEveryModifier) {
    const PowerCase& c = GetParam();
    game().workerLevelPowerBlue = c.level;
    game().constructionManagerActive = c.constructionManager;
    game().workerPowerDoubleTimer = c.doubleTimer;
    game().workerPowerQuadrupleTimer = c.quadrupleTimer;
    game().remoteConfigStrengthModifier = c.strength;
    // No frame runs between the writes above and this call, so the getter has to work from the
    // current fields and not from a value cached at start-up.
    EXPECT_FLOAT_EQ(game().GetWorkerPowerValueBlue(), c.expected);
}

// Level 10 of 20 lies halfway between 5 and 20: 5 + 15 * 10 / 20 = 12.5. Level 35 is held at 20
// and gives the same 20 as the cap. The modifiers multiply: the manager gives 2 and the quadruple
// boost 4, so 20 * 2 * 4 = 160, while the manager with the double boost gives 20 * 2 * 2 = 80. The
// names become part of the test names, so they must be unique and use letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, PowerValue,
    ::testing::Values(PowerCase{"LevelZeroIsTheStartValue", 0, false, 0, 0, 1, 5.0f},
                      PowerCase{"HalfWay", 10, false, 0, 0, 1, 12.5f},
                      PowerCase{"TheCapIsTheBridgeEntry", 20, false, 0, 0, 1, 20.0f},
                      PowerCase{"BeyondTheCapStaysAtIt", 35, false, 0, 0, 1, 20.0f},
                      PowerCase{"ManagerAndQuadrupleMakeEight", 20, true, 0, 30, 1, 160.0f},
                      PowerCase{"ManagerAndDoubleMakeFour", 20, true, 30, 0, 1, 80.0f},
                      PowerCase{"RemoteStrength", 20, false, 0, 0, 1.5f, 30.0f}),
    [](const ::testing::TestParamInfo<PowerCase>& info) { return info.param.name; });

TEST_F(GameManagerUpgrades, TheFirstBridgeIgnoresSpeedAndCriticalLevels) {
    // Replaces the bridge that SetUp loaded. The change of scene happens during a frame, so the
    // Frame below is needed before game() is used for the new scene.
    SceneManager::LoadScene(1);
    Frame();
    // Three levels across the range show that the result stays at the start values, 1.2 and 2, and
    // does not merely start there.
    for (const int level : {1, 10, 20}) {
        game().globalLevelSpeed = level;
        game().workerLevelCriticalRed = level;
        EXPECT_FLOAT_EQ(game().GetBuildSpeedMultiplier(), 1.2f) << level;
        EXPECT_FLOAT_EQ(game().GetWorkerCriticalValueRed(), 2.0f) << level;
    }
}

TEST_F(GameManagerUpgrades, LaterBridgesRaiseSpeedAndCriticalWithTheLevel) {
    // The speed level is measured against the table's last maximum and not this bridge's own: 1.2
    // + (1.4 - 1.2) * 30 / 60 = 1.3. The critical level below is measured against this bridge's
    // maximum of 20, so level 20 already gives the full 5.
    game().globalLevelSpeed = 30;  // half of the last maximum, 60
    EXPECT_FLOAT_EQ(game().GetBuildSpeedMultiplier(), 1.3f);
    game().workerLevelCriticalYellow = 20;  // the bridge's maximum
    EXPECT_FLOAT_EQ(game().GetWorkerCriticalValueYellow(), 5.0f);
}

// One row of modifiers for the workers' speed. As in the power rows, a timer of 0 is a boost that
// is off; the multiplier is the argument handed to SetupSpeeds, and 1 is neutral.
struct SpeedCase {
    const char* name;
    bool constructionManager;
    float doubleTimer;
    float quadrupleTimer;
    float multiplier;
    float expected;
};

class SpeedFactor : public GameManagerUpgrades, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedFactor, ReachesEveryWorkerThroughSetupSpeeds) {
    const SpeedCase& c = GetParam();
    game().constructionManagerActive = c.constructionManager;
    game().workerSpeedDoubleTimer = c.doubleTimer;
    game().workerSpeedQuadrupleTimer = c.quadrupleTimer;
    // Setting the fields does not reach the workers by itself in this test; SetupSpeeds combines
    // them with the multiplier and passes the result on, which is why the check reads the team
    // factor and not the game manager.
    game().SetupSpeeds(c.multiplier);
    EXPECT_FLOAT_EQ(workers().TeamSpeedFactor(WorkerColor::BLUE), c.expected);
}

// The manager's half is added before the boost multiplies: (1 + 0.5) * 2 = 3, where adding it
// afterwards would give 2.5. The quadruple timer counts as a factor of 2 for speed, unlike power,
// where it gives 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedFactor,
    ::testing::Values(SpeedCase{"Plain", false, 0, 0, 1, 1.0f}, SpeedCase{"DoubleBoost", false, 10, 0, 1, 2.0f},
                      SpeedCase{"QuadrupleBoostAlsoDoubles", false, 0, 10, 1, 2.0f},
                      SpeedCase{"ManagerAddsHalfBeforeTheBoost", true, 10, 0, 1, 3.0f},
                      SpeedCase{"TapSpeedUp", false, 0, 0, 1.8f, 1.8f}),
    [](const ::testing::TestParamInfo<SpeedCase>& info) { return info.param.name; });

TEST_F(GameManagerUpgrades, ATeamModifierReplacesOnlyItsColourRecomputesAndSaves) {
    // Written directly, so red holds a value of its own that a change to yellow must leave alone.
    game().redTeamSpeedMod = 0.2f;
    game().SetTeamSpeedModifier(WorkerColor::YELLOW, 0.5f);
    // The same call twice tells replacing from adding up: the factor must end at 1 + 0.5 = 1.5,
    // not at 2.
    game().SetTeamSpeedModifier(WorkerColor::YELLOW, 0.5f);

    EXPECT_FLOAT_EQ(game().yellowTeamSpeedMod, 0.5f);
    EXPECT_FLOAT_EQ(game().redTeamSpeedMod, 0.2f);
    EXPECT_FLOAT_EQ(game().blueTeamSpeedMod, 0.0f);
    EXPECT_FLOAT_EQ(workers().TeamSpeedFactor(WorkerColor::YELLOW), 1.5f);
    // The modifier is stored under a key that includes the bridge's name, so the value is read
    // back with the name of the bridge loaded by SetUp.
    EXPECT_FLOAT_EQ(Keys::LoadFloat(Keys::BridgeKey(Keys::YELLOW_TEAM_SPEED_MOD, "M_Bridge"), 0.0f), 0.5f);
}

TEST_F(GameManagerUpgrades, AnUnknownColourChangesNoModifierButStillSaves) {
    // Empties the store first, so a timestamp found below can only come from the save made by the
    // call under test.
    store.DeleteAll();
    // 7 is outside the named colours, so no team's branch may match, yet the save that follows the
    // choice still has to run.
    game().SetTeamSpeedModifier(static_cast<WorkerColor>(7), 0.5f);
    EXPECT_FLOAT_EQ(game().redTeamSpeedMod + game().blueTeamSpeedMod + game().yellowTeamSpeedMod, 0.0f);
    EXPECT_TRUE(store.HasKey(std::string(Keys::PREFIX) + Keys::TIMESTAMP));
}

// ---- Remote values ----

struct RemoteCase {
    const char* name;
    const char* text;
    float expected;
};

class RemoteValues : public GameManagerUpgrades, public ::testing::WithParamInterface<RemoteCase> {};

// The two multipliers share one range, so one text serves both; "interad" reads the same way
// (its range is in the table below).
TEST_P(RemoteValues, AreReadInTheInvariantFormatWithTheFixedDefaultForGarbage) {
    const RemoteCase& c = GetParam();
    OpenRemoteConfig({{"concoin", c.text}, {"constr", c.text}});
    game().SetModifiersFromRemoteConfigs();
    // The 0 in a row is only a marker and is turned into the default of 1 here; a real multiplier
    // cannot be 0, since the accepted range starts at 0.1.
    EXPECT_FLOAT_EQ(game().remoteConfigCoinModifier, c.expected == 0 ? 1.0f : c.expected);
    EXPECT_FLOAT_EQ(game().remoteConfigStrengthModifier, c.expected == 0 ? 1.0f : c.expected);
}

// expected 0 stands for "not a number": each key takes its fixed default.
INSTANTIATE_TEST_SUITE_P(Cases, RemoteValues,
                         ::testing::Values(RemoteCase{"Decimal", "1.5", 1.5f}, RemoteCase{"Spaces", " 2 ", 2.0f},
                                           RemoteCase{"Exponent", "3e-1", 0.3f},
                                           RemoteCase{"CommaIsNotADecimalMark", "1,5", 0.0f},
                                           RemoteCase{"Word", "fast", 0.0f}, RemoteCase{"Empty", "", 0.0f},
                                           RemoteCase{"Infinite", "inf", 0.0f}),
                         [](const ::testing::TestParamInfo<RemoteCase>& info) { return info.param.name; });

// Counts only warnings that begin with the remote value prefix, so other log output cannot disturb
// the totals. It sees what the recent log still holds, so a caller clears that log first to count
// from zero.
int RemoteWarnings() {
    int count = 0;
    for (const LogLine& line : Log::Recent()) {
        count += line.level == LogLevel::Warning && line.text.starts_with("remote value ") ? 1 : 0;
    }
    return count;
}

// Outside its range a value is clamped to the nearer end, with one warning line; a text that is
// not a number takes the default, likewise.
TEST_F(GameManagerUpgrades, RemoteValuesOutsideTheirRangesAreClampedWithOneLineEach) {
    // Each row gives one key, its text, the value to expect and the exact warning. 3e38 still fits
    // a float, so it is a number out of range and is clamped to the upper end, while 1e400 fits
    // neither float nor double and takes the default as "not a number" does. The ends themselves,
    // such as 15 and 3600, are accepted.
    const struct {
        const char* key;
        const char* text;
        float expected;
        const char* warning;  // empty: accepted without a word
    } cases[] = {
        {"interad", "90", 90.0f, ""},
        {"interad", "15", 15.0f, ""},
        {"interad", "3600", 3600.0f, ""},
        {"interad", "0", 15.0f, "remote value \"interad\" = \"0\" is outside 15 to 3600; using 15"},
        {"interad", "-1", 15.0f, "remote value \"interad\" = \"-1\" is outside 15 to 3600; using 15"},
        {"interad", "3e38", 3600.0f, "remote value \"interad\" = \"3e38\" is outside 15 to 3600; using 3600"},
        {"interad", "1e400", 60.0f, "remote value \"interad\" = \"1e400\" is not a number; using 60"},
        {"interad", "nan", 60.0f, "remote value \"interad\" = \"nan\" is not a number; using 60"},
        {"concoin", "2.5", 2.5f, ""},
        {"concoin", "0.1", 0.1f, ""},
        {"concoin", "0", 0.1f, "remote value \"concoin\" = \"0\" is outside 0.1 to 10; using 0.1"},
        {"concoin", "1e-30", 0.1f, "remote value \"concoin\" = \"1e-30\" is outside 0.1 to 10; using 0.1"},
        {"concoin", "3e38", 10.0f, "remote value \"concoin\" = \"3e38\" is outside 0.1 to 10; using 10"},
        {"constr", "10", 10.0f, ""},
        {"constr", "0", 0.1f, "remote value \"constr\" = \"0\" is outside 0.1 to 10; using 0.1"},
        {"constr", "-1", 0.1f, "remote value \"constr\" = \"-1\" is outside 0.1 to 10; using 0.1"},
        {"constr", "-inf", 1.0f, "remote value \"constr\" = \"-inf\" is not a number; using 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.key << " = " << c.text);
        Log::ClearRecent();
        // The manager remembers the texts it has refused and stays silent when they come again.
        // Forgetting them here keeps each row's count independent of the rows before it.
        game().rejectedRemoteValues.clear();
        OpenRemoteConfig({{c.key, c.text}});
        game().SetModifiersFromRemoteConfigs();
        // Picks the field that the row's key feeds; a key that is neither of the two named here is
        // read as the strength modifier.
        const float value = std::string_view(c.key) == "interad"   ? game().interstitialAdTime
                            : std::string_view(c.key) == "concoin" ? game().remoteConfigCoinModifier
                                                                   : game().remoteConfigStrengthModifier;
        EXPECT_FLOAT_EQ(value, c.expected);
        if (*c.warning == 0) {
            EXPECT_EQ(RemoteWarnings(), 0);
        } else {
            EXPECT_EQ(RemoteWarnings(), 1);
            EXPECT_TRUE(Log::RecentContains(c.warning));
        }
    }
}

TEST_F(GameManagerUpgrades, ARejectedRemoteValueIsLoggedOnceNotOnEveryFrameOrReread) {
    Log::ClearRecent();
    // All three texts are numbers below their ranges, so they are clamped to 15, 0.1 and 0.1 and
    // give one warning each, three in all.
    OpenRemoteConfig({{"interad", "0"}, {"concoin", "0"}, {"constr", "-1"}});
    Frames(30 * 60);  // half a minute of play: the interstitial timer runs every frame
    EXPECT_EQ(RemoteWarnings(), 3);
    int interstitials = 0;
    for (const LogLine& line : Log::Recent()) {
        interstitials += line.text == "INTERSTITIAL SHOWN" ? 1 : 0;
    }
    EXPECT_LE(interstitials, 2) << "one every 15 s at most, not one a frame";
    EXPECT_GT(game().remoteConfigStrengthModifier, 0.0f) << "the workers still build";

    // A reread with the same refused texts says nothing new; a new refused text says so once.
    std::ofstream(remoteConfigFile) << R"({"interad": "0", "concoin": "0", "constr": "-1", "other": "x"})";
    RemoteConfig::Current().Poll(true);
    EXPECT_EQ(RemoteWarnings(), 3);
    // Only the interad text is new, so the count may rise by exactly one, from 3 to 4, although
    // the other two values are refused again.
    std::ofstream(remoteConfigFile) << R"({"interad": "-5", "concoin": "0", "constr": "-1"})";
    RemoteConfig::Current().Poll(true);
    EXPECT_EQ(RemoteWarnings(), 4);
    EXPECT_TRUE(Log::RecentContains("remote value \"interad\" = \"-5\""));
}

TEST_F(GameManagerUpgrades, RemoteUpdatesApplyAgainAndAReadyConfigAppliesAtTheFirstFrame) {
    OpenRemoteConfig({{"constr", "2"}});
    SceneManager::LoadScene(2);
    Frames(2);  // the scene change, then the new scene's first frame
    EXPECT_FLOAT_EQ(game().remoteConfigStrengthModifier, 2.0f);

    std::ofstream(remoteConfigFile) << R"({"constr": "3", "concoin": "1.25", "interad": "90"})";
    // No frame runs between this call and the checks, so the new values must reach the manager's
    // fields within Poll itself.
    RemoteConfig::Current().Poll(true);
    EXPECT_FLOAT_EQ(game().remoteConfigStrengthModifier, 3.0f);
    EXPECT_FLOAT_EQ(game().remoteConfigCoinModifier, 1.25f);
    EXPECT_FLOAT_EQ(game().interstitialAdTime, 90.0f);
}

TEST_F(GameManagerUpgrades, TheUnreadMultipliersFollowTheEvents) {
    EXPECT_FLOAT_EQ(game().GetWorkerSpeedMultiplier(), 1.0f);
    game().tapSpeedupActive = true;
    EXPECT_FLOAT_EQ(game().GetWorkerSpeedMultiplier(), 1.5f);
    game().doubleSpeedEventActive = true;
    // The tap speed-up is still on, yet the result is 2 and not 1.5 * 2 = 3: the two do not
    // multiply.
    EXPECT_FLOAT_EQ(game().GetWorkerSpeedMultiplier(), 2.0f);
    game().doublePowerEventActive = true;
    EXPECT_FLOAT_EQ(game().GetWorkerPowerMultiplier(), 2.0f);
    game().workerLevelWorkerNumberRed = 20;
    EXPECT_FLOAT_EQ(game().GetWorkerNumberValue(WorkerColor::RED), 3.0f);
}

}  // namespace
}  // namespace bw::testing
