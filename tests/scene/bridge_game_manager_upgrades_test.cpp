// What upgrade levels are worth once the game manager's modifiers apply: power, critical
// chance, build speed, worker speed factors, team bonuses and the remote values.

#include <fstream>

#include <gmock/gmock.h>

#include "tests/scene/game_fixture.h"

namespace bw::testing {
namespace {

using Keys = BridgeSaveLoadManager;

class GameManagerUpgrades : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        LoadBridge(2);  // power 5 -> 20 over levels 0..20; speed 1.2 -> 1.4; critical 2 -> 5
        Frame();
    }
};

struct PowerCase {
    const char* name;
    int level;
    bool constructionManager;
    float doubleTimer;
    float quadrupleTimer;
    float strength;
    float expected;
};

class PowerValue : public GameManagerUpgrades, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(PowerValue, ScalesTheLevelValueByEveryModifier) {
    const PowerCase& c = GetParam();
    game().workerLevelPowerBlue = c.level;
    game().constructionManagerActive = c.constructionManager;
    game().workerPowerDoubleTimer = c.doubleTimer;
    game().workerPowerQuadrupleTimer = c.quadrupleTimer;
    game().remoteConfigStrengthModifier = c.strength;
    EXPECT_FLOAT_EQ(game().GetWorkerPowerValueBlue(), c.expected);
}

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
    SceneManager::LoadScene(1);
    Frame();
    for (const int level : {1, 10, 20}) {
        game().globalLevelSpeed = level;
        game().workerLevelCriticalRed = level;
        EXPECT_FLOAT_EQ(game().GetBuildSpeedMultiplier(), 1.2f) << level;
        EXPECT_FLOAT_EQ(game().GetWorkerCriticalValueRed(), 2.0f) << level;
    }
}

TEST_F(GameManagerUpgrades, LaterBridgesRaiseSpeedAndCriticalWithTheLevel) {
    game().globalLevelSpeed = 30;  // half of the last maximum, 60
    EXPECT_FLOAT_EQ(game().GetBuildSpeedMultiplier(), 1.3f);
    game().workerLevelCriticalYellow = 20;  // the bridge's maximum
    EXPECT_FLOAT_EQ(game().GetWorkerCriticalValueYellow(), 5.0f);
}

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
    game().SetupSpeeds(c.multiplier);
    EXPECT_FLOAT_EQ(workers().TeamSpeedFactor(WorkerColor::BLUE), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedFactor,
    ::testing::Values(SpeedCase{"Plain", false, 0, 0, 1, 1.0f}, SpeedCase{"DoubleBoost", false, 10, 0, 1, 2.0f},
                      SpeedCase{"QuadrupleBoostAlsoDoubles", false, 0, 10, 1, 2.0f},
                      SpeedCase{"ManagerAddsHalfBeforeTheBoost", true, 10, 0, 1, 3.0f},
                      SpeedCase{"TapSpeedUp", false, 0, 0, 1.8f, 1.8f}),
    [](const ::testing::TestParamInfo<SpeedCase>& info) { return info.param.name; });

TEST_F(GameManagerUpgrades, ATeamModifierReplacesOnlyItsColourRecomputesAndSaves) {
    game().redTeamSpeedMod = 0.2f;
    game().SetTeamSpeedModifier(WorkerColor::YELLOW, 0.5f);
    game().SetTeamSpeedModifier(WorkerColor::YELLOW, 0.5f);

    EXPECT_FLOAT_EQ(game().yellowTeamSpeedMod, 0.5f);
    EXPECT_FLOAT_EQ(game().redTeamSpeedMod, 0.2f);
    EXPECT_FLOAT_EQ(game().blueTeamSpeedMod, 0.0f);
    EXPECT_FLOAT_EQ(workers().TeamSpeedFactor(WorkerColor::YELLOW), 1.5f);
    EXPECT_FLOAT_EQ(Keys::LoadFloat(Keys::BridgeKey(Keys::YELLOW_TEAM_SPEED_MOD, "M_Bridge"), 0.0f), 0.5f);
}

TEST_F(GameManagerUpgrades, AnUnknownColourChangesNoModifierButStillSaves) {
    store.DeleteAll();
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

TEST_P(RemoteValues, AreReadInTheInvariantFormatWithTheFixedDefaultForGarbage) {
    const RemoteCase& c = GetParam();
    OpenRemoteConfig({{"interad", c.text}, {"concoin", c.text}, {"constr", c.text}});
    game().SetModifiersFromRemoteConfigs();
    EXPECT_FLOAT_EQ(game().remoteConfigCoinModifier, c.expected == 0 ? 1.0f : c.expected);
    EXPECT_FLOAT_EQ(game().remoteConfigStrengthModifier, c.expected == 0 ? 1.0f : c.expected);
    EXPECT_FLOAT_EQ(game().interstitialAdTime, c.expected == 0 ? 60.0f : c.expected);
}

// expected 0 stands for "not a number": each key takes its fixed default.
INSTANTIATE_TEST_SUITE_P(Cases, RemoteValues,
                         ::testing::Values(RemoteCase{"Decimal", "1.5", 1.5f}, RemoteCase{"Spaces", " 2 ", 2.0f},
                                           RemoteCase{"Exponent", "3e1", 30.0f},
                                           RemoteCase{"CommaIsNotADecimalMark", "1,5", 0.0f},
                                           RemoteCase{"Word", "fast", 0.0f}, RemoteCase{"Empty", "", 0.0f},
                                           RemoteCase{"Infinite", "inf", 0.0f}),
                         [](const ::testing::TestParamInfo<RemoteCase>& info) { return info.param.name; });

TEST_F(GameManagerUpgrades, RemoteUpdatesApplyAgainAndAReadyConfigAppliesAtTheFirstFrame) {
    OpenRemoteConfig({{"constr", "2"}});
    SceneManager::LoadScene(2);
    Frames(2);  // the scene change, then the new scene's first frame
    EXPECT_FLOAT_EQ(game().remoteConfigStrengthModifier, 2.0f);

    std::ofstream(remoteConfigFile) << R"({"constr": "3", "concoin": "1.25", "interad": "90"})";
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
    EXPECT_FLOAT_EQ(game().GetWorkerSpeedMultiplier(), 2.0f);
    game().doublePowerEventActive = true;
    EXPECT_FLOAT_EQ(game().GetWorkerPowerMultiplier(), 2.0f);
    game().workerLevelWorkerNumberRed = 20;
    EXPECT_FLOAT_EQ(game().GetWorkerNumberValue(WorkerColor::RED), 3.0f);
}

}  // namespace
}  // namespace bw::testing
