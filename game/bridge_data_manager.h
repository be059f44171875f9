#pragma once
// BridgeDataManager: every tuning number of the economy, and the tables built from them.
//
//     BridgeDataManager* data = BridgeDataManager::instance;
//     BigNumber price = data->GetWorkerUpgradePowerCostBlue();   // at the game manager's levels
//     BigNumber pay = data->GetMoneyPerSegmentReward();
//     BigNumber later = data->GetGlobalUpgradeGainCost(0, 12);   // bridge 0 (scene 1), level 12
//
// The scene sets base texts ("1.5K"), growth factors and per-bridge tables; SetupValues (run at
// creation) expands the six cost and value curves into one BigNumber per upgrade level, so play
// only multiplies a stored per-bridge multiplier with a stored curve entry. The tables are never
// changed after they are built.
//
// Indices: a "bridge" argument is the game manager's levelIndex - 1 (scene 1 is bridge 0). The
// store may hold any level and a scene may hold short tables, so every lookup clamps its index
// to the table and writes one warning per table; an empty table gives zero.
//
// The economy of every bridge lives in one place, scenes/templates/economy.json (template
// "DataManager"), which every bridge scene includes.

#include <array>
#include <span>
#include <string>
#include <vector>

#include "construction/worker_types.h"
#include "core/big_number.h"
#include "engine/core/component.h"

namespace bw {

class BridgeDataManager : public Component {
public:
    // A range (x at the start, y at the end) or a pair. Scene files write [x, y].
    struct Vector2Int {
        int x = 0;
        int y = 0;
        friend bool operator==(const Vector2Int&, const Vector2Int&) = default;
    };

    // The manager of the running bridge scene, or null.
    static inline BridgeDataManager* instance = nullptr;

    // ---- Set by the scene: durations in seconds ----

    float doubleCashButtonDuration = 7.0f;
    float doubleCashEventDuration = 300.0f;
    float doubleCashAdButtonDuration = 7.0f;
    float doubleCashAdDuration = 300.0f;          // changed at run time by the ad reward
    float doublePowerButtonDuration = 7.0f;
    float doublePowerEventDuration = 10.0f;
    float doubleSpeedButtonDuration = 7.0f;
    float doubleSpeedEventDuration = 10.0f;
    float flyingFoodButtonDuration = 20.0f;
    float flyingFoodMultiplierBuiltSegment = 30.0f;  // the gift pays this many segment rewards
    float eventDelayMin = 15.0f;
    float eventDelayMax = 45.0f;

    // ---- Set by the scene: per-bridge tables (one entry per bridge) ----

    Vector2Int segmentStrengthValuePerBridge{10, 15};       // strength at the bridge start, end
    std::vector<std::array<float, 3>> teamTimersPerGameLevel;  // minutes: red, blue, yellow
    // One entry more than the bridges: a level up reads the entry past its bridge.
    std::vector<int> playerLevelPerGameLevel{10, 20, 30, 40, 50, 60};
    std::vector<Vector2Int> levelUpRewardMultiplierDiggedCubeReward{{5, 10},  {15, 20}, {25, 30},
                                                                    {35, 40}, {45, 50}, {55, 60}};
    std::vector<int> dailyRewardsValues;
    std::vector<int> passiveIncomeRewardsValues;             // per second, one per location
    std::vector<std::string> costMultipliersPerLevel;        // short texts
    std::vector<std::string> rewardMultipliersPerLevel;      // short texts
    std::vector<int> globalUpgradeMaxLevelGain{10, 20, 30, 40, 50, 60};
    std::vector<int> globalUpgradeMaxLevelSpeed{10, 20, 30, 40, 50, 60};
    std::vector<int> workerUpgradeMaxLevelWorkerNumber{10, 20, 30, 40, 50, 60};
    std::vector<int> workerUpgradeMaxLevelPower{10, 20, 30, 40, 50, 60};
    std::vector<int> workerUpgradeMaxLevelCritical{10, 20, 30, 40, 50, 60};
    std::vector<float> globalSpeedWalkMultiplier{1.2f, 1.4f, 1.6f, 1.8f, 2.0f, 2.2f};  // not read
    std::vector<float> globalSpeedBuildMultiplier{1.2f, 1.4f, 1.6f, 1.8f, 2.0f, 2.2f};
    int workerUpgradeWorkerNumberValueLv0 = 1;
    std::vector<int> workerUpgradeWorkerNumberValue{2, 3, 4, 5, 6, 7, 8, 9};
    int workerUpgradePowerValueLv0 = 5;
    std::vector<int> workerUpgradePowerValue{10, 20, 50, 100, 200, 500};
    std::vector<float> workerUpgradeCriticalValue{2.0f, 5.0f, 7.0f, 10.0f, 12.0f, 15.0f};  // percent

    // ---- Set by the scene: the six curves, entry[k] = Pow(Base, Exponential * n) * (Linear * n)
    //      + Offset with n = k + 1 ----

    int globalUpgradeGainCostOffset = 0;
    std::string globalUpgradeGainCostBaseValue = "0";
    float globalUpgradeGainCostIncreasePerUpgradeLevelLinear = 1.0f;
    float globalUpgradeGainCostIncreasePerUpgradeLevelExponential = 1.0f;

    int globalUpgradeGainValueOffset = 0;
    std::string globalUpgradeGainValueBaseValue = "0";
    float globalUpgradeGainValueIncreasePerUpgradeLevelLinear = 1.0f;
    float globalUpgradeGainValueIncreasePerUpgradeLevelExponential = 1.0f;

    int globalUpgradeSpeedCostOffset = 0;
    std::string globalUpgradeSpeedCostBaseValue = "0";
    float globalUpgradeSpeedCostIncreasePerUpgradeLevelLinear = 1.0f;
    float globalUpgradeSpeedCostIncreasePerUpgradeLevelExponential = 1.0f;

    int workerUpgradeWorkerNumberCostOffset = 0;
    std::string workerUpgradeWorkerNumberCostBaseValue = "0";
    float workerUpgradeWorkerNumberCostIncreasePerUpgradeLevelLinear = 1.0f;
    float workerUpgradeWorkerNumberCostIncreasePerUpgradeLevelExponential = 1.0f;

    int workerUpgradePowerCostOffset = 0;
    std::string workerUpgradePowerCostBaseValue = "0";
    float workerUpgradePowerCostIncreasePerUpgradeLevelLinear = 1.0f;
    float workerUpgradePowerCostIncreasePerUpgradeLevelExponential = 1.0f;

    int workerUpgradeCriticalCostOffset = 0;
    std::string workerUpgradeCriticalCostBaseValue = "0";
    float workerUpgradeCriticalCostIncreasePerUpgradeLevelLinear = 1.0f;
    float workerUpgradeCriticalCostIncreasePerUpgradeLevelExponential = 1.0f;

    // ---- Built by SetupValues ----

    std::vector<BigNumber> bigNumberCostMultipliersPerLevel;
    std::vector<BigNumber> bigNumberRewardMultipliersPerLevel;
    std::vector<BigNumber> dailyRewardMultiplier;
    std::vector<std::string> dailyRewardMultiplierString;   // labels: "1.5K (1.500)"
    std::vector<BigNumber> passiveIncomeReward;
    std::vector<std::string> passiveIncomeRewardString;

    // One entry per level 0 .. last element of the curve's max-level table.
    std::vector<BigNumber> globalUpgradeGainCost;
    std::vector<std::string> globalUpgradeGainCostString;
    std::vector<BigNumber> globalUpgradeProfitValue;        // the gain value curve
    std::vector<std::string> globalUpgradeGainValueString;
    std::vector<BigNumber> globalUpgradeSpeedCost;
    std::vector<std::string> globalUpgradeSpeedCostString;
    std::vector<BigNumber> workerUpgradeWorkerNumberCost;
    std::vector<std::string> workerUpgradeWorkerNumberCostString;
    std::vector<BigNumber> workerUpgradePowerCost;
    std::vector<std::string> workerUpgradePowerCostString;
    std::vector<BigNumber> workerUpgradeCriticalCost;
    std::vector<std::string> workerUpgradeCriticalCostString;

    // ---- Building ----

    // Builds every table from the scene fields; runs at creation. Calling it again rebuilds.
    void SetupValues();
    // One curve entry: Pow(parse(baseValue), exponential * n) * (linear * n) + offset, n = k + 1.
    static BigNumber CurveEntry(const BigNumber& base, int offset, float linear, float exponential, int k);
    // The inspection label of a value: short form + " (" + full form + ")".
    static std::string Label(const BigNumber& value);

    // ---- Prices and payouts at the game manager's bridge and levels ----
    // The price returned for level L is the price of going from L to L + 1.

    BigNumber GetGlobalUpgradeGainCost() const;
    BigNumber GetGlobalUpgradeSpeedCost() const;
    BigNumber GetWorkerUpgradeWorkerNumberCost(WorkerColor color) const;
    BigNumber GetWorkerUpgradeWorkerNumberCostRed() const { return GetWorkerUpgradeWorkerNumberCost(WorkerColor::RED); }
    BigNumber GetWorkerUpgradeWorkerNumberCostBlue() const { return GetWorkerUpgradeWorkerNumberCost(WorkerColor::BLUE); }
    BigNumber GetWorkerUpgradeWorkerNumberCostYellow() const { return GetWorkerUpgradeWorkerNumberCost(WorkerColor::YELLOW); }
    BigNumber GetWorkerUpgradePowerCost(WorkerColor color) const;
    BigNumber GetWorkerUpgradePowerCostRed() const { return GetWorkerUpgradePowerCost(WorkerColor::RED); }
    BigNumber GetWorkerUpgradePowerCostBlue() const { return GetWorkerUpgradePowerCost(WorkerColor::BLUE); }
    BigNumber GetWorkerUpgradePowerCostYellow() const { return GetWorkerUpgradePowerCost(WorkerColor::YELLOW); }
    BigNumber GetWorkerUpgradeCriticalCost(WorkerColor color) const;
    BigNumber GetWorkerUpgradeCriticalCostRed() const { return GetWorkerUpgradeCriticalCost(WorkerColor::RED); }
    BigNumber GetWorkerUpgradeCriticalCostBlue() const { return GetWorkerUpgradeCriticalCost(WorkerColor::BLUE); }
    BigNumber GetWorkerUpgradeCriticalCostYellow() const { return GetWorkerUpgradeCriticalCost(WorkerColor::YELLOW); }
    // Segment reward unit: bridge reward multiplier * globalUpgradeProfitValue[gain level].
    BigNumber GetMoneyPerSegmentReward() const;

    // ---- The same at an explicit bridge and level (tools, tests, previews) ----

    BigNumber GetGlobalUpgradeGainCost(int bridge, int level) const;
    BigNumber GetGlobalUpgradeSpeedCost(int bridge, int level) const;
    // The colour factor is 1 (red, no scaling), 2 (blue) or 3 (yellow).
    BigNumber GetWorkerUpgradeWorkerNumberCost(WorkerColor color, int bridge, int level) const;
    BigNumber GetWorkerUpgradePowerCost(WorkerColor color, int bridge, int level) const;
    BigNumber GetWorkerUpgradeCriticalCost(WorkerColor color, int bridge, int level) const;
    BigNumber GetMoneyPerSegmentReward(int bridge, int gainLevel) const;

    // ---- Per-bridge entries, clamped ----

    BigNumber GetBridgeCostMultiplier(int bridge) const;
    BigNumber GetBridgeRewardMultiplier(int bridge) const;
    std::array<float, 3> GetTeamTimers(int bridge) const;        // minutes: red, blue, yellow
    // playerLevelPerGameLevel[index]; a level up also reads index = bridge + 1.
    int GetPlayerLevelScale(int index) const;
    Vector2Int GetLevelUpRewardRange(int bridge) const;
    int GetMaxLevelGain(int bridge) const;
    int GetMaxLevelSpeed(int bridge) const;
    int GetMaxLevelWorkerNumber(int bridge) const;
    int GetMaxLevelPower(int bridge) const;
    int GetMaxLevelCritical(int bridge) const;
    // Passive income per second of location k of the canvas's location list.
    BigNumber GetPassiveIncomeReward(int location) const;
    BigNumber GetDailyReward(int day) const;

    // ---- Upgrade values at a level, before the game manager's modifiers ----
    // Lerp(a, b, t) = a + (b - a) * t with t clamped to 0..1, in single precision.

    // Lerp(globalSpeedBuildMultiplier[0], bridge entry, level / last of globalUpgradeMaxLevelSpeed).
    float GetBuildSpeedMultiplier(int bridge, int speedLevel) const;
    // Lerp(workerUpgradePowerValueLv0, bridge entry, level / bridge entry of the power max level).
    float GetWorkerPowerBaseValue(int bridge, int powerLevel) const;
    // Percent: Lerp(workerUpgradeCriticalValue[0], bridge entry, level / bridge max level).
    float GetWorkerCriticalValue(int bridge, int criticalLevel) const;
    // Lerp(workerUpgradeWorkerNumberValueLv0, bridge entry, level / bridge max level).
    float GetWorkerNumberValue(int bridge, int workerNumberLevel) const;
    static float Lerp(float a, float b, float t);

    // ---- Inspection ----

    // A built curve with its name and labels, in build order (gain cost, gain value, speed
    // cost, worker-count cost, power cost, critical cost).
    struct CurveTable {
        const char* name;
        const std::vector<BigNumber>& entries;
        const std::vector<std::string>& labels;
    };
    static constexpr int kCurveCount = 6;
    std::array<CurveTable, kCurveCount> CurveTables() const;

    // ---- Lifecycle ----

    const char* TypeName() const override { return "BridgeDataManager"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void OnDestroy() override;

private:
    // The scene fields and built tables of one curve, for the build loop.
    struct CurveFields {
        const char* name;
        const int* offset;
        const std::string* baseValue;
        const float* linear;
        const float* exponential;
        const std::vector<int>* maxLevels;
        std::vector<BigNumber>* entries;
        std::vector<std::string>* labels;
    };
    std::array<CurveFields, kCurveCount> Curves();

    // The entry at index, clamped to the table; one warning per table, zero for an empty one.
    template <class T>
    T EntryAt(const std::vector<T>& table, int index, const char* tableName) const;
    void WarnOnce(const void* table, const std::string& text) const;
    int CurrentBridge() const;

    mutable std::vector<const void*> warnedTables;
};

}  // namespace bw
