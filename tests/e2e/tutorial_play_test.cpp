// A new player who does only what the tutorial's hand shows: from a fresh store, Park Bridge is
// played by pointer presses where the hand points — the RED tab, the RED worker, the camera
// riding with that worker until the first girder and then free to drag, the BLUE gift and
// worker, the YELLOW gift and worker — until the tutorial is done. And a restart in the step
// that follows the worker sets the camera follow up again from the saved progress.

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "construction/bridge_workers_controller.h"
#include "construction/bridge_workers_manager.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/preference_store.h"
#include "engine/render/render_components.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_rect.h"
#include "game/bridge_game_manager.h"
#include "engine/ui/ui_button.h"
#include "game/register_game_components.h"
#include "services/adapters/house_ad_network.h"
#include "tests/support/game_engine_options.h"
#include "tests/support/pointer_play.h"
#include "tests/support/temp_directory.h"
#include "ui/bridge_canvas_main.h"
#include "world/bridge_tutorial_manager.h"
#include "world/camera_scroll_and_zoom.h"

namespace bw {
namespace {

constexpr float kGameSecondsLimit = 30.0f * 60.0f;

class TutorialPlay : public ::testing::Test {
protected:
    void SetUp() override { RegisterGameComponents(); }

    void TearDown() override { StopEngine(); }

    // Park Bridge on the real store in this test's directory.
    void StartEngine() {
        EngineOptions options = testing::GameEngineOptions(EngineMode::Headless, 1, 17);
        options.memoryStore = false;
        options.dataDirectory = directory.Path();
        engine = std::make_unique<Engine>(options);
        std::string error;
        ASSERT_TRUE(engine->Init(&error)) << error;
        Step();
        ASSERT_NE(BridgeTutorialManager::instance, nullptr);
        ASSERT_NE(CameraScrollAndZoom::instance, nullptr);
    }

    void StopEngine() {
        if (!engine) return;
        engine->Shutdown();
        engine.reset();
        Input::Reset();
    }

    // One frame of the engine's loop with this frame's pointer events.
    void Step(const std::function<void()>& feed = {}) { testing::StepFrame(*engine, feed); }

    void TapAt(glm::vec2 point) { testing::TapAt(*engine, point); }

    // A drag with the mouse from one screen point to another over a few frames.
    void Drag(glm::vec2 from, glm::vec2 to) {
        Step([from] {
            Input::OnMouseMove(from);
            Input::OnMouseButton(true, from);
        });
        constexpr int kMoves = 12;
        for (int i = 1; i <= kMoves; ++i) {
            const glm::vec2 point = from + (to - from) * (static_cast<float>(i) / kMoves);
            Step([point] { Input::OnMouseMove(point); });
        }
        Step([to] { Input::OnMouseButton(false, to); });
    }

    // Clicks the centre of a shown button that takes presses and is on top there.
    bool Click(GameObject* object) { return testing::ClickButton(*engine, object); }

    // What a player closes on the way without the hand: a full-screen ad once its close control
    // shows, and the reward popups. True when something took this turn.
    bool DealWithInterruptions() {
        if (HouseAdNetwork* network = HouseAdNetwork::instance; network && network->IsShowing()) {
            if (!Click(network->closeButton)) Step();
            return true;
        }
        BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;
        for (GameObject* panel : {canvas.levelUpPanel, canvas.offlinePanel, canvas.giftboxActivationPanel}) {
            if (panel && panel->activeInHierarchy()) {
                if (!Click(panel->Find("Panel/CloseButton"))) Step();
                return true;
            }
        }
        return false;
    }

    // Where the hand points now, when it shows.
    static bool HandTarget(glm::vec2& point) { return BridgeTutorialManager::HandTarget(point); }

    static bool TabButtonShown(int tab) {
        const GameObject* button = BridgeCanvasMain::instance->tabs[tab].tabButton;
        return button && button->activeInHierarchy();
    }

    // The followed worker's place on the screen (pixels, origin bottom-left).
    glm::vec2 WorkerOnScreen(const GameObject& worker) const {
        const glm::vec3 screen = Camera::Main()->WorldToScreenPoint(
            worker.Position(), {engine->Options().width, engine->Options().height});
        return {screen.x, screen.y};
    }

    // The upper edge of the upgrade panel: below it the worker would be hidden.
    float UpgradePanelTop() const {
        return BridgeCanvasMain::instance->upgradesPanel->GetComponent<UiRect>()->ScreenRect().max.y;
    }

    // The lowest edge of the top bar: above it the worker would be hidden.
    float TopBarBottom() const {
        const GameObject* bar = BridgeCanvasMain::instance->gameObject()->Find("TopBar");
        return bar ? bar->GetComponent<UiRect>()->ScreenRect().min.y : static_cast<float>(engine->Options().height);
    }

    testing::TempDirectory directory{"bw-tutorial-play"};
    std::unique_ptr<Engine> engine;
};

TEST_F(TutorialPlay, AFreshInstallFollowsTheHandToTheEndOfTheTutorial) {
    StartEngine();
    BridgeTutorialManager& tutorial = *BridgeTutorialManager::instance;
    BridgeGameManager& game = *BridgeGameManager::instance;
    BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;
    CameraScrollAndZoom& camera = *CameraScrollAndZoom::instance;
    ASSERT_EQ(game.bridgeName, "Park Bridge");
    ASSERT_EQ(tutorial.stateIndex, 0);
    ASSERT_FALSE(camera.canControl) << "the camera waits for the first girder";
    EXPECT_FALSE(TabButtonShown(2)) << "BLUE waits for the first girder";
    EXPECT_FALSE(TabButtonShown(3)) << "YELLOW waits for the first row";

    // The hand's first target is the RED tab.
    glm::vec2 target;
    ASSERT_TRUE(HandTarget(target));
    EXPECT_TRUE(canvas.tabs[1].tabButton->GetComponent<UiRect>()->ScreenRect().Contains(target));

    int followFrames = 0;
    int workerInViewFrames = 0;
    bool dragChecked = false;
    bool blueGiftSeen = false;
    bool yellowGiftSeen = false;
    int lastState = tutorial.stateIndex;
    while (!tutorial.isTutorialDone && Time::time < kGameSecondsLimit) {
        if (canvas.breakTimePanel->activeInHierarchy()) {
            FAIL() << "no lunch break during the tutorial";
        }
        if (DealWithInterruptions()) continue;
        const int state = tutorial.stateIndex;
        if (state != lastState) {
            EXPECT_EQ(state, lastState + 1) << "steps advance one at a time";
            lastState = state;
        }
        if (state == 2) {
            // The camera rides with the first RED worker and takes no drags.
            Step();
            ASSERT_TRUE(camera.followRedWorker);
            ASSERT_NE(camera.workerToFollow, nullptr);
            EXPECT_EQ(camera.workerToFollow, BridgeWorkersManager::instance->workers.front()->gameObject());
            EXPECT_FALSE(camera.canControl);
            EXPECT_TRUE(canvas.tapToSpeedText->activeInHierarchy());
            ++followFrames;
            const glm::vec2 worker = WorkerOnScreen(*camera.workerToFollow);
            if (worker.x >= 0.0f && worker.x <= engine->Options().width && worker.y > UpgradePanelTop() &&
                worker.y < TopBarBottom()) {
                ++workerInViewFrames;
            }
            if (HandTarget(target) && UiEventSystem::ButtonAt(target) == nullptr) {
                TapAt(target);  // the hand sits under the hint: a tap speeds the worker up
            }
            continue;
        }
        if (state == 3 && tutorial.isFirstGirderDone && !dragChecked) {
            Step();
            EXPECT_TRUE(camera.canControl) << "the BLUE step frees the camera";
            EXPECT_FALSE(camera.followRedWorker);
            EXPECT_FALSE(canvas.tapToSpeedText->activeInHierarchy());
            const glm::vec3 before = camera.camTran->Position();
            const glm::vec2 spot(engine->Options().width * 0.55f, engine->Options().height * 0.45f);
            Drag(spot, spot + glm::vec2(0.0f, -200.0f));
            Drag(spot, spot + glm::vec2(0.0f, 200.0f));
            EXPECT_NE(camera.camTran->Position(), before) << "a drag moves the freed camera";
            dragChecked = true;
        }
        if (state == 3 && !blueGiftSeen) {
            blueGiftSeen = tutorial.isBlueMoneyAdded;
            EXPECT_TRUE(TabButtonShown(2));
            EXPECT_FALSE(TabButtonShown(3));
        }
        if (state == 5 && tutorial.isFirstRowDone && !yellowGiftSeen) {
            yellowGiftSeen = tutorial.isYellowMoneyAdded;
            EXPECT_TRUE(TabButtonShown(3));
        }
        if (HandTarget(target) && UiEventSystem::ButtonAt(target) != nullptr) {
            TapAt(target);
        } else {
            for (int frame = 0; frame < 10; ++frame) Step();
        }
    }

    ASSERT_TRUE(tutorial.isTutorialDone) << "stuck in step " << tutorial.stateIndex << " after " << Time::time << " s";
    EXPECT_EQ(tutorial.stateIndex, 6);
    EXPECT_TRUE(blueGiftSeen);
    EXPECT_TRUE(yellowGiftSeen);
    EXPECT_TRUE(dragChecked);
    EXPECT_GT(followFrames, 0);
    EXPECT_EQ(workerInViewFrames, followFrames) << "the followed worker stays on screen, between the upgrade panel and the top bar";
    EXPECT_EQ(game.workerLevelWorkerNumberRed, 1);
    EXPECT_EQ(game.workerLevelWorkerNumberBlue, 1);
    EXPECT_EQ(game.workerLevelWorkerNumberYellow, 1);
    Step();
    EXPECT_FALSE(canvas.handSprite->activeInHierarchy());
    EXPECT_TRUE(TabButtonShown(1) && TabButtonShown(2) && TabButtonShown(3));
    std::printf("tutorial play: done after %.0f s of game time, %d frames following the worker\n", Time::time,
                followFrames);
}

TEST_F(TutorialPlay, ARestartWhileFollowingTheWorkerFollowsItAgain) {
    StartEngine();
    BridgeTutorialManager* tutorial = BridgeTutorialManager::instance;
    glm::vec2 target;
    while (tutorial->stateIndex < 2 && Time::time < 60.0f) {
        if (HandTarget(target) && UiEventSystem::ButtonAt(target) != nullptr) {
            TapAt(target);
        } else {
            Step();
        }
    }
    ASSERT_EQ(tutorial->stateIndex, 2);
    ASSERT_FALSE(tutorial->isFirstGirderDone) << "the first girder takes longer than two presses";
    StopEngine();

    StartEngine();
    tutorial = BridgeTutorialManager::instance;
    CameraScrollAndZoom& camera = *CameraScrollAndZoom::instance;
    EXPECT_EQ(tutorial->stateIndex, 2);
    EXPECT_TRUE(tutorial->followRedWorker);
    EXPECT_TRUE(camera.followRedWorker) << "read from TUTORIAL_CAM_FOLLOW at start";
    // The saved worker walks in a second after the start; the follow is set up on the next frame.
    const float started = Time::time;
    while (BridgeWorkersManager::instance->workers.empty() && Time::time < started + 3.0f) Step();
    Step();
    EXPECT_TRUE(tutorial->isCamFollowFlagDone);
    ASSERT_NE(camera.workerToFollow, nullptr);
    EXPECT_EQ(camera.workerToFollow, BridgeWorkersManager::instance->workers.front()->gameObject());
    EXPECT_FALSE(camera.canControl);
    EXPECT_TRUE(BridgeCanvasMain::instance->tapToSpeedText->activeInHierarchy());
    // The camera keeps its offset from the worker as the worker walks (within one frame's walk:
    // the camera may move before the worker in a frame).
    const glm::vec3 offset = camera.gameObject()->Position() - camera.workerToFollow->Position();
    for (int frame = 0; frame < 60; ++frame) Step();
    const glm::vec3 later = camera.gameObject()->Position() - camera.workerToFollow->Position();
    EXPECT_NEAR(glm::distance(offset, later), 0.0f, 0.5f);
}

}  // namespace
}  // namespace bw
