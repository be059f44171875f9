#pragma once
// A bridge scene for the game-state tests: the game manager, the economy tables with small,
// round values, the segment and workers managers, the tutorial, an ad manager and a canvas
// with the panels and the event row the game checks. Scenes load from a scene list written
// into a temporary folder (0: an empty start scene, 1: "Park Bridge", 2: "M_Bridge",
// 3: "Harbour Bridge"), so levelIndex and the bridge tables are those of a real start.
//
//     class Payouts : public GameSceneTest {};
//     TEST_F(Payouts, ...) {
//         LoadBridge(1);
//         Frame();                              // first frame: Start of every component
//         game().AddCurrency(BigNumber(10));
//     }
//
// The values: money per segment is 1,000 on bridge 1 at gain level 1 (2,000 on bridge 2); the
// team timers are 10, 20 and 30 minutes; the bridge is 20 rows of 4 lanes; player-level scale
// 10, 20, 30, 40; level-up ranges (5, 10), (15, 20), (25, 30); passive income 5, 7, 9 per
// location. Tests change fields of the live components where they need other values, or edit
// `sceneTemplate` before LoadBridge.
//
// Ads: the house-ad network starts at once and answers loads at once, but fills no ad of
// either format unless a test asks (MakeRewardedAdReady, or its own settings).

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "construction/bridge_segment_manager.h"
#include "construction/bridge_workers_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/component_services.h"
#include "engine/core/delayed_calls.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/debug/debug_console.h"
#include "engine/platform/input.h"
#include "engine/platform/memory_preference_store.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "services/ad_manager.h"
#include "services/adapters/house_ad_network.h"
#include "services/adapters/remote_config.h"
#include "ui/bridge_canvas_main.h"
#include "world/bridge_tutorial_manager.h"

namespace bw::testing {

inline constexpr float kFrameSeconds = 1.0f / 60.0f;

// The bridge scene of the fixture as JSON; bridgeName and the scene indices are filled in.
inline nlohmann::json BridgeSceneJson() {
    using nlohmann::json;
    auto panel = [](const char* name) { return json{{"name", name}, {"active", false}}; };
    auto plain = [](const char* name) { return json{{"name", name}}; };
    return json{
        {"templates", {{"ClickMarker", {{"components", json::array()}}}}},
        {"objects",
         json::array({
             {{"name", "GameManager"},
              {"components",
               {{{"type", "BridgeGameManager"}, {"bridgeName", ""}, {"nextBridgeName", ""},
                 {"nextBridgeSceneIndex", 0}, {"breakTime", 120.0}}}}},
             {{"name", "DataManager"},
              {"components",
               {{{"type", "BridgeDataManager"},
                 {"teamTimersPerGameLevel", {{10, 20, 30}, {10, 20, 30}, {10, 20, 30}}},
                 {"playerLevelPerGameLevel", {10, 20, 30, 40}},
                 {"levelUpRewardMultiplierDiggedCubeReward", {{5, 10}, {15, 20}, {25, 30}}},
                 {"passiveIncomeRewardsValues", {5, 7, 9}},
                 {"dailyRewardsValues", {100, 200, 300}},
                 {"costMultipliersPerLevel", {"1", "2", "3"}},
                 {"rewardMultipliersPerLevel", {"1K", "2K", "3K"}},
                 {"globalUpgradeGainValueBaseValue", "1"},
                 {"globalUpgradeGainValueIncreasePerUpgradeLevelLinear", 0.5},
                 {"globalUpgradeGainValueIncreasePerUpgradeLevelExponential", 1.0},
                 {"globalUpgradeGainCostBaseValue", "10"},
                 {"globalUpgradeSpeedCostBaseValue", "10"},
                 {"workerUpgradeWorkerNumberCostBaseValue", "10"},
                 {"workerUpgradePowerCostBaseValue", "10"},
                 {"workerUpgradeCriticalCostBaseValue", "10"}}}}},
             {{"name", "SegmentManager"},
              {"components", {{{"type", "BridgeSegmentManager"}, {"bridgeLength", 20}, {"bridgeWidth", 4}}}}},
             {{"name", "WorkersManager"}, {"components", {{{"type", "BridgeWorkersManager"}}}}},
             {{"name", "Tutorial"}, {"components", {{{"type", "BridgeTutorialManager"}}}}},
             {{"name", "Ads"}, {"components", {{{"type", "AdManager"}}, {{"type", "HouseAdNetwork"}}}}},
             {{"name", "DebugHotkeys"}, {"components", {{{"type", "ConsoleExtraHotkeys"}}}}},
             {{"name", "Canvas"},
              {"components",
               {{{"type", "BridgeCanvasMain"},
                 {"settingsPanel", "Canvas/SettingsPanel"},
                 {"decorationPanel", "Canvas/DecorationPanel"},
                 {"breakTimePanel", "Canvas/BreakTimePanel"},
                 {"locationPickerPanel", "Canvas/LocationPickerPanel"},
                 {"levelUpPanel", "Canvas/LevelUpPanel"},
                 {"offlinePanel", "Canvas/OfflinePanel"},
                 {"giftboxActivationPanel", "Canvas/GiftboxPanel"},
                 {"dailyRewardPanel", "Canvas/DailyRewardPanel"},
                 {"eventCash", "Canvas/EventRow/Cash"},
                 {"eventSpeed", "Canvas/EventRow/Speed"},
                 {"eventPower", "Canvas/EventRow/Power"},
                 {"eventCashActive", "Canvas/EventRow/CashActive"},
                 {"eventSpeedActive", "Canvas/EventRow/SpeedActive"},
                 {"eventPowerActive", "Canvas/EventRow/PowerActive"},
                 {"eventBoughtSpeedBonus", "Canvas/EventRow/BoughtSpeed"},
                 {"eventBoughtPowerBonus", "Canvas/EventRow/BoughtPower"},
                 {"clickFeedbackTemplate", "@ClickMarker"},
                 {"locationItemNames", {"Park Bridge", "M_Bridge", "Harbour Bridge"}},
                 {"locationStatusCompleted",
                  {"Canvas/Locations/ParkDone", "Canvas/Locations/MDone", "Canvas/Locations/HarbourDone"}}}}},
              {"children",
               json::array({panel("SettingsPanel"), panel("DecorationPanel"), panel("BreakTimePanel"),
                            panel("LocationPickerPanel"), panel("LevelUpPanel"), panel("OfflinePanel"),
                            panel("GiftboxPanel"), panel("DailyRewardPanel"),
                            {{"name", "EventRow"},
                             {"children", json::array({plain("Cash"), plain("Speed"), plain("Power"),
                                                       plain("CashActive"), plain("SpeedActive"),
                                                       plain("PowerActive"), plain("BoughtSpeed"),
                                                       plain("BoughtPower")})}},
                            {{"name", "Locations"},
                             {"children", json::array({panel("ParkDone"), panel("MDone"), panel("HarbourDone")})}}})}},
         })},
    };
}

class GameSceneTest : public ::testing::Test {
protected:
    static constexpr const char* kBridgeNames[] = {"", "Park Bridge", "M_Bridge", "Harbour Bridge"};

    void SetUp() override {
        SceneManager::Reset();
        Time::Reset();
        Time::maximumDeltaTime = 100000.0f;
        Input::Reset();
        Random::Seed(7);
        Log::ClearRecent();
        DebugConsole::RemoveAllActions();
        RemoteConfig::Current().Close();
        BridgeGameManager::cheatsForced = false;  // debug builds force them; the scenes decide here
        PreferenceStore::SetCurrent(&store);
        services = CurrentComponentServices();
        CurrentComponentServices() = ComponentServices{&routines, &delayed};
        RegisterGameComponents();

        folder = std::filesystem::path(::testing::TempDir()) /
                 ("bw_game_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        sceneTemplate = BridgeSceneJson();
    }

    void TearDown() override {
        SceneManager::Reset();
        delayed.Clear();
        DebugConsole::RemoveAllActions();
        RemoteConfig::Current().Close();
        CurrentComponentServices() = services;
        PreferenceStore::SetCurrent(nullptr);
        Input::Reset();
        Time::Reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Writes the scene list and loads scene index (1 to 3) at once, as the start scene would.
    void LoadBridge(int index) {
        WriteSceneList();
        SceneManager::LoadScene(index);
        SceneManager::ProcessPendingLoad();
        if (HouseAdNetwork* network = HouseAdNetwork::instance) {
            network->ApplySettings(QuickAdSettings(network->settings));
        }
    }

    // The shipped ad units and key, with no waiting and no ad filled.
    static HouseAdSettings QuickAdSettings(HouseAdSettings settings) {
        settings.initializeSeconds = 0.0f;
        settings.rewarded.loadSeconds = 0.0f;
        settings.rewarded.fillRate = 0.0f;
        settings.interstitial.loadSeconds = 0.0f;
        settings.interstitial.fillRate = 0.0f;
        settings.rewardDelaySeconds = 0.0f;
        return settings;
    }

    // From now on rewarded loads fill; one is loaded now (the network has started: a frame ran).
    void MakeRewardedAdReady() {
        house().settings.rewarded.fillRate = 1.0f;
        ads().LoadRewardedAd();
        house().Update();
    }

    // One frame of the loop: clock, updates, routines, delayed calls, removals, scene change;
    // then the input of this frame is cleared, so input fed before Frame() reads in it.
    void Frame(float seconds = kFrameSeconds) {
        Time::Advance(seconds);
        SceneManager::Update();
        routines.Tick();
        delayed.Tick();
        SceneManager::ProcessRemovals();
        SceneManager::ProcessPendingLoad();
        Input::BeginFrame();
    }

    void Frames(int count, float seconds = kFrameSeconds) {
        for (int i = 0; i < count; ++i) {
            Frame(seconds);
        }
    }

    // A remote configuration file with these values, opened.
    void OpenRemoteConfig(const nlohmann::json& values) {
        remoteConfigFile = folder / "remote_config.json";
        std::ofstream(remoteConfigFile) << values.dump();
        RemoteConfig::Current().Open(remoteConfigFile);
    }

    BridgeGameManager& game() { return *BridgeGameManager::instance; }
    BridgeDataManager& data() { return *BridgeDataManager::instance; }
    BridgeCanvasMain& canvas() { return *BridgeCanvasMain::instance; }
    BridgeWorkersManager& workers() { return *BridgeWorkersManager::instance; }
    BridgeTutorialManager& tutorial() { return *BridgeTutorialManager::instance; }
    AdManager& ads() { return *AdManager::instance; }
    HouseAdNetwork& house() { return *HouseAdNetwork::instance; }
    GameObject* Find(const char* path) { return SceneManager::FindPath(path); }

    MemoryPreferenceStore store;
    RoutineRunner routines;
    DelayedCalls delayed;
    std::filesystem::path folder;
    std::filesystem::path remoteConfigFile;
    nlohmann::json sceneTemplate;

private:
    void WriteSceneList() {
        std::ofstream(folder / "start.json") << R"({"name": "start", "objects": []})";
        nlohmann::json list{{"scenes", {"start.json"}}};
        for (int index = 1; index <= 3; ++index) {
            nlohmann::json scene = sceneTemplate;
            scene["name"] = kBridgeNames[index];
            nlohmann::json& manager = scene["objects"][0]["components"][0];
            manager["bridgeName"] = kBridgeNames[index];
            manager["nextBridgeName"] = kBridgeNames[index == 3 ? 1 : index + 1];
            manager["nextBridgeSceneIndex"] = index == 3 ? 1 : index + 1;
            const std::string file = "bridge" + std::to_string(index) + ".json";
            std::ofstream(folder / file) << scene.dump(2);
            list["scenes"].push_back(file);
        }
        std::ofstream(folder / "scene_list.json") << list.dump();
        SceneManager::LoadSceneList((folder / "scene_list.json").string());
    }

    ComponentServices services;
};

}  // namespace bw::testing
