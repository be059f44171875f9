// The player's statistics in the store: every figure comes back as written, and damaged or
// hand-edited entries read as the safe value (zero, no bridge), never as a crash or a negative.

#include "game/player_statistics.h"

#include <string>

#include <gtest/gtest.h>

#include "core/bridge_save_load_manager.h"
#include "engine/platform/memory_preference_store.h"

namespace bw {
namespace {

using Keys = BridgeSaveLoadManager;

class PlayerStatisticsStore : public ::testing::Test {
protected:
    void SetUp() override { PreferenceStore::SetCurrent(&store); }
    void TearDown() override { PreferenceStore::SetCurrent(nullptr); }

    MemoryPreferenceStore store;
};

TEST_F(PlayerStatisticsStore, EveryFigureComesBackAsWritten) {
    PlayerStatistics written;
    written.playSeconds = 2.0 * 86400.0 + 0.25;  // two days: beyond what a float keeps to the second
    written.finishedBridges = {{"Park Bridge", 1921.5}, {"M_Bridge", 3095.0}};
    written.segmentsBuilt = {720, 719, 80};
    written.totalEarned = BigNumber("32.1M");
    written.biggestPayout = BigNumber("2.5M");
    written.offersTaken = 16;
    written.adsWatched = 18;
    written.diamondsSpent = 140;
    written.Save();

    PlayerStatistics read;
    read.Load();
    EXPECT_DOUBLE_EQ(read.playSeconds, written.playSeconds);
    ASSERT_EQ(read.finishedBridges.size(), 2u);
    EXPECT_EQ(read.finishedBridges[0].name, "Park Bridge");
    EXPECT_DOUBLE_EQ(read.finishedBridges[0].seconds, 1921.5);
    EXPECT_EQ(read.finishedBridges[1].name, "M_Bridge");
    EXPECT_EQ(read.segmentsBuilt, written.segmentsBuilt);
    EXPECT_EQ(read.totalEarned, written.totalEarned);
    EXPECT_EQ(read.biggestPayout, written.biggestPayout);
    EXPECT_EQ(read.offersTaken, 16);
    EXPECT_EQ(read.adsWatched, 18);
    EXPECT_EQ(read.diamondsSpent, 140);
    // The time each took also answers for a bridge by name.
    EXPECT_DOUBLE_EQ(read.BridgeSeconds("M_Bridge"), 3095.0);
}

// Save writes again only what changed since its last write, unless the store lost entries
// since (the restart's wipe): then every figure goes back.
TEST_F(PlayerStatisticsStore, ASecondSaveWritesTheChangesAndAWipedStoreGetsEverything) {
    PlayerStatistics stats;
    stats.segmentsBuilt = {5, 4, 1};
    stats.totalEarned = BigNumber("1.5K");
    stats.offersTaken = 2;
    stats.Save();

    stats.segmentsBuilt[1] = 6;
    stats.totalEarned = BigNumber("2K");
    stats.Save();
    EXPECT_EQ(Keys::LoadInt("STATS_SEGMENTS_BLUE", 0), 6);
    EXPECT_EQ(Keys::LoadBigNumber("STATS_TOTAL_EARNED"), BigNumber("2K"));
    EXPECT_EQ(Keys::LoadInt("STATS_OFFERS_TAKEN", 0), 2);

    store.DeleteAll();
    stats.Save();
    PlayerStatistics read;
    read.Load();
    EXPECT_EQ(read.segmentsBuilt, stats.segmentsBuilt);
    EXPECT_EQ(read.totalEarned, stats.totalEarned);
    EXPECT_EQ(read.offersTaken, 2);
}

TEST_F(PlayerStatisticsStore, DamagedEntriesReadAsNothingCounted) {
    const struct {
        const char* seconds;
        double expected;
    } times[] = {{"", 0.0}, {"abc", 0.0}, {"-5", 0.0}, {"nan", 0.0}, {"inf", 0.0}, {"1e300", 0.0}, {"12.5", 12.5}};
    for (const auto& c : times) {
        Keys::SaveString("STATS_PLAY_SECONDS", c.seconds);
        PlayerStatistics read;
        read.Load();
        EXPECT_EQ(read.playSeconds, c.expected) << "\"" << c.seconds << "\"";
    }

    Keys::SaveInt("STATS_SEGMENTS_RED", -3);
    Keys::SaveInt("STATS_OFFERS_TAKEN", -1);
    Keys::SaveInt("STATS_DIAMONDS_SPENT", -10);
    // Empty names between the separators are no bridges.
    Keys::SaveString("STATS_FINISHED_BRIDGES", "|Park Bridge||");
    PlayerStatistics read;
    read.Load();
    EXPECT_EQ(read.segmentsBuilt[0], 0);
    EXPECT_EQ(read.offersTaken, 0);
    EXPECT_EQ(read.diamondsSpent, 0);
    ASSERT_EQ(read.finishedBridges.size(), 1u);
    EXPECT_EQ(read.finishedBridges[0].name, "Park Bridge");
    EXPECT_EQ(read.finishedBridges[0].seconds, 0.0);
}

}  // namespace
}  // namespace bw
