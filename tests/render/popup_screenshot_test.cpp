// The popups and the team screens at phone size, rendered offscreen, each opened the way the
// game opens it; every label fits its box, and the pictures are written for the README:
//
//   build/<dir>/bw_render_tests --gtest_filter='PopupScreens.*'
//   -> /tmp/popup_level_up.png, /tmp/popup_offline.png, /tmp/popup_gift_box.png,
//      /tmp/popup_daily_reward.png, /tmp/popup_team_done.png, /tmp/popup_ending.png,
//      /tmp/popup_lunch_break.png (540 x 960)

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "construction/bridge_segment_manager.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/auto_player.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "tests/support/game_engine_options.h"
#include "tests/support/label_fit.h"
#include "tests/support/temp_directory.h"
#include "ui/bridge_canvas_main.h"

namespace bw {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// Has no SetUp: each test calls Launch itself, because the scene and the drawing mode differ
// between tests and must be known before the engine is built.
class PopupScreens : public ::testing::Test {
protected:
    void TearDown() override {
        if (engine) engine->Shutdown();
    }

    // Returns false when the engine cannot start or when no canvas exists after 90 frames; the
    // tests then skip. The canvas() and game() accessors dereference their instances, so they may
    // be used only after this has returned true.
    bool Launch(int scene) {
        RegisterGameComponents();
        EngineOptions options = testing::GameEngineOptions(EngineMode::Offscreen, scene, 5);
        options.width = kWidth;
        options.height = kHeight;
        options.dataDirectory = dataDir.Path();
        options.renderEveryFrame = renderEveryFrame;
        engine = std::make_unique<Engine>(options);
        std::string error;
        if (!engine->Init(&error)) {
            engine.reset();
            return false;
        }
        for (int frame = 0; frame < 90; ++frame) engine->Frame();
        return BridgeCanvasMain::instance != nullptr;
    }

    void Frames(int count) {
        for (int frame = 0; frame < count; ++frame) engine->Frame();
    }

    // A failed assertion here leaves only this helper, so the calling test carries on with its
    // next check.
    void Save(const std::string& file) {
        std::string error;
        ASSERT_TRUE(engine->SaveScreenshot(file, &error)) << error;
    }

    // Labels on screen that do not fit their box even at their smallest size.
    static std::vector<std::string> OverflowingLabels() {
        return testing::OverflowingLabels(*BridgeCanvasMain::instance->gameObject());
    }

    BridgeCanvasMain& canvas() { return *BridgeCanvasMain::instance; }
    BridgeGameManager& game() { return *BridgeGameManager::instance; }

    // Launch copies this into the engine options, so a change after Launch has no effect.
    bool renderEveryFrame = true;
    // Declared before the engine and therefore destroyed after it, so the directory object
    // outlives the engine that uses its path.
    testing::TempDirectory dataDir{"bw-popup-screens"};
    std::unique_ptr<Engine> engine;
};

TEST_F(PopupScreens, EveryRewardPopupAndTeamScreenFitsItsLabels) {
    if (!Launch(3)) GTEST_SKIP() << "no offscreen engine";
    game().diamonds = 12;
    canvas().UpdateDiamonds();

    // The panel pointer is read while the table is built, which is why the table comes after
    // Launch; the open action runs later, when the loop reaches its row.
    struct Shot {
        const char* file;
        std::function<void()> open;
        GameObject* panel;
    };
    const Shot shots[] = {
        {"/tmp/popup_level_up.png", [this] { canvas().LevelUp(BigNumber(125400)); }, canvas().levelUpPanel},
        {"/tmp/popup_offline.png", [this] { canvas().OnUnpause(BigNumber("3.4M")); }, canvas().offlinePanel},
        {"/tmp/popup_gift_box.png", [this] { canvas().OnEventButtonPressedFlyingCash(); },
         canvas().giftboxActivationPanel},
        {"/tmp/popup_daily_reward.png", [this] { canvas().OnDailyReward(); }, canvas().dailyRewardPanel},
        {"/tmp/popup_team_done.png",
         [this] {
             // This screen is opened by raising a flag instead of calling the canvas, and the
             // frame lets the game react to it.
             BridgeSegmentManager::instance->areaDoneFlagRed = true;
             engine->Frame();
         },
         canvas().teamDoneScreen},
        {"/tmp/popup_lunch_break.png", [this] { canvas().ActivateBreakTime(); }, canvas().breakTimePanel},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.file);
        shot.open();
        Frames(90);  // the close buttons show, the amounts are set
        // A popup that did not open ends the whole test here, while a label that overflows is only
        // recorded and the remaining popups are still pictured.
        ASSERT_TRUE(shot.panel->activeInHierarchy());
        Save(shot.file);
        EXPECT_EQ(OverflowingLabels(), std::vector<std::string>());
        // Hidden before the next one opens; otherwise it would show in the next picture, and its
        // labels would be counted again, since the check covers the whole canvas.
        shot.panel->SetActive(false);
    }
}

// M_Bridge built for real by the scripted player, with the rating prompt answered before.
TEST_F(PopupScreens, TheEndingShowsTheCompletedMessageAndTheWayOn) {
    // Must precede Launch. The run below may take up to 216,000 frames, and drawing each of them
    // would be wasted when only the last picture is wanted.
    renderEveryFrame = false;
    if (!Launch(2)) GTEST_SKIP() << "no offscreen engine";
    canvas().rateUsSeenFirstTime = true;
    canvas().rateUsComplete = true;
    GameObject* playerObject = GameObject::Create("AutoPlayer");
    AutoPlayer* player = playerObject->AddComponent<AutoPlayer>();
    player->followTutorialHand = true;
    // 60 * 60 * 60 frames are an hour at 60 frames a second. The loop stops as soon as the ending
    // button shows, and the assertion after it tells success from running out of frames.
    for (int frame = 0; frame < 60 * 60 * 60 && !canvas().endingButton->activeInHierarchy(); ++frame) engine->Frame();
    ASSERT_TRUE(canvas().endingButton->activeInHierarchy()) << "built within an hour of game time";
    EXPECT_TRUE(canvas().endingBridgeCompletedMessage->activeInHierarchy());
    // The ending button has two sets of elements, and either one is accepted, so the test does not
    // depend on how fast the scripted player was.
    EXPECT_TRUE(canvas().endingButtonFastElements[0]->activeInHierarchy() ||
                canvas().endingButtonLateElements[0]->activeInHierarchy());
    Frames(120);  // the confetti
    Save("/tmp/popup_ending.png");
    EXPECT_EQ(OverflowingLabels(), std::vector<std::string>());

    // The message lies over the scene only: every button still on screen stays uncovered.
    const UiRect* message = canvas().endingBridgeCompletedMessage->GetComponent<UiRect>();
    const glm::vec2 low = message->ScreenRect().min;
    const glm::vec2 high = message->ScreenRect().max;
    std::vector<std::string> covered;
    for (UiButton* button : canvas().gameObject()->GetComponentsInChildren<UiButton>()) {
        if (!button->gameObject()->activeInHierarchy()) continue;
        const auto rect = button->gameObject()->GetComponent<UiRect>()->ScreenRect();
        // Two rectangles overlap when they do so on both axes. The comparisons are strict, so
        // touching edges do not count: with a message from x 100 to 400, a button starting at x
        // 400 is not covered.
        if (rect.min.x < high.x && low.x < rect.max.x && rect.min.y < high.y && low.y < rect.max.y) {
            // Paths are collected instead of failing at once, so that one failure names every
            // covered button.
            covered.push_back(button->gameObject()->Path());
        }
    }
    EXPECT_EQ(covered, std::vector<std::string>());
}

}  // namespace
}  // namespace bw
