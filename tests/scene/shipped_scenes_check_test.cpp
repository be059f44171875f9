// A check over every shipped scene as it runs: every button does something when pressed, and
// the floating amounts of payouts draw under every panel, never over an open one.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "engine/core/scene.h"
#include "engine/platform/input.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_button.h"
#include "game/register_game_components.h"
#include "tests/support/game_engine_options.h"
#include "ui/bridge_canvas_main.h"

namespace bw {
namespace {

// Starts a headless engine on the scene index given as the test parameter, runs one frame and then
// inspects the live object tree. One test gathers the buttons of both loaded scenes and lists
// those without a click action. The other makes the canvas spawn a payout amount and compares its
// sibling index with those of the panels. The scenes, the canvas and the input are reached through
// statics, so the fixture builds and shuts down an engine around every test.
class ShippedScene : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        RegisterGameComponents();
        engine = std::make_unique<Engine>(testing::GameEngineOptions(EngineMode::Headless, GetParam(), 5));
        std::string error;
        ASSERT_TRUE(engine->Init(&error)) << error;
        engine->Frame();
    }

    void TearDown() override {
        // Also runs after a failed Init, since a failed assertion in SetUp skips the test body but
        // not TearDown.
        if (engine) engine->Shutdown();
        Input::Reset();
    }

    // Every button of the active and the persistent scene, shown or not.
    static std::vector<UiButton*> AllButtons() {
        std::vector<UiButton*> buttons;
        for (Scene* scene : {SceneManager::ActiveScene(), &SceneManager::PersistentScene()}) {
            for (size_t i = 0; i < scene->RootCount(); ++i) {
                for (UiButton* button : scene->Root(i)->GetComponentsInChildren<UiButton>(true)) buttons.push_back(button);
            }
        }
        return buttons;
    }

    std::unique_ptr<Engine> engine;
};

TEST_P(ShippedScene, EveryButtonDoesSomethingWhenPressed) {
    const std::vector<UiButton*> buttons = AllButtons();
    // Without this, a scene that yielded no buttons would pass the idle check below.
    EXPECT_FALSE(buttons.empty());
    std::vector<std::string> idle;
    for (const UiButton* button : buttons) {
        // Paths are collected instead of asserting here, so one run names every idle button.
        if (!button->HasClickAction()) idle.push_back(button->gameObject()->Path());
    }
    EXPECT_THAT(idle, ::testing::IsEmpty());
}

TEST_P(ShippedScene, AFloatingAmountDrawsUnderEveryPanel) {
    BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    if (!canvas) GTEST_SKIP() << "the start scene has no canvas";
    const GameObject* root = canvas->gameObject();
    // The spawned amount is not handed back, so it is found as the child missing from this
    // snapshot.
    std::vector<const GameObject*> before;
    for (size_t i = 0; i < root->ChildCount(); ++i) before.push_back(root->Child(i));
    canvas->OnAddCurrencyFromMadeSegment(BigNumber(1234), {0.0f, 0.0f, 0.0f}, true);
    const GameObject* amount = nullptr;
    for (size_t i = 0; i < root->ChildCount(); ++i) {
        if (std::find(before.begin(), before.end(), root->Child(i)) == before.end()) amount = root->Child(i);
    }
    ASSERT_NE(amount, nullptr) << "the amount rises on the canvas";
    for (GameObject* panel : {canvas->levelUpPanel, canvas->offlinePanel, canvas->giftboxActivationPanel,
                              canvas->dailyRewardPanel, canvas->teamDoneScreen, canvas->breakTimePanel,
                              canvas->boostScreen, canvas->settingsPanel, canvas->decorationPanel,
                              canvas->locationPickerPanel, canvas->rateUsPanel, canvas->endingButton,
                              canvas->upgradesPanel}) {
        SCOPED_TRACE(panel->name);
        // Sibling indices can be compared only between children of the same parent.
        ASSERT_EQ(panel->Parent(), root);
        EXPECT_LT(amount->SiblingIndex(), panel->SiblingIndex()) << "drawn before, so under it";
    }
}

// These are start scene indices; a further scene is checked only once its index is added.
INSTANTIATE_TEST_SUITE_P(Scenes, ShippedScene, ::testing::Values(0, 1, 2, 3));

}  // namespace
}  // namespace bw
