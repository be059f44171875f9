// The HUD of a fresh Park Bridge at phone size, rendered offscreen: the panel takes the colour
// of the open tab, every label fits its box, and the pictures are written for the README:
//
//   build/<dir>/bw_render_tests --gtest_filter='HudScreens.*'
//   -> /tmp/hud_fresh.png, /tmp/hud_tab0.png .. /tmp/hud_tab3.png (540 x 960), and two panels:
//      /tmp/hud_locations.png, /tmp/hud_lunch.png
//   and the top bar's level-up button in each language: /tmp/hud_level_up_<code>.png

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/window.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_text.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "localization/localization_manager.h"
#include "tests/support/game_engine_options.h"
#include "tests/support/label_fit.h"
#include "ui/bridge_canvas_main.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

class HudScreens : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameComponents();
        EngineOptions options = testing::GameEngineOptions(EngineMode::Offscreen, 1, 5);
        options.width = kWidth;
        options.height = kHeight;
        options.dataDirectory = fs::temp_directory_path() / "bw-hud-screens";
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

    // The pixel at canvas point (x, y) of the 1080 x 1920 reference canvas (y up).
    std::array<int, 3> CanvasPixel(float x, float y) {
        const std::vector<uint8_t> pixels = engine->GetWindow()->ReadPixels();
        const int px = static_cast<int>(x * kWidth / 1080.0f);
        const int row = kHeight - 1 - static_cast<int>(y * kHeight / 1920.0f);
        const size_t at = (static_cast<size_t>(row) * kWidth + px) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }

    // Labels that do not fit their box even at their smallest size.
    static std::vector<std::string> OverflowingLabels() {
        return testing::OverflowingLabels(*BridgeCanvasMain::instance->gameObject());
    }

    std::unique_ptr<Engine> engine;
};

TEST_F(HudScreens, EachTabTintsThePanelAndEveryLabelFits) {
    for (int frame = 0; frame < 120; ++frame) engine->Frame();
    ASSERT_NE(BridgeCanvasMain::instance, nullptr);
    std::string error;
    ASSERT_TRUE(engine->SaveScreenshot("/tmp/hud_fresh.png", &error)) << error;
    EXPECT_EQ(OverflowingLabels(), std::vector<std::string>());

    // The panel's frame, left of the buttons, shows the open tab's colour.
    struct Tab {
        int index;
        bool (*looksRight)(const std::array<int, 3>&);
    };
    const Tab tabs[] = {
        {0, [](const std::array<int, 3>& c) { return c[1] > c[0] + 60 && c[2] > c[0] + 40; }},  // teal
        {1, [](const std::array<int, 3>& c) { return c[0] > c[1] + 80 && c[0] > c[2] + 80; }},  // red
        {2, [](const std::array<int, 3>& c) { return c[2] > c[0] + 80 && c[2] > c[1] + 30; }},  // blue
        {3, [](const std::array<int, 3>& c) { return c[0] > 180 && c[1] > 140 && c[2] < 110; }},  // yellow
    };
    for (const Tab& tab : tabs) {
        SCOPED_TRACE(tab.index);
        BridgeCanvasMain::instance->TurnCoorespondingTab(tab.index);
        engine->Frame();
        const std::string file = "/tmp/hud_tab" + std::to_string(tab.index) + ".png";
        ASSERT_TRUE(engine->SaveScreenshot(file, &error)) << error;
        const std::array<int, 3> frame = CanvasPixel(16.0f, 240.0f);
        EXPECT_TRUE(tab.looksRight(frame)) << frame[0] << "," << frame[1] << "," << frame[2];
        EXPECT_EQ(OverflowingLabels(), std::vector<std::string>());
    }

    // Two of the panels over the dimmed scene.
    BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;
    const std::pair<GameObject*, const char*> panels[] = {{canvas.locationPickerPanel, "/tmp/hud_locations.png"},
                                                           {canvas.breakTimePanel, "/tmp/hud_lunch.png"}};
    for (const auto& [panel, file] : panels) {
        panel->SetActive(true);
        engine->Frame();
        ASSERT_TRUE(engine->SaveScreenshot(file, &error)) << error;
        panel->SetActive(false);
    }
}

// The level-up button's label reads at a size a player sees at a glance in every language: a
// long label takes two lines rather than shrinking to small print.
TEST(LevelUpButton, ItsLabelStaysLargeInEveryLanguage) {
    const char* codes[] = {"en", "ko", "ja", "de", "zh", "pt", "fr", "ru", "es"};
    for (const char* code : codes) {
        SCOPED_TRACE(code);
        LocalizationManager::currentLanguageIndex = static_cast<int>(*LocalizationManager::LanguageForCode(code));
        RegisterGameComponents();
        EngineOptions options = testing::GameEngineOptions(EngineMode::Offscreen, 3, 5);
        options.width = kWidth;
        options.height = kHeight;
        Engine engine(options);
        std::string error;
        if (!engine.Init(&error)) {
            LocalizationManager::currentLanguageIndex = 0;
            GTEST_SKIP() << "no offscreen engine: " << error;
        }
        engine.Frame();
        BridgeGameManager::instance->levelUpCounterFloat = 1.0f;
        for (int frame = 0; frame < 30; ++frame) engine.Frame();
        GameObject* button = BridgeCanvasMain::instance->levelUpButton;
        ASSERT_TRUE(button->activeInHierarchy());
        ASSERT_TRUE(engine.SaveScreenshot(std::string("/tmp/hud_level_up_") + code + ".png", &error)) << error;
        const TextLayout& layout = button->Find("Label")->GetComponent<UiText>()->CurrentLayout();
        EXPECT_TRUE(layout.fits);
        EXPECT_GE(layout.fontSizeUsed, 28.0f) << "lines: " << layout.lineCount;
        engine.Shutdown();
    }
    LocalizationManager::currentLanguageIndex = 0;
}

}  // namespace
}  // namespace bw
