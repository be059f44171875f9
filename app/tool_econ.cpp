// bridgewright-econ: prints the economy of one bridge for designers: every table the data
// manager builds (each entry as short form and full form) and what each upgrade costs and is
// worth at every level of that bridge.
//
//     bridgewright-econ                 bridge of scene 1, as text
//     bridgewright-econ --scene 3 --csv
//     bridgewright-econ --file scenes/templates/economy.json --scene 2

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "core/big_number.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_loader.h"
#include "engine/render/render_components.h"
#include "game/bridge_data_manager.h"
#include "game/register_game_components.h"

namespace {

using bw::BigNumber;
using bw::BridgeDataManager;
using bw::WorkerColor;

// The scene's own data manager, else the one of an included template.
BridgeDataManager* FindDataManager(bw::Scene& scene) {
    // Roots are searched in order and the first match wins, so a manager placed in the scene goes
    // before one that a template brings.
    for (size_t i = 0; i < scene.RootCount(); ++i) {
        if (auto* found = scene.Root(i)->GetComponentInChildren<BridgeDataManager>(true)) {
            return found;
        }
    }
    // The returned pointer belongs to an object of the scene, here as above, so the caller must
    // keep the scene loaded while using it.
    for (const std::string& name : scene.Templates().Names()) {
        if (auto* found = scene.Template(name)->GetComponentInChildren<BridgeDataManager>(true)) {
            return found;
        }
    }
    return nullptr;
}

// One printed row: a table (or upgrade) name, an index (or level), and a value given either as
// a big number (short and full form) or as plain text.
struct Row {
    // PrintText starts a new heading whenever this name changes, so the rows of one table have to
    // be added one after the other.
    std::string table;
    int index;
    // For a plain value both forms hold the same text, so the CSV fills its short and full columns
    // in either case.
    std::string shortForm;
    std::string fullForm;
    bool isMoney;
};

Row MoneyRow(std::string table, int index, const BigNumber& value) {
    return {std::move(table), index, value.GetString(), value.GetStringFull(), true};
}

Row PlainRow(std::string table, int index, const std::string& value) {
    return {std::move(table), index, value, value, false};
}

// Six significant digits without trailing zeros: 1.50 becomes 1.5, and 1234567 becomes
// 1.23457e+06.
std::string Number(float value) { return fmt::format("{:g}", value); }

// The per-bridge entries and every built table, in build order.
std::vector<Row> TableRows(const BridgeDataManager& data, int bridge) {
    // Values looked up for the chosen bridge come first; the tables in the loops below are listed
    // whole, whichever bridge was chosen.
    std::vector<Row> rows;
    rows.push_back(MoneyRow("bridgeCostMultiplier", bridge, data.GetBridgeCostMultiplier(bridge)));
    rows.push_back(MoneyRow("bridgeRewardMultiplier", bridge, data.GetBridgeRewardMultiplier(bridge)));
    const std::array<float, 3> timers = data.GetTeamTimers(bridge);
    rows.push_back(PlainRow("teamTimersMinutes", bridge,
                            fmt::format("{} / {} / {}", Number(timers[0]), Number(timers[1]), Number(timers[2]))));
    // Two neighbouring entries are printed, so the scale of this bridge can be compared with the
    // next: --scene 3 is bridge 2 and shows indexes 2 and 3.
    rows.push_back(PlainRow("playerLevelPerGameLevel", bridge, std::to_string(data.GetPlayerLevelScale(bridge))));
    rows.push_back(
        PlainRow("playerLevelPerGameLevel", bridge + 1, std::to_string(data.GetPlayerLevelScale(bridge + 1))));
    const BridgeDataManager::Vector2Int reward = data.GetLevelUpRewardRange(bridge);
    rows.push_back(PlainRow("levelUpRewardMultiplierDiggedCubeReward", bridge,
                            fmt::format("{} .. {} segment rewards", reward.x, reward.y)));
    rows.push_back(PlainRow("globalUpgradeMaxLevelGain", bridge, std::to_string(data.GetMaxLevelGain(bridge))));
    rows.push_back(PlainRow("globalUpgradeMaxLevelSpeed", bridge, std::to_string(data.GetMaxLevelSpeed(bridge))));
    rows.push_back(PlainRow("workerUpgradeMaxLevelWorkerNumber", bridge,
                            std::to_string(data.GetMaxLevelWorkerNumber(bridge))));
    rows.push_back(PlainRow("workerUpgradeMaxLevelPower", bridge, std::to_string(data.GetMaxLevelPower(bridge))));
    rows.push_back(
        PlainRow("workerUpgradeMaxLevelCritical", bridge, std::to_string(data.GetMaxLevelCritical(bridge))));
    // This range is one field for the whole economy and is read without a bridge, so its row has
    // the fixed index 0.
    rows.push_back(PlainRow("segmentStrengthValuePerBridge", 0,
                            fmt::format("{} .. {}", data.segmentStrengthValuePerBridge.x,
                                        data.segmentStrengthValuePerBridge.y)));

    for (size_t i = 0; i < data.dailyRewardMultiplier.size(); ++i) {
        rows.push_back(MoneyRow("dailyRewardMultiplier", static_cast<int>(i), data.dailyRewardMultiplier[i]));
    }
    for (size_t i = 0; i < data.passiveIncomeReward.size(); ++i) {
        rows.push_back(MoneyRow("passiveIncomeReward", static_cast<int>(i), data.passiveIncomeReward[i]));
    }
    for (const BridgeDataManager::CurveTable& curve : data.CurveTables()) {
        for (size_t k = 0; k < curve.entries.size(); ++k) {
            rows.push_back(MoneyRow(curve.name, static_cast<int>(k), curve.entries[k]));
        }
    }
    return rows;
}

// What one upgrade costs (level -> level + 1) and is worth at every level of the bridge.
struct UpgradeRow {
    std::string upgrade;
    int level;
    // Kept as a number because the two printers format it differently: PrintText through Label,
    // PrintCsv as separate short and full columns.
    BigNumber price;
    std::string value;
};

// The loops include the maximum level and start at 1, except for worker numbers, which start at 0.
// With both maxima at 10, Gain gets ten rows and each team's Workers eleven.
std::vector<UpgradeRow> UpgradeRows(const BridgeDataManager& data, int bridge) {
    std::vector<UpgradeRow> rows;
    for (int level = 1; level <= data.GetMaxLevelGain(bridge); ++level) {
        rows.push_back({"Gain", level, data.GetGlobalUpgradeGainCost(bridge, level),
                        data.GetMoneyPerSegmentReward(bridge, level).GetString() + " per segment"});
    }
    for (int level = 1; level <= data.GetMaxLevelSpeed(bridge); ++level) {
        rows.push_back({"Speed", level, data.GetGlobalUpgradeSpeedCost(bridge, level),
                        "build speed x" + Number(data.GetBuildSpeedMultiplier(bridge, level))});
    }
    // Prices are asked for by team, while the power and critical values take only bridge and
    // level. Those values therefore repeat for the three teams, where the price may differ.
    for (WorkerColor color : {WorkerColor::RED, WorkerColor::BLUE, WorkerColor::YELLOW}) {
        const std::string team = bw::WorkerColorName(color);
        // The level is itself the number of workers, and a team can have none, so level 0 shows
        // the price of the first one.
        for (int level = 0; level <= data.GetMaxLevelWorkerNumber(bridge); ++level) {
            rows.push_back({"Workers " + team, level, data.GetWorkerUpgradeWorkerNumberCost(color, bridge, level),
                            std::to_string(level) + " workers"});
        }
        for (int level = 1; level <= data.GetMaxLevelPower(bridge); ++level) {
            rows.push_back({"Power " + team, level, data.GetWorkerUpgradePowerCost(color, bridge, level),
                            "power " + Number(data.GetWorkerPowerBaseValue(bridge, level))});
        }
        for (int level = 1; level <= data.GetMaxLevelCritical(bridge); ++level) {
            rows.push_back({"Critical " + team, level, data.GetWorkerUpgradeCriticalCost(color, bridge, level),
                            "critical " + Number(data.GetWorkerCriticalValue(bridge, level)) + "%"});
        }
    }
    return rows;
}

// A CSV field: quoted when it holds a comma or a quote.
std::string Csv(const std::string& text) {
    if (text.find_first_of(",\"") == std::string::npos) {
        return text;
    }
    // The whole field is wrapped in quotes and a quote inside is doubled: a "b", c comes out as "a
    // ""b"", c".
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

void PrintText(const std::vector<Row>& tables, const std::vector<UpgradeRow>& upgrades) {
    std::string current;
    for (const Row& row : tables) {
        if (row.table != current) {
            current = row.table;
            fmt::print("\n{}\n", current);
        }
        if (row.isMoney) {
            fmt::print("  [{:>3}] {} ({})\n", row.index, row.shortForm, row.fullForm);
        } else {
            fmt::print("  [{:>3}] {}\n", row.index, row.shortForm);
        }
    }
    fmt::print("\nUpgrades: price from the level to the next, value at the level\n");
    // Emptied so the first upgrade prints its heading whatever the last table was called.
    current.clear();
    for (const UpgradeRow& row : upgrades) {
        if (row.upgrade != current) {
            current = row.upgrade;
            fmt::print("\n{}\n", current);
        }
        const std::string price = BridgeDataManager::Label(row.price);
        // The price is padded to 32 characters so the values line up; a longer one is printed in
        // full and pushes its value to the right.
        fmt::print("  level {:>3}  price {:<32} {}\n", row.level, price, row.value);
    }
}

void PrintCsv(const std::vector<Row>& tables, const std::vector<UpgradeRow>& upgrades) {
    fmt::print("table,index,short,full,value\n");
    for (const Row& row : tables) {
        // The comma at the end leaves the fifth column empty: value is filled for upgrade rows
        // only, and each line needs as many fields as the header.
        fmt::print("{},{},{},{},\n", Csv(row.table), row.index, Csv(row.shortForm), Csv(row.fullForm));
    }
    for (const UpgradeRow& row : upgrades) {
        // The level goes into the index column. The prefix sets these rows apart from the tables,
        // as in "upgrade Gain".
        fmt::print("{},{},{},{},{}\n", Csv("upgrade " + row.upgrade), row.level, Csv(row.price.GetString()),
                   Csv(row.price.GetStringFull()), Csv(row.value));
    }
}

}  // namespace

// Loads one scene file without constructing an Engine, has its data manager build the tables, then
// collects the rows and prints them. Problems with the file, scene or economy go to stderr and
// return 1; refused options return CLI11's own code.
int main(int argc, char** argv) {
    CLI::App app{"bridgewright-econ: every economy table of a bridge and each upgrade's price and value per level"};

    int scene = 1;
    bool csv = false;
    std::string sceneList = std::string(BW_SOURCE_DIR) + "/scenes/scene_list.json";
    std::string file;
    // PositiveNumber refuses 0, which would give bridge -1 below.
    app.add_option("--scene", scene, "Scene index of the bridge (1 is the first bridge)")->check(CLI::PositiveNumber);
    app.add_flag("--csv", csv, "Comma-separated output (one row per entry) instead of text");
    app.add_option("--scene-list", sceneList, "The scene list file")->check(CLI::ExistingFile);
    app.add_option("--file", file,
                   "Read the economy from this scene or template file instead of the scene's own file "
                   "(the bridge is still chosen by --scene)")
        ->check(CLI::ExistingFile);
    CLI11_PARSE(app, argc, argv);

    bw::RegisterRenderComponents();
    bw::RegisterGameComponents();

    // Declared outside the try block because the data manager found below lives in this scene and
    // is used until the end of main.
    std::unique_ptr<bw::Scene> loaded;
    try {
        // With --file the scene list is not loaded, so a scene number too high for the economy is
        // caught only by the bridge count further down.
        if (file.empty()) {
            bw::SceneManager::LoadSceneList(sceneList);
            const std::vector<std::string>& scenes = bw::SceneManager::SceneList();
            if (scene >= static_cast<int>(scenes.size())) {
                fmt::print(stderr, "{}: no scene {} (the list has scenes 0 to {})\n", sceneList, scene,
                           scenes.size() - 1);
                return 1;
            }
            file = scenes[scene];
        }
        loaded = bw::SceneLoader::LoadFile(file);
    } catch (const std::exception& error) {
        fmt::print(stderr, "{}\n", error.what());
        return 1;
    }

    BridgeDataManager* data = FindDataManager(*loaded);
    if (!data) {
        fmt::print(stderr, "{}: no BridgeDataManager in its objects or templates\n", file);
        return 1;
    }
    // Has to come before the table sizes and entries are read, since this call builds the tables.
    data->SetupValues();

    // Scene 1 is bridge 0. Past the last bridge every table would be read clamped.
    const int bridge = scene - 1;
    // The size of rewardMultipliersPerLevel is taken as the number of bridges. With 5 entries,
    // scene 5 is bridge 4 and passes; scene 6 is bridge 5 and is refused.
    const int bridgeCount = static_cast<int>(data->rewardMultipliersPerLevel.size());
    if (bridge >= bridgeCount) {
        fmt::print(stderr, "{}: the economy has tables for {} bridges (scenes 1 to {}), not for scene {}\n", file,
                   bridgeCount, bridgeCount, scene);
        return 1;
    }
    const std::vector<Row> tables = TableRows(*data, bridge);
    const std::vector<UpgradeRow> upgrades = UpgradeRows(*data, bridge);
    // The title is left out of the CSV, so its first line is the column header.
    if (csv) {
        PrintCsv(tables, upgrades);
    } else {
        fmt::print("Economy of scene {} (bridge {}), from {}\n", scene, bridge, file);
        PrintText(tables, upgrades);
    }
    return 0;
}
