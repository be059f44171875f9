// The statistics screen after a whole Park Bridge played by the scripted player, rendered
// offscreen at phone size in every language: every label fits its box, and each language's
// picture is written (the English one is the README's):
//
//   build/<dir>/bw_render_tests --gtest_filter='StatisticsScreen.*'
//   -> /tmp/statistics_<code>.png (540 x 960); docs/statistics.png is /tmp/statistics_en.png

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_text.h"
#include "game/auto_player.h"
#include "game/bridge_player_actions.h"
#include "game/register_game_components.h"
#include "localization/localization_manager.h"
#include "tests/support/game_engine_options.h"
#include "tests/support/label_fit.h"
#include "ui/bridge_canvas_main.h"

namespace bw {
namespace {

constexpr const char* kCodes[] = {"en", "ko", "ja", "de", "zh", "pt", "fr", "ru", "es"};

TEST(StatisticsScreen, AfterAFinishedParkBridgeFitsItsLabelsInEveryLanguage) {
    RegisterGameComponents();
    EngineOptions options = testing::GameEngineOptions(EngineMode::Offscreen, 1, 7);
    options.width = 540;
    options.height = 960;
    options.renderEveryFrame = false;  // the bridge is played unseen; each picture renders its frame
    Engine engine(options);
    std::string error;
    if (!engine.Init(&error)) GTEST_SKIP() << "no offscreen engine: " << error;

    GameObject* object = GameObject::Create("AutoPlayer");
    DontDestroyOnLoad(object);
    AutoPlayer* player = object->AddComponent<AutoPlayer>();
    player->quitWhenDone = false;
    player->progressInterval = 1.0e9f;
    while (!player->bridgeDone && Time::timeAsDouble < 2.0 * 3600.0) engine.Frame();
    ASSERT_TRUE(player->bridgeDone);
    // The full-screen ad the end of the bridge brings is closed once it can be; the settings
    // panel stays under the screen.
    for (int frame = 0; frame < 60 * 10; ++frame) {
        engine.Frame();
        BridgePlayerActions::CloseAd();
    }
    BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;
    canvas.OnSettingsButtonClick();
    GameObject* panel = SceneManager::FindPath("Canvas/StatisticsPanel");
    ASSERT_NE(panel, nullptr);

    for (int language = 0; language < 9; ++language) {
        SCOPED_TRACE(kCodes[language]);
        LocalizationManager::currentLanguageIndex = language;
        // The texts are taken from the table as the screen opens.
        panel->SetActive(false);
        panel->SetActive(true);
        engine.Frame();
        engine.Frame();
        const std::string file = std::string("/tmp/statistics_") + kCodes[language] + ".png";
        ASSERT_TRUE(engine.SaveScreenshot(file, &error)) << error;
        EXPECT_EQ(testing::OverflowingLabels(*panel), std::vector<std::string>()) << file;
    }
    LocalizationManager::currentLanguageIndex = 0;
    engine.Shutdown();
}

}  // namespace
}  // namespace bw
