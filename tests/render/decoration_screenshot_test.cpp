// The decoration panel over Park Bridge at phone size, rendered offscreen, with an entry of
// every kind: placed, free, to buy, too dear for now and locked at half opacity with its
// percentage. Every label fits its box; the picture is written for the README:
//
//   build/<dir>/bw_render_tests --gtest_filter='DecorationScreens.*'
//   -> /tmp/panel_decorations.png (540 x 960)

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "construction/bridge_segment_manager.h"
#include "engine/core/scene.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_text.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "tests/support/game_engine_options.h"
#include "ui/bridge_canvas_main.h"
#include "world/bridge_decoration_button.h"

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
    std::vector<std::string> overflowing;
    for (UiText* label : canvas.decorationPanel->GetComponentsInChildren<UiText>()) {
        if (!label->Text().empty() && !label->CurrentLayout().fits) {
            overflowing.push_back(label->gameObject()->Path() + " \"" + label->Text() + "\"");
        }
    }
    EXPECT_EQ(overflowing, std::vector<std::string>());
}

}  // namespace
}  // namespace bw
