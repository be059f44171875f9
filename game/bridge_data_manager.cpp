/*
 * Holds the balancing numbers of the bridge game and turns them into prices, payouts and upgrade
 * strengths. The authored fields come in through Reflect; Awake publishes the instance and calls
 * SetupValues, which parses the multipliers and precomputes six upgrade curves, so the fields must
 * be filled before that or SetupValues run again. A price is then the bridge's multiplier times a
 * curve entry, times a colour factor for workers, while upgrade strengths are interpolated between
 * a start and an end value. Bridges and levels index the tables from 0, and a bad index is clamped
 * with a single warning per table instead of failing. The overloads that take no bridge read the
 * live levels from BridgeGameManager.
 */
#include "game/bridge_data_manager.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "game/bridge_game_manager.h"

namespace bw {

namespace {

using nlohmann::json;

// Colour factor of the worker upgrade prices: red pays the curve, blue twice, yellow three times.
constexpr std::array<float, 3> kColorCostFactor{1.0f, 2.0f, 3.0f};

// Checks shape and types before converting, so bad data surfaces as a FieldError and never as a
// JSON library exception. Only integers pass: [1, 2] is read, while [1, 2.0] is refused because
// the library stores 2.0 as a float.
BridgeDataManager::Vector2Int ReadVector2Int(const json& in) {
    if (!in.is_array() || in.size() != 2 || !in[0].is_number_integer() || !in[1].is_number_integer()) {
        throw FieldError::Expected("an array of 2 integers [x, y]", in);
    }
    return {in[0].get<int>(), in[1].get<int>()};
}

// Writes the same [x, y] form that ReadVector2Int accepts; change the two together or saved data
// no longer loads.
json WriteVector2Int(const BridgeDataManager::Vector2Int& value) { return json::array({value.x, value.y}); }

// level / maxLevel for a Lerp; a cap of 0 or less counts every level as at the cap.
float LevelFraction(int level, int maxLevel) {
    // Also keeps 0 / 0 out of the interpolation: the NaN would pass straight through the clamp in
    // Lerp.
    if (maxLevel <= 0) {
        return 1.0f;
    }
    // The casts come before the division because integer division would give 0 for every level
    // below the cap. The result may exceed 1 (level 30 of 20 gives 1.5); Lerp clamps it.
    return static_cast<float>(level) / static_cast<float>(maxLevel);
}

// The enum's numeric value picks the factor, so reordering WorkerColor would move the prices
// between teams. A price of 100 stays 100 at index 0 and becomes 200 at index 1 and 300 at index
// 2. Index 0 and values outside the table return the price unscaled.
BigNumber ScaledByColor(const BigNumber& price, WorkerColor color) {
    const int index = static_cast<int>(color);
    if (index <= 0 || index >= static_cast<int>(kColorCostFactor.size())) {
        return price;
    }
    return price * kColorCostFactor[index];
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Building

std::array<BridgeDataManager::CurveFields, BridgeDataManager::kCurveCount> BridgeDataManager::Curves() {
    // Each record points at this object's own members, in the order name, offset, base, linear
    // step, exponential step, max-level table, entries, labels; SetupValues reads the first ones
    // and fills the last two through them. Gain cost and profit share one max-level table and so
    // have equal length. Raising kCurveCount without adding a record here would leave an empty one
    // whose pointers SetupValues follows.
    return {{
        {"globalUpgradeGainCost", &globalUpgradeGainCostOffset, &globalUpgradeGainCostBaseValue,
         &globalUpgradeGainCostIncreasePerUpgradeLevelLinear, &globalUpgradeGainCostIncreasePerUpgradeLevelExponential,
         &globalUpgradeMaxLevelGain, &globalUpgradeGainCost, &globalUpgradeGainCostString},
        {"globalUpgradeProfitValue", &globalUpgradeGainValueOffset, &globalUpgradeGainValueBaseValue,
         &globalUpgradeGainValueIncreasePerUpgradeLevelLinear, &globalUpgradeGainValueIncreasePerUpgradeLevelExponential,
         &globalUpgradeMaxLevelGain, &globalUpgradeProfitValue, &globalUpgradeGainValueString},
        {"globalUpgradeSpeedCost", &globalUpgradeSpeedCostOffset, &globalUpgradeSpeedCostBaseValue,
         &globalUpgradeSpeedCostIncreasePerUpgradeLevelLinear, &globalUpgradeSpeedCostIncreasePerUpgradeLevelExponential,
         &globalUpgradeMaxLevelSpeed, &globalUpgradeSpeedCost, &globalUpgradeSpeedCostString},
        {"workerUpgradeWorkerNumberCost", &workerUpgradeWorkerNumberCostOffset, &workerUpgradeWorkerNumberCostBaseValue,
         &workerUpgradeWorkerNumberCostIncreasePerUpgradeLevelLinear,
         &workerUpgradeWorkerNumberCostIncreasePerUpgradeLevelExponential, &workerUpgradeMaxLevelWorkerNumber,
         &workerUpgradeWorkerNumberCost, &workerUpgradeWorkerNumberCostString},
        {"workerUpgradePowerCost", &workerUpgradePowerCostOffset, &workerUpgradePowerCostBaseValue,
         &workerUpgradePowerCostIncreasePerUpgradeLevelLinear, &workerUpgradePowerCostIncreasePerUpgradeLevelExponential,
         &workerUpgradeMaxLevelPower, &workerUpgradePowerCost, &workerUpgradePowerCostString},
        {"workerUpgradeCriticalCost", &workerUpgradeCriticalCostOffset, &workerUpgradeCriticalCostBaseValue,
         &workerUpgradeCriticalCostIncreasePerUpgradeLevelLinear,
         &workerUpgradeCriticalCostIncreasePerUpgradeLevelExponential, &workerUpgradeMaxLevelCritical,
         &workerUpgradeCriticalCost, &workerUpgradeCriticalCostString},
    }};
}

// The read side of Curves(): same names in the same order, so an index means the same curve in
// both. A new curve has to be added to each list.
std::array<BridgeDataManager::CurveTable, BridgeDataManager::kCurveCount> BridgeDataManager::CurveTables() const {
    return {{
        {"globalUpgradeGainCost", globalUpgradeGainCost, globalUpgradeGainCostString},
        {"globalUpgradeProfitValue", globalUpgradeProfitValue, globalUpgradeGainValueString},
        {"globalUpgradeSpeedCost", globalUpgradeSpeedCost, globalUpgradeSpeedCostString},
        {"workerUpgradeWorkerNumberCost", workerUpgradeWorkerNumberCost, workerUpgradeWorkerNumberCostString},
        {"workerUpgradePowerCost", workerUpgradePowerCost, workerUpgradePowerCostString},
        {"workerUpgradeCriticalCost", workerUpgradeCriticalCost, workerUpgradeCriticalCostString},
    }};
}

// Computes base^(exponential * n) * (linear * n) + offset with n = k + 1, so that entry 0 already
// contains one full step instead of a factor of zero. With base 2, exponential 1, linear 3 and
// offset 10, entry 0 is 2 * 3 + 10 = 16 and entry 1 is 4 * 6 + 10 = 34. The offset is added last
// and does not grow with the level.
BigNumber BridgeDataManager::CurveEntry(const BigNumber& base, int offset, float linear, float exponential, int k) {
    const float n = static_cast<float>(k + 1);
    return BigNumber::Pow(base, exponential * n) * (linear * n) + BigNumber(offset);
}

std::string BridgeDataManager::Label(const BigNumber& value) {
    return value.GetString() + " (" + value.GetStringFull() + ")";
}

// Rebuilds every derived table from the authored fields. Each table is cleared first, so it can be
// called again after a field changes; until then the lookups keep returning the old values.
void BridgeDataManager::SetupValues() {
    // The tables are about to get new contents, so each may warn once more.
    warnedTables.clear();

    bigNumberCostMultipliersPerLevel.clear();
    // The multipliers are authored as text and parsed into BigNumber here. Order is kept: entry i
    // belongs to bridge i.
    for (const std::string& text : costMultipliersPerLevel) {
        bigNumberCostMultipliersPerLevel.emplace_back(text);
    }
    bigNumberRewardMultipliersPerLevel.clear();
    for (const std::string& text : rewardMultipliersPerLevel) {
        bigNumberRewardMultipliersPerLevel.emplace_back(text);
    }

    // Values and labels are filled in step, so the same index in both lists means the same reward.
    dailyRewardMultiplier.clear();
    dailyRewardMultiplierString.clear();
    for (int amount : dailyRewardsValues) {
        dailyRewardMultiplier.emplace_back(amount);
        dailyRewardMultiplierString.push_back(Label(dailyRewardMultiplier.back()));
    }
    passiveIncomeReward.clear();
    passiveIncomeRewardString.clear();
    for (int amount : passiveIncomeRewardsValues) {
        passiveIncomeReward.emplace_back(amount);
        passiveIncomeRewardString.push_back(Label(passiveIncomeReward.back()));
    }

    for (const CurveFields& curve : Curves()) {
        curve.entries->clear();
        curve.labels->clear();
        // The last bridge's cap sets the length, plus one because levels run from 0 up to and
        // including the cap: caps {10, 20, 25} give 26 entries, 0 to 25. The empty test must come
        // first, since back() on an empty vector is undefined. A last cap of -1 or lower gives
        // length 0.
        const int length = curve.maxLevels->empty() ? 0 : std::max(curve.maxLevels->back() + 1, 0);
        // Only a warning: the loop below then adds nothing, and EntryAt answers each lookup in
        // this curve with a default BigNumber.
        if (length == 0) {
            Log::Warningf("BridgeDataManager: {} has no levels: its max-level table is empty or ends below 0",
                          curve.name);
        }
        // The base is converted once per curve, as it is the same for all its entries.
        const BigNumber base(*curve.baseValue);
        curve.entries->reserve(length);
        curve.labels->reserve(length);
        for (int k = 0; k < length; ++k) {
            curve.entries->push_back(CurveEntry(base, *curve.offset, *curve.linear, *curve.exponential, k));
            curve.labels->push_back(Label(curve.entries->back()));
        }
    }

    // Every level a bridge allows must have a curve entry, and the curves end at the last entry.
    const std::array<std::pair<const char*, const std::vector<int>*>, 5> maxLevelTables{{
        {"globalUpgradeMaxLevelGain", &globalUpgradeMaxLevelGain},
        {"globalUpgradeMaxLevelSpeed", &globalUpgradeMaxLevelSpeed},
        {"workerUpgradeMaxLevelWorkerNumber", &workerUpgradeMaxLevelWorkerNumber},
        {"workerUpgradeMaxLevelPower", &workerUpgradeMaxLevelPower},
        {"workerUpgradeMaxLevelCritical", &workerUpgradeMaxLevelCritical},
    }};
    for (const auto& [name, table] : maxLevelTables) {
        for (size_t i = 0; i < table->size(); ++i) {
            // With caps {10, 30, 25} the curves stop at entry 25, so bridge 1 would pay the price
            // of entry 25 for levels 26 to 30. An empty table never gets here, which keeps back()
            // valid.
            if ((*table)[i] > table->back()) {
                Log::Warningf("BridgeDataManager: {}[{}] = {} is above its last entry {}; higher levels read entry {}",
                              name, i, (*table)[i], table->back(), table->back());
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Clamped lookups

void BridgeDataManager::WarnOnce(const void* table, const std::string& text) const {
    // The table's address is the key, so a second bad index in the same table stays silent even if
    // it differs from the first. The tables are members, so their addresses hold while their
    // contents are rebuilt.
    if (std::find(warnedTables.begin(), warnedTables.end(), table) != warnedTables.end()) {
        return;
    }
    warnedTables.push_back(table);
    Log::Warning(text);
}

// The common lookup behind the getters below: a valid index returns its entry, any other one the
// nearest entry. With 5 entries, index 7 gives entry 4 and index -1 gives entry 0. The result is a
// copy, so callers can't change the table through it.
template <class T>
T BridgeDataManager::EntryAt(const std::vector<T>& table, int index, const char* tableName) const {
    const int count = static_cast<int>(table.size());
    if (index >= 0 && index < count) {
        return table[index];
    }
    // Has to be handled before the clamp, whose upper bound would be -1, below its lower bound,
    // which std::clamp does not allow.
    if (count == 0) {
        WarnOnce(&table, fmt::format("BridgeDataManager: {} is empty; reading {} gives 0", tableName, index));
        return T{};
    }
    const int clamped = std::clamp(index, 0, count - 1);
    WarnOnce(&table, fmt::format("BridgeDataManager: {} has no entry {} ({} entries); using entry {}", tableName,
                                 index, count, clamped));
    return table[clamped];
}

// levelIndex counts from 1 and the tables from 0, so level 3 reads entry 2. Without a game manager
// the first bridge is assumed. A levelIndex of 0 gives -1, which EntryAt turns into entry 0 with a
// warning.
int BridgeDataManager::CurrentBridge() const {
    const BridgeGameManager* game = BridgeGameManager::instance;
    return game ? game->levelIndex - 1 : 0;
}

// Bridges past the end of the table keep the last multiplier, so prices stop scaling there until
// the table is extended.
BigNumber BridgeDataManager::GetBridgeCostMultiplier(int bridge) const {
    return EntryAt(bigNumberCostMultipliersPerLevel, bridge, "costMultipliersPerLevel");
}

BigNumber BridgeDataManager::GetBridgeRewardMultiplier(int bridge) const {
    return EntryAt(bigNumberRewardMultipliersPerLevel, bridge, "rewardMultipliersPerLevel");
}

// Minutes in the order red, blue, yellow, as Reflect reads them. An empty table gives three zeros.
std::array<float, 3> BridgeDataManager::GetTeamTimers(int bridge) const {
    return EntryAt(teamTimersPerGameLevel, bridge, "teamTimersPerGameLevel");
}

int BridgeDataManager::GetPlayerLevelScale(int index) const {
    return EntryAt(playerLevelPerGameLevel, index, "playerLevelPerGameLevel");
}

BridgeDataManager::Vector2Int BridgeDataManager::GetLevelUpRewardRange(int bridge) const {
    return EntryAt(levelUpRewardMultiplierDiggedCubeReward, bridge, "levelUpRewardMultiplierDiggedCubeReward");
}

// This cap limits gain levels per bridge, while the table's last entry also sets the length of
// both the gain cost and the profit curve.
int BridgeDataManager::GetMaxLevelGain(int bridge) const {
    return EntryAt(globalUpgradeMaxLevelGain, bridge, "globalUpgradeMaxLevelGain");
}

// GetBuildSpeedMultiplier does not divide by this per-bridge cap but by the table's last entry.
int BridgeDataManager::GetMaxLevelSpeed(int bridge) const {
    return EntryAt(globalUpgradeMaxLevelSpeed, bridge, "globalUpgradeMaxLevelSpeed");
}

int BridgeDataManager::GetMaxLevelWorkerNumber(int bridge) const {
    return EntryAt(workerUpgradeMaxLevelWorkerNumber, bridge, "workerUpgradeMaxLevelWorkerNumber");
}

int BridgeDataManager::GetMaxLevelPower(int bridge) const {
    return EntryAt(workerUpgradeMaxLevelPower, bridge, "workerUpgradeMaxLevelPower");
}

int BridgeDataManager::GetMaxLevelCritical(int bridge) const {
    return EntryAt(workerUpgradeMaxLevelCritical, bridge, "workerUpgradeMaxLevelCritical");
}

// Reads the list SetupValues built; the warning names the authored field, since that is the one to
// extend. No bridge multiplier is applied.
BigNumber BridgeDataManager::GetPassiveIncomeReward(int location) const {
    return EntryAt(passiveIncomeReward, location, "passiveIncomeRewardsValues");
}

// Days count from 0. As with passive income, the amount is not scaled by the bridge.
BigNumber BridgeDataManager::GetDailyReward(int day) const {
    return EntryAt(dailyRewardMultiplier, day, "dailyRewardsValues");
}

// ---------------------------------------------------------------------------------------------
// Prices and payouts

BigNumber BridgeDataManager::GetGlobalUpgradeGainCost(int bridge, int level) const {
    // The level is the one currently held, so entry 0 is the price quoted at level 0. With a
    // bridge multiplier of 5 and an entry of 34 the price is 170. Levels past the curve keep the
    // last entry's price.
    return GetBridgeCostMultiplier(bridge) * EntryAt(globalUpgradeGainCost, level, "globalUpgradeGainCost");
}

BigNumber BridgeDataManager::GetGlobalUpgradeSpeedCost(int bridge, int level) const {
    return GetBridgeCostMultiplier(bridge) * EntryAt(globalUpgradeSpeedCost, level, "globalUpgradeSpeedCost");
}

// The colour factor applies to the finished product, the curve's offset included: multiplier 5,
// entry 16 and factor 2 give 160. The power and critical prices are formed the same way from their
// own curves.
BigNumber BridgeDataManager::GetWorkerUpgradeWorkerNumberCost(WorkerColor color, int bridge, int level) const {
    const BigNumber entry = EntryAt(workerUpgradeWorkerNumberCost, level, "workerUpgradeWorkerNumberCost");
    return ScaledByColor(GetBridgeCostMultiplier(bridge) * entry, color);
}

BigNumber BridgeDataManager::GetWorkerUpgradePowerCost(WorkerColor color, int bridge, int level) const {
    const BigNumber entry = EntryAt(workerUpgradePowerCost, level, "workerUpgradePowerCost");
    return ScaledByColor(GetBridgeCostMultiplier(bridge) * entry, color);
}

BigNumber BridgeDataManager::GetWorkerUpgradeCriticalCost(WorkerColor color, int bridge, int level) const {
    const BigNumber entry = EntryAt(workerUpgradeCriticalCost, level, "workerUpgradeCriticalCost");
    return ScaledByColor(GetBridgeCostMultiplier(bridge) * entry, color);
}

// Uses the reward multipliers, not the cost ones, so income and prices can be tuned apart for each
// bridge. The gain level that picks the upgrade's price also picks this payout.
BigNumber BridgeDataManager::GetMoneyPerSegmentReward(int bridge, int gainLevel) const {
    return GetBridgeRewardMultiplier(bridge) * EntryAt(globalUpgradeProfitValue, gainLevel, "globalUpgradeProfitValue");
}

// Supplies the bridge and level of the running game. Without a game manager the result is a
// default BigNumber, which is a placeholder and not a real price; the other overloads of this kind
// do the same.
BigNumber BridgeDataManager::GetGlobalUpgradeGainCost() const {
    const BridgeGameManager* game = BridgeGameManager::instance;
    return game ? GetGlobalUpgradeGainCost(CurrentBridge(), game->globalLevelGain) : BigNumber();
}

BigNumber BridgeDataManager::GetGlobalUpgradeSpeedCost() const {
    const BridgeGameManager* game = BridgeGameManager::instance;
    return game ? GetGlobalUpgradeSpeedCost(CurrentBridge(), game->globalLevelSpeed) : BigNumber();
}

// Worker levels are kept per colour, so the colour selects both the level, and with it the curve
// entry, and the price factor.
BigNumber BridgeDataManager::GetWorkerUpgradeWorkerNumberCost(WorkerColor color) const {
    const BridgeGameManager* game = BridgeGameManager::instance;
    return game ? GetWorkerUpgradeWorkerNumberCost(color, CurrentBridge(), game->GetWorkerLevelWorkerNumber(color))
                : BigNumber();
}

BigNumber BridgeDataManager::GetWorkerUpgradePowerCost(WorkerColor color) const {
    const BridgeGameManager* game = BridgeGameManager::instance;
    return game ? GetWorkerUpgradePowerCost(color, CurrentBridge(), game->GetWorkerLevelPower(color)) : BigNumber();
}

BigNumber BridgeDataManager::GetWorkerUpgradeCriticalCost(WorkerColor color) const {
    const BridgeGameManager* game = BridgeGameManager::instance;
    return game ? GetWorkerUpgradeCriticalCost(color, CurrentBridge(), game->GetWorkerLevelCritical(color))
                : BigNumber();
}

BigNumber BridgeDataManager::GetMoneyPerSegmentReward() const {
    const BridgeGameManager* game = BridgeGameManager::instance;
    return game ? GetMoneyPerSegmentReward(CurrentBridge(), game->globalLevelGain) : BigNumber();
}

// ---------------------------------------------------------------------------------------------
// Upgrade values

float BridgeDataManager::Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// With multipliers {1.0, 1.5, 2.0} and a last cap of 20, bridge 2 at level 10 gives 1.0 + 1.0 *
// 0.5 = 1.5. Since the divisor is the last bridge's cap, bridge 1 at level 10 gives 1.25, even if
// 10 is its own cap.
float BridgeDataManager::GetBuildSpeedMultiplier(int bridge, int speedLevel) const {
    // The start is always the first bridge's entry and the divisor the table's last element.
    const int lastMaxLevel = globalUpgradeMaxLevelSpeed.empty() ? 0 : globalUpgradeMaxLevelSpeed.back();
    // An empty cap table makes the divisor 0, which LevelFraction treats as fully upgraded, so the
    // bridge's own entry is returned.
    return Lerp(EntryAt(globalSpeedBuildMultiplier, 0, "globalSpeedBuildMultiplier"),
                EntryAt(globalSpeedBuildMultiplier, bridge, "globalSpeedBuildMultiplier"),
                LevelFraction(speedLevel, lastMaxLevel));
}

// Runs from a start value shared by all bridges to the bridge's own value, reached at that
// bridge's own cap. From 10 to 50 with cap 20, level 5 gives 10 + 40 * 0.25 = 20.
float BridgeDataManager::GetWorkerPowerBaseValue(int bridge, int powerLevel) const {
    return Lerp(static_cast<float>(workerUpgradePowerValueLv0),
                static_cast<float>(EntryAt(workerUpgradePowerValue, bridge, "workerUpgradePowerValue")),
                LevelFraction(powerLevel, GetMaxLevelPower(bridge)));
}

// Starts at the first bridge's entry, like the build speed, but divides by the bridge's own cap.
// On bridge 0 both ends are the same entry, so the level does not change the result there.
float BridgeDataManager::GetWorkerCriticalValue(int bridge, int criticalLevel) const {
    return Lerp(EntryAt(workerUpgradeCriticalValue, 0, "workerUpgradeCriticalValue"),
                EntryAt(workerUpgradeCriticalValue, bridge, "workerUpgradeCriticalValue"),
                LevelFraction(criticalLevel, GetMaxLevelCritical(bridge)));
}

// The count is not rounded: from 1 to 4 workers with cap 6, level 3 gives 2.5. A caller that needs
// whole workers has to round it.
float BridgeDataManager::GetWorkerNumberValue(int bridge, int workerNumberLevel) const {
    return Lerp(static_cast<float>(workerUpgradeWorkerNumberValueLv0),
                static_cast<float>(EntryAt(workerUpgradeWorkerNumberValue, bridge, "workerUpgradeWorkerNumberValue")),
                LevelFraction(workerNumberLevel, GetMaxLevelWorkerNumber(bridge)));
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void BridgeDataManager::Reflect(FieldVisitor& v) {
    // The strings are the keys of the stored data, so renaming one cuts the field off from
    // existing data. Only authored inputs are listed; curves, labels and parsed multipliers are
    // left out because SetupValues derives them, and reading fields here does not rebuild them.
    v.Field("doubleCashButtonDuration", doubleCashButtonDuration);
    v.Field("doubleCashEventDuration", doubleCashEventDuration);
    v.Field("doubleCashAdButtonDuration", doubleCashAdButtonDuration);
    v.Field("doubleCashAdDuration", doubleCashAdDuration);
    v.Field("doublePowerButtonDuration", doublePowerButtonDuration);
    v.Field("doublePowerEventDuration", doublePowerEventDuration);
    v.Field("doubleSpeedButtonDuration", doubleSpeedButtonDuration);
    v.Field("doubleSpeedEventDuration", doubleSpeedEventDuration);
    v.Field("flyingFoodButtonDuration", flyingFoodButtonDuration);
    v.Field("flyingFoodMultiplierBuiltSegment", flyingFoodMultiplierBuiltSegment);
    v.Field("eventDelayMin", eventDelayMin);
    v.Field("eventDelayMax", eventDelayMax);

    // The writer and the reader of a Custom field must agree on one JSON form.
    v.Custom(
        "segmentStrengthValuePerBridge", [&](json& out) { out = WriteVector2Int(segmentStrengthValuePerBridge); },
        [&](const json& in) { segmentStrengthValuePerBridge = ReadVector2Int(in); });
    v.Custom(
        "teamTimersPerGameLevel",
        [&](json& out) {
            out = json::array();
            for (const std::array<float, 3>& minutes : teamTimersPerGameLevel) {
                out.push_back(json::array({minutes[0], minutes[1], minutes[2]}));
            }
        },
        [&](const json& in) {
            if (!in.is_array()) {
                throw FieldError::Expected("an array of [red, blue, yellow] minutes", in);
            }
            // Filled on the side and moved in at the end, so an entry that throws halfway leaves
            // the previous table whole.
            std::vector<std::array<float, 3>> read;
            for (const json& entry : in) {
                // The size is tested before the elements, as indexing a const JSON array past its
                // end is undefined. Whole numbers and fractions both pass, unlike in
                // ReadVector2Int: [5, 7.5, 10] is valid.
                if (!entry.is_array() || entry.size() != 3 || !entry[0].is_number() || !entry[1].is_number() ||
                    !entry[2].is_number()) {
                    throw FieldError::Expected("an array of 3 numbers [red, blue, yellow] minutes", entry);
                }
                read.push_back({entry[0].get<float>(), entry[1].get<float>(), entry[2].get<float>()});
            }
            teamTimersPerGameLevel = std::move(read);
        });
    v.Field("playerLevelPerGameLevel", playerLevelPerGameLevel);
    v.Custom(
        "levelUpRewardMultiplierDiggedCubeReward",
        [&](json& out) {
            out = json::array();
            for (const Vector2Int& range : levelUpRewardMultiplierDiggedCubeReward) {
                out.push_back(WriteVector2Int(range));
            }
        },
        [&](const json& in) {
            if (!in.is_array()) {
                throw FieldError::Expected("an array of [x, y] pairs", in);
            }
            // Same approach as for the team timers: one bad pair throws out of ReadVector2Int
            // before the old table is touched.
            std::vector<Vector2Int> read;
            for (const json& entry : in) {
                read.push_back(ReadVector2Int(entry));
            }
            levelUpRewardMultiplierDiggedCubeReward = std::move(read);
        });
    v.Field("dailyRewardsValues", dailyRewardsValues);
    v.Field("passiveIncomeRewardsValues", passiveIncomeRewardsValues);
    // Both multiplier lists stay text here and are parsed only in SetupValues.
    v.Field("costMultipliersPerLevel", costMultipliersPerLevel);
    v.Field("rewardMultipliersPerLevel", rewardMultipliersPerLevel);
    v.Field("globalUpgradeMaxLevelGain", globalUpgradeMaxLevelGain);
    v.Field("globalUpgradeMaxLevelSpeed", globalUpgradeMaxLevelSpeed);
    v.Field("workerUpgradeMaxLevelWorkerNumber", workerUpgradeMaxLevelWorkerNumber);
    v.Field("workerUpgradeMaxLevelPower", workerUpgradeMaxLevelPower);
    v.Field("workerUpgradeMaxLevelCritical", workerUpgradeMaxLevelCritical);
    v.Field("globalSpeedWalkMultiplier", globalSpeedWalkMultiplier);
    v.Field("globalSpeedBuildMultiplier", globalSpeedBuildMultiplier);
    // The Lv0 fields are single start values for all bridges; the lists without that suffix hold
    // the end value of each bridge.
    v.Field("workerUpgradeWorkerNumberValueLv0", workerUpgradeWorkerNumberValueLv0);
    v.Field("workerUpgradeWorkerNumberValue", workerUpgradeWorkerNumberValue);
    v.Field("workerUpgradePowerValueLv0", workerUpgradePowerValueLv0);
    v.Field("workerUpgradePowerValue", workerUpgradePowerValue);
    v.Field("workerUpgradeCriticalValue", workerUpgradeCriticalValue);

    // From here on come the four shape numbers of each curve, in the order CurveEntry needs them
    // explained: offset, base, linear step, exponential step.
    v.Field("globalUpgradeGainCostOffset", globalUpgradeGainCostOffset);
    v.Field("globalUpgradeGainCostBaseValue", globalUpgradeGainCostBaseValue);
    v.Field("globalUpgradeGainCostIncreasePerUpgradeLevelLinear", globalUpgradeGainCostIncreasePerUpgradeLevelLinear);
    v.Field("globalUpgradeGainCostIncreasePerUpgradeLevelExponential",
            globalUpgradeGainCostIncreasePerUpgradeLevelExponential);
    // These shape the curve that Curves() lists as globalUpgradeProfitValue; the stored keys say
    // GainValue.
    v.Field("globalUpgradeGainValueOffset", globalUpgradeGainValueOffset);
    v.Field("globalUpgradeGainValueBaseValue", globalUpgradeGainValueBaseValue);
    v.Field("globalUpgradeGainValueIncreasePerUpgradeLevelLinear", globalUpgradeGainValueIncreasePerUpgradeLevelLinear);
    v.Field("globalUpgradeGainValueIncreasePerUpgradeLevelExponential",
            globalUpgradeGainValueIncreasePerUpgradeLevelExponential);
    v.Field("globalUpgradeSpeedCostOffset", globalUpgradeSpeedCostOffset);
    v.Field("globalUpgradeSpeedCostBaseValue", globalUpgradeSpeedCostBaseValue);
    v.Field("globalUpgradeSpeedCostIncreasePerUpgradeLevelLinear", globalUpgradeSpeedCostIncreasePerUpgradeLevelLinear);
    v.Field("globalUpgradeSpeedCostIncreasePerUpgradeLevelExponential",
            globalUpgradeSpeedCostIncreasePerUpgradeLevelExponential);
    v.Field("workerUpgradeWorkerNumberCostOffset", workerUpgradeWorkerNumberCostOffset);
    v.Field("workerUpgradeWorkerNumberCostBaseValue", workerUpgradeWorkerNumberCostBaseValue);
    v.Field("workerUpgradeWorkerNumberCostIncreasePerUpgradeLevelLinear",
            workerUpgradeWorkerNumberCostIncreasePerUpgradeLevelLinear);
    v.Field("workerUpgradeWorkerNumberCostIncreasePerUpgradeLevelExponential",
            workerUpgradeWorkerNumberCostIncreasePerUpgradeLevelExponential);
    v.Field("workerUpgradePowerCostOffset", workerUpgradePowerCostOffset);
    v.Field("workerUpgradePowerCostBaseValue", workerUpgradePowerCostBaseValue);
    v.Field("workerUpgradePowerCostIncreasePerUpgradeLevelLinear", workerUpgradePowerCostIncreasePerUpgradeLevelLinear);
    v.Field("workerUpgradePowerCostIncreasePerUpgradeLevelExponential",
            workerUpgradePowerCostIncreasePerUpgradeLevelExponential);
    v.Field("workerUpgradeCriticalCostOffset", workerUpgradeCriticalCostOffset);
    v.Field("workerUpgradeCriticalCostBaseValue", workerUpgradeCriticalCostBaseValue);
    v.Field("workerUpgradeCriticalCostIncreasePerUpgradeLevelLinear",
            workerUpgradeCriticalCostIncreasePerUpgradeLevelLinear);
    v.Field("workerUpgradeCriticalCostIncreasePerUpgradeLevelExponential",
            workerUpgradeCriticalCostIncreasePerUpgradeLevelExponential);
}

// The fields must hold their values by now, since the tables are built from them at once. A
// manager that wakes later takes over the instance.
void BridgeDataManager::Awake() {
    instance = this;
    SetupValues();
}

void BridgeDataManager::OnDestroy() {
    // If another manager has already taken over, destroying this one must not clear the pointer to
    // it.
    if (instance == this) {
        instance = nullptr;
    }
}

}  // namespace bw
