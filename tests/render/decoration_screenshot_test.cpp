// The decoration panel over Park Bridge at phone size, rendered offscreen, with an entry of
// every kind: placed, free, to buy, too dear for now and locked at half opacity with its
// percentage. Every label fits its box; the picture is written for the README:
//
//   build/<dir>/bw_render_tests --gtest_filter='DecorationScreens.*'
//   -> /tmp/panel_decorations.png (540 x 960)
//
// And the finished bridge with every decoration bought, seen from the middle of the bridge and
// from its far end: /tmp/decorated_middle.png, /tmp/decorated_far.png.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "construction/bridge_segment_manager.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_text.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "tests/support/game_engine_options.h"
#include "tests/support/label_fit.h"
#include "ui/bridge_canvas_main.h"
#include "world/bridge_decoration_button.h"
#include "world/bridge_decoration_manager.h"
#include "world/camera_scroll_and_zoom.h"

namespace bw {
namespace {

class DecorationScreens : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameComponents();
        EngineOptions options = testing::GameEngineOptions(EngineMode::Offscreen, 1, 5);
        options.width = 540;
        options.height = 960;
        engine = std::make_unique<Engine>(options);
        std::string error;
        if (!engine->Init(&error)) {
            engine.reset();
            GTEST_SKIP() << "no offscreen engine: " << error;
        }
    }

    void TearDown() override {
        if (engine) engine->Shutdown();
    }

    std::unique_ptr<Engine> engine;
};

TEST_F(DecorationScreens, ThePanelShowsEveryKindOfEntryAndItsLabelsFit) {
    for (int frame = 0; frame < 30; ++frame) engine->Frame();
    BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;
    BridgeSegmentManager::instance->asphaltSize = 30.0f;
    canvas.OnDecorationPanelButtonPressed();
    engine->Frame();
    GameObject* content = canvas.decorationUpgradeScrollviewContent;
    ASSERT_GE(content->ChildCount(), 8u);
    content->Child(0)->GetComponent<BridgeDecorationButton>()->OnButtonClick();  // the free one, placed
    BridgeGameManager::instance->currency = BigNumber(250);
    for (int frame = 0; frame < 30; ++frame) engine->Frame();

    const auto entry = [content](size_t i) { return content->Child(i)->GetComponent<BridgeDecorationButton>(); };
    EXPECT_TRUE(entry(0)->upgradeBought);
    EXPECT_TRUE(entry(1)->upgradeNormal->activeSelf()) << "100: affordable";
    EXPECT_TRUE(entry(3)->upgradeInactive->activeSelf()) << "300: too dear";
    EXPECT_FALSE(entry(4)->upgradeUnlocked);

    std::string error;
    ASSERT_TRUE(engine->SaveScreenshot("/tmp/panel_decorations.png", &error)) << error;
    EXPECT_EQ(testing::OverflowingLabels(*canvas.decorationPanel), std::vector<std::string>());
}

TEST_F(DecorationScreens, AFinishedBridgeWithEveryDecorationBoughtShowsThemAllAndNoFence) {
    for (int frame = 0; frame < 30; ++frame) engine->Frame();
    BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;
    BridgeSegmentManager& segments = *BridgeSegmentManager::instance;
    // Every row's girders and concrete as the testers' "make row" finishes them, the asphalt
    // laid to the end, and the three teams done.
    for (int row = 0; row < segments.bridgeLength; ++row) {
        segments.lastRowIndexAsphalt = row;
        segments.MakeCurrentRow();
    }
    segments.asphaltSize = static_cast<float>(segments.bridgeLength);
    segments.asphaltSegment->SetLocalScale({segments.asphaltSize, 1.0f, 1.0f});
    segments.areaDoneFlagRed = true;
    segments.areaDoneFlagBlue = true;
    segments.areaDoneFlagYellow = true;
    engine->Frame();
    BridgeGameManager::instance->currency = BigNumber(1000000);
    GameObject* content = canvas.decorationUpgradeScrollviewContent;
    for (size_t i = 0; i < content->ChildCount(); ++i) {
        content->Child(i)->GetComponent<BridgeDecorationButton>()->OnButtonClick();
    }
    const BridgeDecorationManager& decorations = *BridgeDecorationManager::instance;
    // The reveals come 1, 3, 5 ... seconds apart: the clock runs ten times as fast meanwhile.
    const int seconds = decorations.Count() * 2 + 2;
    Time::timeScale = 10.0f;
    for (int frame = 0; frame < seconds * 6; ++frame) engine->Frame();
    Time::timeScale = 1.0f;
    for (const auto& data : decorations.upgradeData) {
        EXPECT_TRUE(data.upgradeGO->activeInHierarchy()) << data.name;
    }
    for (const auto& hidder : decorations.hiddersData) {
        EXPECT_FALSE(hidder.hidderGO->activeInHierarchy()) << hidder.hidderGO->Path();
    }
    for (const auto& end : decorations.autoUpgradeData) {
        EXPECT_TRUE(end.upgradeGO->activeInHierarchy()) << end.upgradeGO->Path();
    }

    if (canvas.rateUsPanel) canvas.rateUsPanel->SetActive(false);  // the finished bridge's rating prompt
    canvas.CloseTeamDoneScreen();  // the teams' completion screen covers the site
    CameraScrollAndZoom& camera = *CameraScrollAndZoom::instance;
    const glm::vec3 start = camera.startPoint->Position();
    const glm::vec3 end = camera.endPoint->Position();
    const std::pair<float, const char*> views[] = {{0.45f, "/tmp/decorated_middle.png"}, {1.0f, "/tmp/decorated_far.png"}};
    for (const auto& [along, file] : views) {
        camera.camTran->SetPosition(start + (end - start) * along);
        engine->Frame();
        std::string error;
        ASSERT_TRUE(engine->SaveScreenshot(file, &error)) << error;
    }
}

}  // namespace
}  // namespace bw
