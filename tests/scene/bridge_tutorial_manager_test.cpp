// The tutorial on the real bridge scenes: which tabs it shows, where its hand points, its gifts
// granted once per scene load, and the steps it leaves alone.

#include <string>

#include <gtest/gtest.h>

#include "core/bridge_save_load_manager.h"
#include "engine/core/scene.h"
#include "engine/platform/input.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "tests/support/game_engine_options.h"
#include "ui/bridge_canvas_main.h"
#include "world/bridge_tutorial_manager.h"
#include "world/camera_scroll_and_zoom.h"

namespace bw {
namespace {

using Keys = BridgeSaveLoadManager;

// Saved progress a scene starts from.
struct Progress {
    // The tests fill these four fields by position, as in {3, true, false, false}, so swapping two
    // of the flags would still compile and quietly change what each test saves.
    int state = 0;
    bool firstGirder = false;
    bool firstRow = false;
    bool done = false;
};

// Tests call Start first: it builds the engine, writes the progress to the saves and loads the
// scene from them. After that the accessors below reach the live scene through the static
// instances.
class TutorialScene : public ::testing::Test {
protected:
    // The pointer can be null here, because the tab test drops its engine itself after every case.
    // Input is reset through a static call, so that needs no engine.
    void TearDown() override {
        if (engine) engine->Shutdown();
        Input::Reset();
    }

    // Loads the bridge with that progress saved, and runs its first frames.
    void Start(int sceneIndex, const Progress& progress = {}) {
        RegisterGameComponents();
        engine = std::make_unique<Engine>(testing::GameEngineOptions(EngineMode::Headless, sceneIndex, 5));
        std::string error;
        ASSERT_TRUE(engine->Init(&error)) << error;
        // Init has already been given the scene index by now, so the progress written here takes
        // effect through the load in Reload.
        Save(progress);
        Reload(sceneIndex);
    }

    static void Save(const Progress& progress) {
        Keys::SaveInt(Keys::TUTORIAL_STATE_INDEX, progress.state);
        Keys::SaveBool(Keys::TUTORIAL_FIRST_GIRDER, progress.firstGirder);
        Keys::SaveBool(Keys::TUTORIAL_FIRST_ROW, progress.firstRow);
        Keys::SaveBool(Keys::TUTORIAL_DONE, progress.done);
    }

    // Loads on the engine that is already running, so a test can rewrite the saves and call it
    // again to play a restart.
    void Reload(int sceneIndex) {
        SceneManager::LoadScene(sceneIndex);
        engine->Frame();
        engine->Frame();
    }

    // Asks for activity in the hierarchy, so a tab under a hidden parent counts as not shown.
    // Index 0 is the general tab, 1 RED, 2 BLUE and 3 YELLOW.
    static bool TabShown(int tab) { return BridgeCanvasMain::instance->tabs[tab].tabButton->activeInHierarchy(); }
    // The target is read only when HandTarget returns true; the short-circuit keeps an unset
    // vector away from Contains. A point anywhere inside the object's screen rectangle is enough.
    static bool HandOn(const GameObject* object) {
        glm::vec2 target;
        return BridgeTutorialManager::HandTarget(target) &&
               object->GetComponent<UiRect>()->ScreenRect().Contains(target);
    }
    // Looks the instance up at every call, so a call made after a Reload does not hold on to an
    // object of the scene before it.
    BridgeTutorialManager& tutorial() { return *BridgeTutorialManager::instance; }
    BridgeGameManager& game() { return *BridgeGameManager::instance; }

    std::unique_ptr<Engine> engine;
};

TEST_F(TutorialScene, TheTabsShowAsFarAsTheProgressGoesOnTheTutorialBridges) {
    struct Case {
        int scene;
        Progress progress;
        bool blue;
        bool yellow;
    };
    // The third flag opens YELLOW and the second BLUE: step 3 with only the first girder built
    // shows tab 2 but not tab 3. The done row leaves both milestones false, so only the done flag
    // can open its tabs.
    const Case cases[] = {
        {1, {}, false, false},
        {1, {3, true, false, false}, true, false},
        {1, {6, true, true, false}, true, true},
        {1, {6, false, false, true}, true, true},  // done: everything, whatever the milestones
        {2, {}, false, false},                     // M_Bridge is a tutorial bridge too
        {3, {}, true, true},                       // Harbour Bridge is not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scene " + std::to_string(c.scene) + " state " + std::to_string(c.progress.state));
        Start(c.scene, c.progress);
        EXPECT_TRUE(TabShown(1));
        EXPECT_EQ(TabShown(2), c.blue);
        EXPECT_EQ(TabShown(3), c.yellow);
        // Start assigns a new engine to the same pointer, so the old one is shut down and dropped
        // before the next case begins.
        engine->Shutdown();
        engine.reset();
    }
}

TEST_F(TutorialScene, TheHandPulsesBetweenItsTwoSizesEveryFiveThirdsOfASecond) {
    // Both start outside the range of the pulse, so the first sample replaces them.
    float smallest = 10.0f;
    float largest = 0.0f;
    // Five seconds hold three pulses of 5/3 s, and steps of 0.01 s give about 166 samples in each,
    // close enough to meet both extremes within 0.001.
    for (float t = 0.0f; t < 5.0f; t += 0.01f) {
        smallest = std::min(smallest, BridgeTutorialManager::HandScale(t));
        largest = std::max(largest, BridgeTutorialManager::HandScale(t));
    }
    EXPECT_NEAR(smallest, 0.91f, 1e-3f);
    EXPECT_NEAR(largest, 1.06f, 1e-3f);
    for (const float t : {0.0f, 0.4f, 1.1f}) {
        EXPECT_NEAR(BridgeTutorialManager::HandScale(t), BridgeTutorialManager::HandScale(t + 5.0f / 3.0f), 1e-4f);
    }
}

TEST_F(TutorialScene, TheHandPointsAtTheRedTabThenAtItsWorkerButton) {
    Start(1);
    BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;
    EXPECT_TRUE(HandOn(canvas.tabs[1].tabButton));
    canvas.tabs[1].tabButton->GetComponent<UiButton>()->Click();
    // The new step and the new target are read after a frame has run on the click.
    engine->Frame();
    EXPECT_EQ(tutorial().stateIndex, 1);
    EXPECT_TRUE(HandOn(tutorial().redWorkerUpgradeButton));
    EXPECT_EQ(tutorial().redWorkerTab->localScale(), glm::vec3(1.0f));
    // The RED tab hidden again (the general tab opened): the hand goes.
    canvas.tabs[0].tabButton->GetComponent<UiButton>()->Click();
    engine->Frame();
    glm::vec2 target;
    EXPECT_FALSE(BridgeTutorialManager::HandTarget(target));
}

// (The YELLOW gift needs row 9 built; the play-through test sees it come.)
TEST_F(TutorialScene, TheBlueGiftComesOncePerSceneLoadAndAgainAfterARestart) {
    const Progress blueStep{3, true, false, false};
    Start(1, blueStep);
    EXPECT_TRUE(tutorial().isBlueMoneyAdded);
    const BigNumber afterGift = game().currency;
    for (int i = 0; i < 30; ++i) engine->Frame();
    EXPECT_EQ(game().currency, afterGift) << "more frames add nothing";

    // With the balance saved as zero, what the reload shows is the gift alone, so it can be
    // compared exactly with kBlueGift.
    game().currency = BigNumber(0);
    game().SaveState();
    Save(blueStep);
    Reload(1);
    EXPECT_EQ(game().currency, BigNumber(BridgeTutorialManager::kBlueGift)) << "a restart in the step grants it again";
}

TEST_F(TutorialScene, TheYellowStepWaitsForTheFirstRowWithTheHandHidden) {
    // The step is already 5 but the first row is not built, so neither purchase is asked for.
    Start(1, {5, true, false, false});
    glm::vec2 target;
    EXPECT_FALSE(BridgeTutorialManager::HandTarget(target));
    EXPECT_FALSE(tutorial().timeToBuyYellow);
    EXPECT_FALSE(tutorial().timeToBuyBlue);
    EXPECT_FALSE(TabShown(3));
}

TEST_F(TutorialScene, TheBlueStepFreesTheCameraAndHoldsOtherButtonsBack) {
    Start(1, {3, true, false, false});
    EXPECT_TRUE(CameraScrollAndZoom::instance->canControl);
    EXPECT_FALSE(CameraScrollAndZoom::instance->followRedWorker);
    EXPECT_TRUE(tutorial().timeToBuyBlue);
    EXPECT_TRUE(HandOn(tutorial().blueWorkerTab));
    const BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;
    const int gain = UpgradeTable::IndexOf(UpgradeKind::Gain, WorkerColor::RED);
    EXPECT_FALSE(canvas.UpgradeInputs(gain).allowed) << "the gain waits while a BLUE worker is asked for";
}

TEST_F(TutorialScene, AStepOutsideZeroToSixOnlyHidesTheHand) {
    // The step is kept as saved, neither clamped to 6 nor set back to 0.
    Start(1, {9, true, true, false});
    glm::vec2 target;
    EXPECT_FALSE(BridgeTutorialManager::HandTarget(target));
    EXPECT_EQ(tutorial().stateIndex, 9);
    EXPECT_FALSE(tutorial().timeToBuyYellow);
}

TEST_F(TutorialScene, OffTheTutorialBridgesNothingIsShownOrHidden) {
    Start(3);
    glm::vec2 target;
    for (int i = 0; i < 10; ++i) engine->Frame();
    EXPECT_FALSE(BridgeTutorialManager::HandTarget(target));
    EXPECT_EQ(tutorial().stateIndex, 0);
    EXPECT_TRUE(TabShown(2) && TabShown(3));
}

TEST_F(TutorialScene, PressingTheRedTabWhenDoneChangesNoStep) {
    Start(1, {6, true, true, true});
    BridgeCanvasMain::instance->tabs[1].tabButton->GetComponent<UiButton>()->Click();
    engine->Frame();
    EXPECT_EQ(tutorial().stateIndex, 6);
    // The fallback of -1 tells a missing key apart from a saved step 6.
    EXPECT_EQ(Keys::LoadInt(Keys::TUTORIAL_STATE_INDEX, -1), 6);
}

}  // namespace
}  // namespace bw
