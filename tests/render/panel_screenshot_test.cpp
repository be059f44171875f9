// The settings panel (with two switches off), the rating prompt in both views, the desktop's
// review dialog and the debug panel over a fresh Park Bridge at phone size, rendered
// offscreen: every label fits its box, and the pictures are written for the README:
//
//   build/<dir>/bw_render_tests --gtest_filter='PanelScreens.*'
//   -> /tmp/panel_settings.png, /tmp/panel_rating.png, /tmp/panel_rating_feedback.png,
//      /tmp/panel_review.png, /tmp/panel_debug.png (540 x 960)

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_text.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "services/adapters/desktop_review_dialog.h"
#include "tests/support/game_engine_options.h"
#include "tests/support/label_fit.h"
#include "ui/bridge_canvas_main.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// Starts an engine of its own for each test, with the cheats forced on for as long as the test
// lasts.
class PanelScreens : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameComponents();
        // Set before Init, so the flag already holds while the scene starts. It is static and
        // would leak into later tests if TearDown did not clear it, which also happens after a
        // skip.
        BridgeGameManager::cheatsForced = true;
        EngineOptions options = testing::GameEngineOptions(EngineMode::Offscreen, 1, 5);
        options.width = 540;
        options.height = 960;
        engine = std::make_unique<Engine>(options);
        std::string error;
        if (!engine->Init(&error)) {
            // Dropping the engine here keeps TearDown from shutting down one that never started.
            engine.reset();
            GTEST_SKIP() << "no offscreen engine: " << error;
        }
    }

    void TearDown() override {
        if (engine) engine->Shutdown();
        BridgeGameManager::cheatsForced = false;
    }

    void Shoot(GameObject* panel, const char* file) {
        // One frame runs first so that the picture includes what the test changed just before the
        // call.
        engine->Frame();
        std::string error;
        ASSERT_TRUE(engine->SaveScreenshot(file, &error)) << error;
        // Only the given panel's labels are checked, but the picture shows the whole screen, so
        // the test hides each panel before it opens the next.
        EXPECT_EQ(testing::OverflowingLabels(*panel), std::vector<std::string>()) << file;
    }

    std::unique_ptr<Engine> engine;
};

TEST_F(PanelScreens, SettingsRatingReviewAndDebugPanelsFitTheirLabels) {
    for (int frame = 0; frame < 60; ++frame) engine->Frame();
    BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;

    canvas.OnSettingsButtonClick();
    canvas.OnSettingsSoundsButtonClick();
    canvas.OnSettingsAnalyticsButtonClick();
    Shoot(canvas.settingsPanel, "/tmp/panel_settings.png");
    // The same two handlers run again to turn both switches back before the panel is hidden.
    canvas.OnSettingsSoundsButtonClick();
    canvas.OnSettingsAnalyticsButtonClick();
    canvas.settingsPanel->SetActive(false);

    canvas.DisplayRateUsPanel();
    Shoot(canvas.rateUsPanel, "/tmp/panel_rating.png");
    // The prompt stays open here: this handler changes the view inside the same panel, which is
    // then shot a second time.
    canvas.OnClickRateUsRejectionPanel();
    Shoot(canvas.rateUsPanel, "/tmp/panel_rating_feedback.png");
    canvas.rateUsPanel->SetActive(false);

    GameObject* review = SceneManager::FindPath("Canvas/ReviewDialog");
    DesktopReviewDialog* dialog = review->GetComponent<DesktopReviewDialog>();
    // The flow is requested, then launched, and only then is a star pressed, so the dialog is
    // pictured with a rating of four chosen.
    dialog->RequestReviewFlow();
    dialog->LaunchReviewFlow();
    dialog->OnStarPressed(4);
    Shoot(review, "/tmp/panel_review.png");
    review->SetActive(false);

    canvas.debugPanel->SetActive(true);
    canvas.DebugSpeedButtonPressedRight();
    Shoot(canvas.debugPanel, "/tmp/panel_debug.png");
}

}  // namespace
}  // namespace bw
