/*
 * Checks the economy tables behind prices, rewards and worker strength, first on small
 * hand-computed tables and then on the data the game ships. The fixture fills the plain fields of
 * a BridgeDataManager and calls SetupValues, which derives the curves, multipliers and labels that
 * the lookups read, so a test that changes a field calls SetupValues again before looking anything
 * up. Lookups outside a table show up as log lines, which makes the recent log shared state that
 * has to be cleared before lines are counted. Other tests pass the fields through the JSON reader
 * and writer.
 */
#include "game/bridge_data_manager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/big_number.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_loader.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"

namespace bw {
namespace {

using nlohmann::json;

// Full forms compare and print better than groups.
std::string Full(const BigNumber& value) { return value.GetStringFull(); }

// Returns a count instead of a yes or no, because the tests below claim that a warning appears
// exactly once. Lines logged before the last ClearRecent are not part of it.
int RecentLinesContaining(const std::string& text) {
    return static_cast<int>(std::count_if(Log::Recent().begin(), Log::Recent().end(),
                                          [&](const LogLine& line) { return line.text.find(text) != std::string::npos; }));
}

// Matches on the component's own prefix, so lines logged by other code do not change the totals.
int EconomyWarnings() { return RecentLinesContaining("BridgeDataManager:"); }

// Two bridges with small, distinct tables; every curve is 10^n * n (10, 200, 3,000, ...).
class DataManagerTest : public ::testing::Test {
protected:
    // The log is emptied first, so whatever SetupValues reports belongs to the test at hand.
    // SetupValues comes last because it reads the fields set above it: the last gain max level is
    // 6, so the gain curve gets 7 entries, for levels 0 to 6.
    void SetUp() override {
        Log::ClearRecent();
        data.costMultipliersPerLevel = {"1", "1.5K"};
        data.rewardMultipliersPerLevel = {"2", "10K"};
        data.teamTimersPerGameLevel = {{10, 20, 30}, {15, 25, 35}};
        data.playerLevelPerGameLevel = {10, 20, 30};
        data.levelUpRewardMultiplierDiggedCubeReward = {{5, 10}, {15, 20}};
        data.globalUpgradeMaxLevelGain = {4, 6};
        data.globalUpgradeMaxLevelSpeed = {4, 8};
        data.workerUpgradeMaxLevelWorkerNumber = {3, 5};
        data.workerUpgradeMaxLevelPower = {10, 20};
        data.workerUpgradeMaxLevelCritical = {10, 20};
        data.globalSpeedBuildMultiplier = {1.2f, 2.0f};
        data.workerUpgradePowerValue = {20, 100};
        data.workerUpgradeCriticalValue = {2.0f, 12.0f};
        // With one base for all six curves, level k holds 10^(k+1) * (k+1) before any multiplier:
        // 10 at level 0, 200 at level 1, 3,000 at level 2. The expected prices in the tests below
        // build on these numbers.
        for (std::string* base :
             {&data.globalUpgradeGainCostBaseValue, &data.globalUpgradeGainValueBaseValue,
              &data.globalUpgradeSpeedCostBaseValue, &data.workerUpgradeWorkerNumberCostBaseValue,
              &data.workerUpgradePowerCostBaseValue, &data.workerUpgradeCriticalCostBaseValue}) {
            *base = "10";
        }
        data.SetupValues();
    }

    BridgeDataManager data;
};

TEST(CurveEntry, FollowsTheWorkedExamples) {
    struct Case {
        const char* base;
        float exponential;
        float linear;
        int offset;
        std::vector<std::string> entries;
    };
    // In the last row k = 0 asks for 100^0.5, which counts as a whole 50 on the straight line, so
    // the entry is 50 * 1 * 2 + 50 = 150. For k = 2 the exponent 1.5 lies between 100 and 10,000
    // at 5,050, and 5,050 * 3 * 2 + 50 = 30,350.
    const std::vector<Case> cases = {
        {"10", 1.0f, 1.0f, 0, {"10", "200", "3.000", "40.000", "500.000"}},
        {"2", 1.5f, 1.0f, 100, {"103", "116", "172", "356", "1.060", "3.172"}},
        {"100", 0.5f, 2.0f, 50, {"150", "450", "30.350", "80.050"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> built;
        for (int k = 0; k < static_cast<int>(c.entries.size()); ++k) {
            built.push_back(Full(BridgeDataManager::CurveEntry(BigNumber(std::string_view(c.base)), c.offset, c.linear,
                                                               c.exponential, k)));
        }
        EXPECT_EQ(built, c.entries) << "base " << c.base << " e " << c.exponential;
    }
}

// The text "1.15" enters the curve as 1, so k = 1 gives 2 and no trace of the .15 raised to the
// sixth power. With a suffix the fraction has a group to go to: "1.5K" is 1,500 and keeps its 500.
TEST(CurveEntry, BaseWithoutSuffixKeepsOnlyItsWholePart) {
    const BigNumber fractional("1.15");
    EXPECT_EQ(Full(BridgeDataManager::CurveEntry(fractional, 0, 1.0f, 3.0f, 1)), Full(BigNumber(2)));  // 1^6 * 2
    const BigNumber suffixed("1.5K");
    EXPECT_EQ(Full(BridgeDataManager::CurveEntry(suffixed, 0, 1.0f, 1.0f, 0)), "1.500");
}

// Level 0 has an entry too, so a curve is one longer than the last number in its max-level table:
// the gain table {10, 60} gives 61 entries, and its 10 plays no part in the length.
TEST_F(DataManagerTest, EachCurveHasOneEntryPerLevelUpToItsLastMaxLevel) {
    data.globalUpgradeMaxLevelGain = {10, 60};
    data.globalUpgradeMaxLevelSpeed = {3, 11};
    data.workerUpgradeMaxLevelWorkerNumber = {12};
    data.workerUpgradeMaxLevelPower = {13};
    data.workerUpgradeMaxLevelCritical = {14};
    data.SetupValues();

    // In the order of CurveTables: both gain curves, then speed, worker count, power and critical.
    // The loop indexes this list by curve, so a curve added to CurveTables needs its length added
    // here.
    const std::vector<size_t> expected = {61, 61, 12, 13, 14, 15};
    const auto curves = data.CurveTables();
    for (size_t i = 0; i < curves.size(); ++i) {
        EXPECT_EQ(curves[i].entries.size(), expected[i]) << curves[i].name;
        EXPECT_EQ(curves[i].labels.size(), expected[i]) << curves[i].name;
    }
    // Index 2 is 10^3 * 3, written in the short form and then in full.
    EXPECT_EQ(data.globalUpgradeGainCostString[2], "3.0K (3.000)");
}

// SetUp has already built the tables once, so this is a second build. If SetupValues appended
// without clearing, the gain curve would have 14 entries instead of 7, and the cost multipliers 4
// instead of 2.
TEST_F(DataManagerTest, RebuildingReplacesTheTables) {
    data.SetupValues();
    EXPECT_EQ(data.globalUpgradeGainCost.size(), 7u);
    EXPECT_EQ(data.bigNumberCostMultipliersPerLevel.size(), 2u);
}

// Each reward value gets a label with both forms. 999 has no suffix to take, 1500 shows as 1.5K,
// and 2147483647 is the largest 32-bit integer, so it covers the top of the range. The getters
// return the plain table value with no bridge multiplier: entry 1 stays 1,500.
TEST_F(DataManagerTest, RewardTablesCarryShortAndFullFormLabels) {
    data.dailyRewardsValues = {999, 1500, 1240105};
    data.passiveIncomeRewardsValues = {0, 2147483647};
    data.SetupValues();

    EXPECT_EQ(data.dailyRewardMultiplierString,
              (std::vector<std::string>{"999 (999)", "1.5K (1.500)", "1.2M (1.240.105)"}));
    EXPECT_EQ(data.passiveIncomeRewardString, (std::vector<std::string>{"0 (0)", "2.1B (2.147.483.647)"}));
    EXPECT_EQ(Full(data.GetDailyReward(1)), "1.500");
    EXPECT_EQ(Full(data.GetPassiveIncomeReward(1)), "2.147.483.647");
}

TEST_F(DataManagerTest, TeamPricesAreOnceTwiceAndThreeTimesTheCurve) {
    using Price = BigNumber (BridgeDataManager::*)(WorkerColor, int, int) const;
    // Member function pointers let one loop run the same checks over three upgrades. The curve is
    // held by reference, so a case reads the vector inside the fixture's data and does not carry a
    // copy.
    struct Case {
        const char* upgrade;
        Price price;
        const std::vector<BigNumber>& curve;
    };
    const std::vector<Case> cases = {
        {"worker count", &BridgeDataManager::GetWorkerUpgradeWorkerNumberCost, data.workerUpgradeWorkerNumberCost},
        {"power", &BridgeDataManager::GetWorkerUpgradePowerCost, data.workerUpgradePowerCost},
        {"critical", &BridgeDataManager::GetWorkerUpgradeCriticalCost, data.workerUpgradeCriticalCost},
    };
    const BigNumber bridgeMultiplier("1.5K");
    for (const Case& c : cases) {
        // Bridge 1 multiplies by 1.5K and level 2 of the curve is 3,000, so red pays 1,500 * 3,000
        // = 4,500,000. The parentheses are needed, because a call binds tighter than the .*
        // operator.
        const BigNumber red = (data.*c.price)(WorkerColor::RED, 1, 2);
        // Ties the price to the curve named in the case, while the literal in the following check
        // fixes the amount itself.
        EXPECT_EQ(Full(red), Full(bridgeMultiplier * c.curve[2])) << c.upgrade;
        EXPECT_EQ(Full(red), "4.500.000") << c.upgrade;
        EXPECT_EQ(Full((data.*c.price)(WorkerColor::BLUE, 1, 2)), "9.000.000") << c.upgrade;
        EXPECT_EQ(Full((data.*c.price)(WorkerColor::YELLOW, 1, 2)), "13.500.000") << c.upgrade;
    }
}

// One gain level indexes two curves of the same shape. The price is multiplied by the bridge's
// cost multiplier and the income by its reward multiplier: on bridge 0 level 1 costs 200 * 1 and
// pays 200 * 2 = 400 per segment.
TEST_F(DataManagerTest, GainLevelMovesBothItsPriceAndTheMoneyPerSegment) {
    EXPECT_EQ(Full(data.GetGlobalUpgradeGainCost(0, 1)), "200");
    EXPECT_EQ(Full(data.GetMoneyPerSegmentReward(0, 1)), "400");
    EXPECT_EQ(Full(data.GetGlobalUpgradeGainCost(0, 2)), "3.000");
    EXPECT_EQ(Full(data.GetMoneyPerSegmentReward(0, 2)), "6.000");
    // The second bridge: cost multiplier 1.5K, reward multiplier 10K.
    EXPECT_EQ(Full(data.GetGlobalUpgradeGainCost(1, 2)), "4.500.000");
    // The curve holds 3,000 at level 2, and 3,000 * 10,000 = 30,000,000.
    EXPECT_EQ(Full(data.GetMoneyPerSegmentReward(1, 2)), "30.000.000");
    EXPECT_EQ(Full(data.GetGlobalUpgradeSpeedCost(1, 1)), "300.000");
}

// Two texts are spoiled in different places. An unreadable base turns its whole curve to zero, and
// an unreadable multiplier turns the prices of its own bridge to zero, since it is a factor in
// each of them.
TEST_F(DataManagerTest, TextsThatDoNotReadAsNumbersGiveZeroPrices) {
    data.workerUpgradePowerCostBaseValue = "ten";
    data.costMultipliersPerLevel = {"1", "lots"};
    data.SetupValues();

    // Bridge 0 has the readable multiplier 1, so this zero can come from the power curve alone.
    // The gain checks that follow are the reverse: a good curve, with a bad multiplier on bridge 1
    // and a good one on bridge 0.
    EXPECT_EQ(Full(data.GetWorkerUpgradePowerCost(WorkerColor::RED, 0, 3)), "0");
    EXPECT_EQ(Full(data.GetGlobalUpgradeGainCost(1, 1)), "0");
    EXPECT_EQ(Full(data.GetGlobalUpgradeGainCost(0, 1)), "200");
}

// An index below the table takes entry 0 and one above it takes the last entry. Gain level -3 on
// bridge 0 reads the 10 at level 0 and doubles it to 20, and bridge 5 reads the reward multiplier
// of bridge 1, 10K.
TEST_F(DataManagerTest, LookupsOutsideATableClampToItAndWarnOncePerTable) {
    struct Case {
        const char* what;
        std::string got;
        std::string expected;
        const char* warning;  // null: the index is inside the table
    };
    // The lookups run while this list is being built, so their warnings are already in the log
    // when the loop starts. Each failing row uses a table no other row overruns, which is what
    // lets the loop expect exactly one line per warning.
    const std::vector<Case> cases = {
        {"power level past the curve", Full(data.GetWorkerUpgradePowerCost(WorkerColor::RED, 0, 75)),
         Full(data.workerUpgradePowerCost.back()), "workerUpgradePowerCost has no entry 75 (21 entries); using entry 20"},
        {"negative gain level", Full(data.GetMoneyPerSegmentReward(0, -3)), "20",
         "globalUpgradeProfitValue has no entry -3"},
        {"bridge past the tables", Full(data.GetBridgeRewardMultiplier(5)), "10.000",
         "rewardMultipliersPerLevel has no entry 5 (2 entries); using entry 1"},
        {"level-up scale past the last bridge", std::to_string(data.GetPlayerLevelScale(3)), "30",
         "playerLevelPerGameLevel has no entry 3"},
        {"team timers of a missing bridge", std::to_string(data.GetTeamTimers(2)[2]), std::to_string(35.0f),
         "teamTimersPerGameLevel has no entry 2"},
        {"reward range of a missing bridge", std::to_string(data.GetLevelUpRewardRange(-1).y), "10",
         "levelUpRewardMultiplierDiggedCubeReward has no entry -1"},
        {"max level of a missing bridge", std::to_string(data.GetMaxLevelPower(9)), "20",
         "workerUpgradeMaxLevelPower has no entry 9"},
        {"last valid entry", std::to_string(data.GetPlayerLevelScale(2)), "30", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what;
        if (c.warning) {
            EXPECT_EQ(RecentLinesContaining(c.warning), 1) << c.what;
        }
    }
    // Eight rows, of which the last stays inside its table, leave seven warnings.
    EXPECT_EQ(EconomyWarnings(), 7);

    // A second read of the same tables adds nothing to the log.
    data.GetWorkerUpgradePowerCost(WorkerColor::BLUE, 0, 99);
    // The index differs from the earlier 5, yet no line is added: the warning is remembered per
    // table and not per index.
    data.GetBridgeRewardMultiplier(7);
    EXPECT_EQ(EconomyWarnings(), 7);
}

// With no entry to clamp to, the multiplier counts as zero, and so does the product, although the
// profit curve still holds 200 at level 1. Two reads on two bridges share one warning.
TEST_F(DataManagerTest, AnEmptyTableGivesZeroWithOneWarning) {
    data.rewardMultipliersPerLevel.clear();
    data.SetupValues();

    EXPECT_EQ(Full(data.GetMoneyPerSegmentReward(0, 1)), "0");
    EXPECT_EQ(Full(data.GetMoneyPerSegmentReward(1, 2)), "0");
    EXPECT_EQ(RecentLinesContaining("rewardMultipliersPerLevel is empty"), 1);
}

// The curve's length follows the last max level, so a larger number earlier in the table allows
// levels the curve does not hold. Here bridge 0 allows power level 30 while the curve ends at 20.
// The report comes from SetupValues, before any lookup.
TEST_F(DataManagerTest, MaxLevelTablesWhoseLastEntryIsNotTheLargestAreReported) {
    data.workerUpgradeMaxLevelPower = {30, 20};
    data.SetupValues();

    EXPECT_EQ(RecentLinesContaining("workerUpgradeMaxLevelPower[0] = 30 is above its last entry 20"), 1);
    EXPECT_EQ(data.workerUpgradePowerCost.size(), 21u);
}

// Power is 5 + (entry - 5) * level / cap, with the level held at the cap. Bridge 0 at level 5
// gives 5 + 15 * 5 / 10 = 12.5, and bridge 1 at level 10 gives 5 + 95 * 10 / 20 = 52.5.
TEST_F(DataManagerTest, PowerRunsFromLevelZeroToTheBridgeEntryAtTheBridgeCap) {
    struct Case {
        int bridge;
        int level;
        float power;
    };
    const std::vector<Case> cases = {
        {0, 0, 5.0f}, {0, 5, 12.5f}, {0, 10, 20.0f}, {0, 14, 20.0f},  // cap 10, entry 20
        {1, 0, 5.0f}, {1, 10, 52.5f}, {1, 20, 100.0f}, {1, 60, 100.0f},  // cap 20, entry 100
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(data.GetWorkerPowerBaseValue(c.bridge, c.level), c.power)
            << "bridge " << c.bridge << " level " << c.level;
    }
}

// Both values run from the first bridge's entry to the current bridge's entry in proportion to the
// level. Speed on bridge 1 at level 2 is 1.2 + 0.8 * 2 / 8 = 1.4, and critical at level 5 is 2 +
// 10 * 5 / 20 = 4.5.
TEST_F(DataManagerTest, SpeedAndCriticalStartFromTheFirstBridgeEntry) {
    // On the first bridge both ends are the same entry: the level changes nothing.
    EXPECT_FLOAT_EQ(data.GetBuildSpeedMultiplier(0, 1), 1.2f);
    EXPECT_FLOAT_EQ(data.GetBuildSpeedMultiplier(0, 4), 1.2f);
    EXPECT_FLOAT_EQ(data.GetWorkerCriticalValue(0, 1), 2.0f);
    EXPECT_FLOAT_EQ(data.GetWorkerCriticalValue(0, 10), 2.0f);
    // Speed divides by the last element of its max-level table (8), not the bridge's entry.
    EXPECT_FLOAT_EQ(data.GetBuildSpeedMultiplier(1, 2), 1.2f + 0.8f * 0.25f);
    EXPECT_FLOAT_EQ(data.GetBuildSpeedMultiplier(1, 8), 2.0f);
    // Critical divides by the bridge's own cap (20).
    EXPECT_FLOAT_EQ(data.GetWorkerCriticalValue(1, 5), 2.0f + 10.0f * 0.25f);
}

// The overloads without arguments take bridge and levels from BridgeGameManager::instance and must
// agree with the explicit ones.
TEST_F(DataManagerTest, LookupsWithoutLevelsReadTheGameManager) {
    BridgeGameManager game;
    // levelIndex counts from 1, so 2 selects bridge 1 in the zero-based tables.
    game.levelIndex = 2;
    game.globalLevelGain = 2;
    game.globalLevelSpeed = 1;
    game.workerLevelWorkerNumberYellow = 1;
    game.workerLevelPowerBlue = 2;
    game.workerLevelCriticalRed = 3;
    // The static pointer refers to a local object, so it has to be cleared before the test
    // returns, or later tests would read a destroyed manager.
    BridgeGameManager::instance = &game;

    EXPECT_EQ(Full(data.GetMoneyPerSegmentReward()), Full(data.GetMoneyPerSegmentReward(1, 2)));
    EXPECT_EQ(Full(data.GetGlobalUpgradeGainCost()), Full(data.GetGlobalUpgradeGainCost(1, 2)));
    EXPECT_EQ(Full(data.GetGlobalUpgradeSpeedCost()), Full(data.GetGlobalUpgradeSpeedCost(1, 1)));
    EXPECT_EQ(Full(data.GetWorkerUpgradeWorkerNumberCostYellow()),
              Full(data.GetWorkerUpgradeWorkerNumberCost(WorkerColor::YELLOW, 1, 1)));
    EXPECT_EQ(Full(data.GetWorkerUpgradePowerCostBlue()), Full(data.GetWorkerUpgradePowerCost(WorkerColor::BLUE, 1, 2)));
    EXPECT_EQ(Full(data.GetWorkerUpgradeCriticalCostRed()),
              Full(data.GetWorkerUpgradeCriticalCost(WorkerColor::RED, 1, 3)));

    // Also sets up the last check: with no game manager the lookup gives zero.
    BridgeGameManager::instance = nullptr;
    EXPECT_EQ(Full(data.GetMoneyPerSegmentReward()), "0");
}

TEST(DataManagerFields, ReadFromSceneJsonAndSurviveACopy) {
    // A brace list becomes a JSON object when each element is a pair that starts with a string,
    // and an array otherwise. That is why {{1, 2}, {3, 4}} stays a list of pairs. Whole numbers
    // are mixed into float fields on purpose to show that both are accepted.
    const json fields = {
        {"segmentStrengthValuePerBridge", {12, 18}},
        {"teamTimersPerGameLevel", {{1, 2, 3}, {4.5, 5, 6}}},
        {"levelUpRewardMultiplierDiggedCubeReward", {{1, 2}, {3, 4}}},
        {"costMultipliersPerLevel", {"1", "2K"}},
        {"workerUpgradeCriticalValue", {1.5, 3}},
        {"doubleCashEventDuration", 120},
    };
    BridgeDataManager read;
    JsonFieldReader reader(fields, JsonFieldReader::Pass::Values);
    read.Reflect(reader);

    EXPECT_EQ(read.segmentStrengthValuePerBridge, (BridgeDataManager::Vector2Int{12, 18}));
    // Stops the test here on a wrong size, because the next check indexes row 1.
    ASSERT_EQ(read.teamTimersPerGameLevel.size(), 2u);
    EXPECT_FLOAT_EQ(read.teamTimersPerGameLevel[1][0], 4.5f);
    EXPECT_EQ(read.levelUpRewardMultiplierDiggedCubeReward,
              (std::vector<BridgeDataManager::Vector2Int>{{1, 2}, {3, 4}}));
    EXPECT_FLOAT_EQ(read.doubleCashEventDuration, 120.0f);
    EXPECT_FLOAT_EQ(read.doubleCashButtonDuration, 7.0f);  // absent: the default stays

    // Template copies write every field and read it into a fresh component.
    PathReferenceEncoder paths;
    JsonFieldWriter writer(paths);
    read.Reflect(writer);
    BridgeDataManager copy;
    JsonFieldReader copyReader(writer.Result(), JsonFieldReader::Pass::Values);
    copy.Reflect(copyReader);
    JsonFieldWriter copyWriter(paths);
    copy.Reflect(copyWriter);
    // Comparing the two written results covers whatever Reflect visits, so a field added to
    // Reflect is checked without a change here.
    EXPECT_EQ(copyWriter.Result(), writer.Result());
}

// The rows are a pair with one number, a pair with a fraction where integers belong, a timer row
// with two numbers instead of three, and a plain number in place of the list. The error has to
// carry the field name, since that is what leads to the bad entry in a scene.
TEST(DataManagerFields, MalformedPairsNameTheirField) {
    struct Case {
        json fields;
        const char* field;
    };
    const std::vector<Case> cases = {
        {{{"segmentStrengthValuePerBridge", {10}}}, "segmentStrengthValuePerBridge"},
        {{{"levelUpRewardMultiplierDiggedCubeReward", {{5, 10}, {1.5, 2}}}}, "levelUpRewardMultiplierDiggedCubeReward"},
        {{{"teamTimersPerGameLevel", {{10, 20}}}}, "teamTimersPerGameLevel"},
        {{{"teamTimersPerGameLevel", 3}}, "teamTimersPerGameLevel"},
    };
    for (const Case& c : cases) {
        BridgeDataManager data;
        JsonFieldReader reader(c.fields, JsonFieldReader::Pass::Values);
        try {
            data.Reflect(reader);
            // Reached when Reflect accepts the bad value. Without it a missing exception would let
            // the case pass.
            ADD_FAILURE() << "no error for " << c.fields.dump();
        } catch (const FieldError& error) {
            EXPECT_EQ(error.field, c.field) << error.what();
        }
    }
}

// The economy the game ships: one table entry for every bridge of the scene list, the level-up
// scale one longer, caps inside their curves, and prices that rise with every level.
TEST(ShippedEconomy, CoversEveryBridgeAndEveryReachableLevel) {
    RegisterGameComponents();
    SceneManager::LoadSceneList(std::string(BW_SOURCE_DIR) + "/scenes/scene_list.json");
    // One scene in the list is not a bridge. The count is taken before Reset, which follows at
    // once so that the loaded list does not leak into other tests.
    const int bridgeCount = static_cast<int>(SceneManager::SceneList().size()) - 1;
    SceneManager::Reset();
    // Keeps the loops below from passing on a nearly empty list.
    ASSERT_GE(bridgeCount, 3);

    // The scene stays alive to the end of the test, because root and data are plain pointers to
    // objects reached through it.
    std::unique_ptr<Scene> scene = SceneLoader::LoadFile(std::string(BW_SOURCE_DIR) + "/scenes/templates/economy.json");
    GameObject* root = scene->Template("DataManager");
    ASSERT_NE(root, nullptr);
    BridgeDataManager* data = root->GetComponent<BridgeDataManager>();
    ASSERT_NE(data, nullptr);
    // Cleared after loading and before SetupValues, so the final count covers building the tables
    // and reading them, but not the load.
    Log::ClearRecent();
    data->SetupValues();

    EXPECT_EQ(data->costMultipliersPerLevel.size(), static_cast<size_t>(bridgeCount));
    EXPECT_EQ(data->rewardMultipliersPerLevel.size(), static_cast<size_t>(bridgeCount));
    EXPECT_EQ(data->playerLevelPerGameLevel.size(), static_cast<size_t>(bridgeCount + 1));
    EXPECT_EQ(data->dailyRewardsValues.size(), static_cast<size_t>(bridgeCount + 1));  // 0..all locations done
    EXPECT_EQ(data->passiveIncomeRewardsValues.size(), static_cast<size_t>(bridgeCount));
    // The tutorial's first red worker is bought from the starting balance of 500.
    const BigNumber firstWorker = data->GetWorkerUpgradeWorkerNumberCost(WorkerColor::RED, 0, 0);
    // Level 0 is the price of the first worker, as a team starts with none.
    EXPECT_TRUE(firstWorker <= BigNumber(500)) << Full(firstWorker);

    using Price = BigNumber (*)(const BridgeDataManager&, int bridge, int level);
    // Describes one rising series: where it starts, which getter gives its last level on a bridge,
    // and how to read a value.
    struct Upgrade {
        const char* name;
        int firstLevel;
        int (BridgeDataManager::*cap)(int) const;
        Price price;
    };
    // Worker count starts at 0 because a team can be empty, while the other upgrades start at
    // level 1. One colour per upgrade is enough, since a colour multiplies the whole curve by a
    // fixed factor and cannot change whether it rises.
    const std::vector<Upgrade> upgrades = {
        {"gain", 1, &BridgeDataManager::GetMaxLevelGain,
         [](const BridgeDataManager& d, int b, int l) { return d.GetGlobalUpgradeGainCost(b, l); }},
        {"money per segment", 1, &BridgeDataManager::GetMaxLevelGain,
         [](const BridgeDataManager& d, int b, int l) { return d.GetMoneyPerSegmentReward(b, l); }},
        {"speed", 1, &BridgeDataManager::GetMaxLevelSpeed,
         [](const BridgeDataManager& d, int b, int l) { return d.GetGlobalUpgradeSpeedCost(b, l); }},
        {"worker count", 0, &BridgeDataManager::GetMaxLevelWorkerNumber,
         [](const BridgeDataManager& d, int b, int l) { return d.GetWorkerUpgradeWorkerNumberCost(WorkerColor::YELLOW, b, l); }},
        {"power", 1, &BridgeDataManager::GetMaxLevelPower,
         [](const BridgeDataManager& d, int b, int l) { return d.GetWorkerUpgradePowerCost(WorkerColor::BLUE, b, l); }},
        {"critical", 1, &BridgeDataManager::GetMaxLevelCritical,
         [](const BridgeDataManager& d, int b, int l) { return d.GetWorkerUpgradeCriticalCost(WorkerColor::RED, b, l); }},
    };
    for (int bridge = 0; bridge < bridgeCount; ++bridge) {
        EXPECT_EQ(data->GetTeamTimers(bridge).size(), 3u);
        EXPECT_GT(data->GetLevelUpRewardRange(bridge).y, 0) << "bridge " << bridge;
        for (const Upgrade& upgrade : upgrades) {
            // Starts at zero for each upgrade on each bridge, so the first value has to be above
            // zero. That also catches a text that did not read as a number.
            BigNumber previous;
            // The cap itself is included, so a curve that ends one level short would be clamped,
            // repeat its last value and fail the strict comparison.
            for (int level = upgrade.firstLevel; level <= (data->*upgrade.cap)(bridge); ++level) {
                const BigNumber value = upgrade.price(*data, bridge, level);
                EXPECT_TRUE(value > previous) << upgrade.name << " bridge " << bridge << " level " << level << ": "
                                              << Full(value) << " after " << Full(previous);
                previous = value;
            }
        }
    }
    EXPECT_EQ(EconomyWarnings(), 0) << "every read stays inside its table";
}

}  // namespace
}  // namespace bw
