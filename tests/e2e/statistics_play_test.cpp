// The player's statistics over a whole Park Bridge played by the scripted player (who takes the
// offers by watching their ads): the game counts the time, the finished bridge, the segments of
// each team, the money, the offers and ads as it runs; the figures come back from the store in
// the next session; and the statistics screen opened by pointer presses from the settings panel
// shows them.

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "construction/bridge_segment_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/platform/input.h"
#include "engine/runtime/engine.h"
#include "game/auto_player.h"
#include "game/player_statistics.h"
#include "game/register_game_components.h"
#include "tests/support/game_engine_options.h"
#include "tests/support/pointer_play.h"
#include "tests/support/temp_directory.h"
#include "ui/canvas_statistics.h"
#include "ui/canvas_widgets.h"

namespace bw {
namespace {

class StatisticsPlay : public ::testing::Test {
protected:
    void SetUp() override { RegisterGameComponents(); }

    void TearDown() override {
        if (engine) engine->Shutdown();
        Input::Reset();
    }

    // A game on the SQLite store of the data directory, so a second session reads the first.
    void Start() {
        EngineOptions options = testing::GameEngineOptions(EngineMode::Headless, 1, 7);
        options.memoryStore = false;
        options.dataDirectory = data.Path();
        engine = std::make_unique<Engine>(options);
        std::string error;
        ASSERT_TRUE(engine->Init(&error)) << error;
    }

    void Stop() {
        engine->Shutdown();
        engine.reset();
    }

    bool Click(const char* path) { return testing::ClickButton(*engine, SceneManager::FindPath(path)); }

    static std::string Label(const char* row) {
        const std::string path = std::string("Canvas/StatisticsPanel/Panel/List/Content/") + row + "/Value";
        return CanvasWidgets::LabelText(SceneManager::FindPath(path), "<none>");
    }

    static int Cells(const SegmentType& layer) {
        int cells = 0;
        for (const auto& row : layer.segments) {
            for (const SegmentData& segment : row) cells += segment.isObstacle ? 0 : 1;
        }
        return cells;
    }

    testing::TempDirectory data{"bw-statistics-play"};
    std::unique_ptr<Engine> engine;
};

TEST_F(StatisticsPlay, AWholeParkBridgeIsCountedSavedAndShown) {
    Start();
    GameObject* object = GameObject::Create("AutoPlayer");
    DontDestroyOnLoad(object);
    AutoPlayer* player = object->AddComponent<AutoPlayer>();
    player->quitWhenDone = false;
    player->progressInterval = 1.0e9f;
    while (!player->bridgeDone && Time::timeAsDouble < 2.0 * 3600.0) engine->Frame();
    ASSERT_TRUE(player->bridgeDone);

    const PlayerStatistics* stats = PlayerStatistics::instance;
    ASSERT_NE(stats, nullptr);
    ASSERT_EQ(stats->finishedBridges.size(), 1u);
    EXPECT_EQ(stats->finishedBridges[0].name, "Park Bridge");
    // The same clock as the scripted player's, from the first frame of the bridge.
    EXPECT_NEAR(stats->finishedBridges[0].seconds, player->bridgeDoneSeconds, 1.0);
    EXPECT_NEAR(stats->playSeconds, player->playSeconds, 1.0);

    // Every girder and concrete cell was built once; the asphalt was laid over the whole length.
    const BridgeSegmentManager& segments = *BridgeSegmentManager::instance;
    EXPECT_EQ(stats->segmentsBuilt[0], Cells(segments.segmentTypes[0]));
    EXPECT_EQ(stats->segmentsBuilt[1], Cells(segments.segmentTypes[1]));
    EXPECT_EQ(stats->segmentsBuilt[2], segments.bridgeLength);

    EXPECT_GT(stats->biggestPayout, BigNumber());
    EXPECT_FALSE(stats->totalEarned < stats->biggestPayout);
    EXPECT_EQ(stats->offersTaken, player->offersTaken);
    EXPECT_GE(stats->adsWatched, player->offersWatched);
    EXPECT_EQ(stats->diamondsSpent, 0);

    // What the next session must read back.
    struct {
        double bridgeSeconds, playSeconds;
        std::array<int, 3> segmentsBuilt;
        BigNumber totalEarned, biggestPayout;
        int offersTaken, adsWatched;
    } before = {stats->finishedBridges[0].seconds, stats->playSeconds, stats->segmentsBuilt, stats->totalEarned,
                stats->biggestPayout, stats->offersTaken, stats->adsWatched};
    Stop();

    // The next session reads every figure back.
    Start();
    for (int frame = 0; frame < 3; ++frame) engine->Frame();
    const PlayerStatistics* again = PlayerStatistics::instance;
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->finishedBridges.size(), 1u);
    EXPECT_EQ(again->finishedBridges[0].name, "Park Bridge");
    EXPECT_NEAR(again->finishedBridges[0].seconds, before.bridgeSeconds, 0.01);
    EXPECT_EQ(again->segmentsBuilt, before.segmentsBuilt);
    EXPECT_EQ(again->totalEarned, before.totalEarned);
    EXPECT_EQ(again->biggestPayout, before.biggestPayout);
    EXPECT_EQ(again->offersTaken, before.offersTaken);
    EXPECT_EQ(again->adsWatched, before.adsWatched);
    EXPECT_GE(again->playSeconds, before.playSeconds);

    // Opened by pointer from the settings panel; closed again by its own button.
    for (int frame = 0; frame < 60; ++frame) testing::StepFrame(*engine);
    ASSERT_TRUE(Click("Canvas/SettingsButton"));
    ASSERT_TRUE(Click("Canvas/SettingsPanel/Panel/StatisticsButton"));
    ASSERT_TRUE(CanvasWidgets::IsShown(SceneManager::FindPath("Canvas/StatisticsPanel")));
    testing::StepFrame(*engine);
    EXPECT_EQ(Label("BridgesFinished"), "1");
    EXPECT_EQ(Label("ParkBridge"), CanvasStatistics::Duration(before.bridgeSeconds));
    EXPECT_EQ(Label("MBridge"), "\xE2\x80\x94");
    EXPECT_EQ(Label("SegmentsRed"), std::to_string(before.segmentsBuilt[0]));
    EXPECT_EQ(Label("TotalEarned"), before.totalEarned.GetString());
    EXPECT_EQ(Label("OffersTaken"), std::to_string(before.offersTaken));
    ASSERT_TRUE(Click("Canvas/StatisticsPanel/Panel/CloseButton"));
    EXPECT_FALSE(CanvasWidgets::IsShown(SceneManager::FindPath("Canvas/StatisticsPanel")));
}

TEST(StatisticsDuration, ShowsMinutesAndSecondsAndHoursWhenThereAreAny) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0.0, "0:00"}, {-5.0, "0:00"}, {59.9, "0:59"}, {61.0, "1:01"}, {3599.0, "59:59"},
                 {3600.0, "1:00:00"}, {1921.0, "32:01"}, {2.0 * 86400.0 + 65.0, "48:01:05"}};
    for (const auto& c : cases) EXPECT_EQ(CanvasStatistics::Duration(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace bw
