// A player who only clicks: from a fresh store, Park Bridge is played through the interface
// alone — pointer presses at the buttons' places on the screen, taps on the scene to speed the
// workers up, tabs opened, workers of every team and upgrades bought as money allows, the lunch
// break tapped away, the ads closed with their close control — until the first ten rows are
// finished in girders, concrete and asphalt.

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "construction/bridge_segment_manager.h"
#include "construction/bridge_workers_manager.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/preference_store.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_rect.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "services/adapters/house_ad_network.h"
#include "tests/support/game_engine_options.h"
#include "tests/support/pointer_play.h"
#include "ui/bridge_canvas_main.h"
#include "world/bridge_tutorial_manager.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

constexpr int kRows = 10;
constexpr float kGameSecondsLimit = 30.0f * 60.0f;

class ClickPlay : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameComponents();
        EngineOptions options = testing::GameEngineOptions(EngineMode::Headless, 1, 11);
        options.dataDirectory = fs::temp_directory_path() / "bw-click-play";
        engine = std::make_unique<Engine>(options);
        std::string error;
        ASSERT_TRUE(engine->Init(&error)) << error;
    }

    void TearDown() override {
        engine->Shutdown();
        Input::Reset();
    }

    // One frame of the engine's loop, with this frame's pointer events fed after the input of
    // the last frame was cleared (Engine::Frame clears it first thing, so events fed before it
    // would not be seen).
    void Step(const std::function<void()>& feed = {}) { testing::StepFrame(*engine, feed); }

    // Presses and releases the pointer at a screen point (two frames).
    void TapAt(glm::vec2 point) { testing::TapAt(*engine, point); }

    // Clicks the centre of a button as the screen shows it; false when it is hidden, refuses
    // presses or something else is on top of it there.
    bool Click(GameObject* object) {
        if (!testing::ClickButton(*engine, object)) return false;
        ++clicks;
        return true;
    }

    // A close or claim button of an open popup.
    bool CloseOpenPopup() {
        BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;
        for (GameObject* panel : {canvas.levelUpPanel, canvas.offlinePanel, canvas.giftboxActivationPanel,
                                  canvas.settingsPanel, canvas.locationPickerPanel}) {
            if (panel && panel->activeInHierarchy()) {
                return Click(panel->Find("Panel/CloseButton"));
            }
        }
        return false;
    }

    // Opens each team's tab in turn and clicks what its buttons let it buy, workers first.
    bool BuySomething() {
        BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;
        const int tab = nextTab;
        nextTab = (nextTab + 1) % UpgradeTable::kTabCount;
        if (!canvas.tabs[tab].tabObjects.front()->activeInHierarchy()) {
            Click(canvas.tabs[tab].tabButton);
        }
        bool bought = false;
        for (const int row : UpgradeTable::RowsOfTab(tab)) {
            while (Click(canvas.upgradeButtons[row].root)) bought = true;
        }
        return bought;
    }

    bool FirstRowsFinished(int rows) const {
        const BridgeSegmentManager& segments = *BridgeSegmentManager::instance;
        for (int row = 0; row < rows; ++row) {
            if (!segments.girderLayerDone[row] || !segments.concreteLayerDone[row] || !segments.asphaltLayerDone[row]) {
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<Engine> engine;
    int nextTab = 1;
    int clicks = 0;
};

TEST_F(ClickPlay, AFreshParkBridgeGetsItsFirstTenRowsByClicksAlone) {
    Step();
    ASSERT_NE(BridgeCanvasMain::instance, nullptr);
    BridgeGameManager& game = *BridgeGameManager::instance;
    ASSERT_EQ(game.bridgeName, "Park Bridge");
    BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;

    // An empty spot of the scene between the trackers and the upgrade panel.
    const glm::ivec2 screen = {engine->Options().width, engine->Options().height};
    const glm::vec2 sceneSpot(screen.x * 0.55f, screen.y * 0.55f);
    ASSERT_EQ(UiEventSystem::RaycastTopmost(sceneSpot), nullptr) << "the spot is free of interface";

    int sceneTaps = 0;
    int speedUps = 0;
    int lunchTaps = 0;
    int levelUps = 0;
    int adsClosed = 0;
    float nextPurchase = 0.0f;
    while (!FirstRowsFinished(kRows) && Time::time < kGameSecondsLimit) {
        if (canvas.breakTimePanel->activeInHierarchy()) {
            TapAt(sceneSpot);  // a bite of the sandwich
            ++lunchTaps;
            continue;
        }
        // A full-screen ad covers the screen until its close control shows.
        if (HouseAdNetwork* network = HouseAdNetwork::instance; network && network->IsShowing()) {
            if (Click(network->closeButton)) {
                ++adsClosed;
            } else {
                Step();
            }
            continue;
        }
        if (CloseOpenPopup()) continue;
        if (Click(canvas.levelUpButton)) {
            ++levelUps;
            continue;
        }
        if (Time::time >= nextPurchase) {
            nextPurchase = Time::time + 1.0f;
            if (BuySomething()) continue;
        }
        if (UiEventSystem::RaycastTopmost(sceneSpot) != nullptr) {
            Step();  // the flying gift passes over the spot
            continue;
        }
        TapAt(sceneSpot);
        ++sceneTaps;
        if (game.tapSpeedupActive) ++speedUps;
        for (int frame = 0; frame < 4; ++frame) Step();
    }

    EXPECT_TRUE(FirstRowsFinished(kRows)) << "after " << Time::time << " s of game time";
    // Every team was hired through its tab, and the tutorial went its whole way.
    EXPECT_GE(game.workerLevelWorkerNumberRed, 1);
    EXPECT_GE(game.workerLevelWorkerNumberBlue, 1);
    EXPECT_GE(game.workerLevelWorkerNumberYellow, 1);
    EXPECT_TRUE(BridgeTutorialManager::instance->isTutorialDone);
    EXPECT_GT(game.globalLevelGain + game.globalLevelSpeed + game.workerLevelPowerRed + game.workerLevelCriticalRed, 4)
        << "some site or team upgrade was bought too";
    EXPECT_EQ(BridgeWorkersManager::instance->WorkerCount(WorkerColor::YELLOW), game.workerLevelWorkerNumberYellow);
    // Taps on the scene sped the workers up; taps on the interface did not.
    EXPECT_GT(sceneTaps, 0);
    EXPECT_EQ(speedUps, sceneTaps);
    EXPECT_FALSE(canvas.breakTimePanel->activeInHierarchy()) << "no lunch break is left standing";
    RecordProperty("game_seconds", static_cast<int>(Time::time));
    RecordProperty("clicks", clicks);
    RecordProperty("lunch_taps", lunchTaps);
    RecordProperty("level_ups", levelUps);
    RecordProperty("ads_closed", adsClosed);
    std::printf("click play: %d rows in %.0f s of game time, %d clicks, %d scene taps, %d lunch taps, %d level-ups, "
                "%d ads closed\n",
                kRows, Time::time, clicks, sceneTaps, lunchTaps, levelUps, adsClosed);
}

}  // namespace
}  // namespace bw
