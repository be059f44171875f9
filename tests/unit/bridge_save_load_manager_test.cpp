#include "core/bridge_save_load_manager.h"
#include "tests/support/temp_directory.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/memory_preference_store.h"
#include "engine/platform/sqlite_preference_store.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using Save = BridgeSaveLoadManager;
using namespace std::chrono_literals;

constexpr const char* kBridge = "Park Bridge";

class BridgeSaveLoadManagerTest : public ::testing::Test {
protected:
    void SetUp() override { PreferenceStore::SetCurrent(&store_); }
    void TearDown() override { PreferenceStore::SetCurrent(nullptr); }

    MemoryPreferenceStore store_;
};

class TempDirectory : public testing::TempDirectory {
public:
    TempDirectory() : testing::TempDirectory("bw-save") {}
};

struct DefaultCase {
    const char* name;
    std::function<bool()> holds;
};

// Every read with the default the key table gives, as a fresh install sees it.
std::vector<DefaultCase> FreshInstallCases() {
    auto intIs = [](std::string key, int expected, int tableDefault) {
        return [=] { return Save::LoadInt(key, tableDefault) == expected; };
    };
    auto bridge = [](const char* key) { return Save::BridgeKey(key, kBridge); };
    return {
        {"balance 500", [] { return Save::LoadBigNumber(Save::CURRENCY, Save::DefaultCurrency()) == BigNumber(500); }},
        {"0 diamonds", intIs(Save::DIAMONDS, 0, 0)},
        {"player level 1", intIs(Save::PLAYER_LEVEL, 1, 1)},
        {"first bridge", intIs(Save::CURRENT_LEVEL_INDEX, 1, 1)},
        {"gain level 1", intIs(bridge(Save::GLOBAL_LEVEL_GAIN), 1, 1)},
        {"speed level 1", intIs(bridge(Save::GLOBAL_LEVEL_SPEED), 1, 1)},
        {"red power 1", intIs(bridge(Save::WORKER_LEVEL_POWER_RED), 1, 1)},
        {"blue power 1", intIs(bridge(Save::WORKER_LEVEL_POWER_BLUE), 1, 1)},
        {"yellow power 1", intIs(bridge(Save::WORKER_LEVEL_POWER_YELLOW), 1, 1)},
        {"red critical 1", intIs(bridge(Save::WORKER_LEVEL_CRITICAL_RED), 1, 1)},
        {"blue critical 1", intIs(bridge(Save::WORKER_LEVEL_CRITICAL_BLUE), 1, 1)},
        {"yellow critical 1", intIs(bridge(Save::WORKER_LEVEL_CRITICAL_YELLOW), 1, 1)},
        {"no red workers", intIs(bridge(Save::WORKER_LEVEL_WORKERNUMBER_RED), 0, 0)},
        {"no blue workers", intIs(bridge(Save::WORKER_LEVEL_WORKERNUMBER_BLUE), 0, 0)},
        {"no yellow workers", intIs(bridge(Save::WORKER_LEVEL_WORKERNUMBER_YELLOW), 0, 0)},
        {"music on", intIs(Save::SETTINGS_MUSIC, 1, 1)},
        {"sound on", intIs(Save::SETTINGS_SOUND, 1, 1)},
        {"vibration on", intIs(Save::SETTINGS_VIBRATION, 1, 1)},
        {"bridge not yet entered", [=] { return Save::LoadBool(bridge(Save::FIRST_TIME_THIS_LEVEL), true); }},
        {"tutorial not done", [] { return !Save::LoadBool(Save::TUTORIAL_DONE, false); }},
        {"never saved", [] { return !Save::LoadDateTime(Save::TIMESTAMP).has_value(); }},
    };
}

TEST_F(BridgeSaveLoadManagerTest, AFreshInstallAndARestartReadTheTableDefaults) {
    TempDirectory temp;
    {
        SqlitePreferenceStore disk(temp.Path());
        PreferenceStore::SetCurrent(&disk);
        for (const DefaultCase& c : FreshInstallCases()) {
            EXPECT_TRUE(c.holds()) << "fresh install: " << c.name;
        }

        // Play a little, then restart: every entry goes, with or without the prefix.
        Save::SaveBigNumber(Save::CURRENCY, BigNumber(12345));
        Save::SaveInt(Save::PLAYER_LEVEL, 4);
        Save::SaveInt(Save::SETTINGS_MUSIC, 0);
        Save::SaveInt(Save::BridgeKey(Save::WORKER_LEVEL_POWER_RED, kBridge), 9);
        Save::SaveDateTime(Save::TIMESTAMP, Save::Clock::now());
        disk.SetInt("an SDK key without prefix", 3);
        Save::Flush();
        Save::DeleteAll();
        Save::Flush();
    }

    SqlitePreferenceStore disk(temp.Path());
    PreferenceStore::SetCurrent(&disk);
    EXPECT_EQ(disk.KeyCount(), 0u);
    for (const DefaultCase& c : FreshInstallCases()) {
        EXPECT_TRUE(c.holds()) << "after restart: " << c.name;
    }
    PreferenceStore::SetCurrent(&store_);
}

TEST_F(BridgeSaveLoadManagerTest, TheBalanceIsStoredAsElevenGroupEntries) {
    Save::SaveBigNumber(Save::CURRENCY, BigNumber(1240105));

    const int expected[BigNumber::kGroupCount] = {105, 240, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int group = 0; group < BigNumber::kGroupCount; ++group) {
        const std::string key = "WORKERCURRENCY" + std::to_string(group);
        ASSERT_TRUE(store_.HasKey(key)) << key;
        EXPECT_EQ(store_.GetInt(key, -1), expected[group]) << key;
    }
    EXPECT_EQ(store_.KeyCount(), 11u);
    EXPECT_EQ(Save::LoadBigNumber(Save::CURRENCY), BigNumber(1240105));
}

TEST_F(BridgeSaveLoadManagerTest, AMissingGroupTakesTheDefaultsGroup) {
    store_.SetInt("WORKERCURRENCY1", 7);

    BigNumber withDefault;
    withDefault.SetNum(0, 500);
    withDefault.SetNum(1, 7);
    EXPECT_EQ(Save::LoadBigNumber(Save::CURRENCY, Save::DefaultCurrency()), withDefault);
    EXPECT_EQ(Save::LoadBigNumber(Save::CURRENCY), BigNumber(7000));
}

TEST_F(BridgeSaveLoadManagerTest, EveryKeyFormIsStoredUnderThePrefix) {
    struct Case {
        std::string key;
        const char* stored;
    };
    const Case cases[] = {
        {Save::CURRENT_LEVEL_INDEX, "WORKERCURRENT_LEVEL_INDEX"},
        {Save::BridgeKey(Save::WORKER_LEVEL_POWER_RED, kBridge), "WORKERWORKER_LEVEL_POWER_REDPark Bridge"},
        {Save::SegmentKey(Save::SEGMENT_DATA_SIZE_GIRDER, kBridge, 3, 12),
         "WORKERSEGMENT_DATA_SIZE_GIRDERPark Bridge3_12"},
        {Save::AsphaltKey(kBridge), "WORKERASPHALT_SIZEPark Bridge_asphalt"},
        {Save::DecorationKey(kBridge, 4), "WORKERBUILDING_UPGRADE_DONEPark Bridge_4"},
        {Save::ShownOnceKey(Save::SHOWN_TAG_CONFETTE, kBridge), "WORKERIS_DONE_SHOWNconfettePark Bridge"},
        {Save::ShownOnceKey(Save::SHOWN_TAG_BUTTON_ANIM, kBridge), "WORKERIS_DONE_SHOWNbuttonAnimPark Bridge"},
    };
    int value = 10;
    for (const Case& c : cases) {
        Save::SaveInt(c.key, ++value);
        EXPECT_EQ(store_.GetInt(c.stored, -1), value) << c.stored;
    }
    EXPECT_EQ(store_.KeyCount(), std::size(cases));
}

TEST_F(BridgeSaveLoadManagerTest, TwoBridgesKeepSeparateLevels) {
    const std::string park = Save::BridgeKey(Save::WORKER_LEVEL_POWER_RED, "Park Bridge");
    const std::string river = Save::BridgeKey(Save::WORKER_LEVEL_POWER_RED, "River Bridge");
    Save::SaveInt(park, 3);
    Save::SaveInt(river, 7);

    Save::SaveInt(park, Save::LoadInt(park, 1) + 1);

    EXPECT_EQ(Save::LoadInt(park, 1), 4);
    EXPECT_EQ(Save::LoadInt(river, 1), 7);
}

TEST_F(BridgeSaveLoadManagerTest, ABooleanIsTrueOnlyForAStoredOne) {
    struct Case {
        const char* name;
        std::function<void()> store;
        bool readWithFalse;
        bool readWithTrue;
    };
    const Case cases[] = {
        {"saved true", [] { Save::SaveBool(Save::NO_ADS, true); }, true, true},
        {"saved false", [] { Save::SaveBool(Save::NO_ADS, false); }, false, false},
        {"2 by hand", [this] { store_.SetInt("WORKERNO_ADS", 2); }, false, false},
        {"-1 by hand", [this] { store_.SetInt("WORKERNO_ADS", -1); }, false, false},
        {"a float entry", [this] { store_.SetFloat("WORKERNO_ADS", 1.0f); }, false, true},
        {"absent", [this] { store_.DeleteKey("WORKERNO_ADS"); }, false, true},
    };
    for (const Case& c : cases) {
        c.store();
        EXPECT_EQ(Save::LoadBool(Save::NO_ADS, false), c.readWithFalse) << c.name;
        EXPECT_EQ(Save::LoadBool(Save::NO_ADS, true), c.readWithTrue) << c.name;
    }
    EXPECT_EQ(store_.GetInt("WORKERNO_ADS", -1), -1);
    Save::SaveBool(Save::NO_ADS, true);
    EXPECT_EQ(store_.GetInt("WORKERNO_ADS", -1), 1);
}

// 2024-01-01 00:00:00 UTC.
constexpr Save::TimePoint kNewYear2024{std::chrono::seconds(1'704'067'200)};

TEST_F(BridgeSaveLoadManagerTest, ADateTimeIsStoredAsLocalBinaryTicks) {
    // 638396640000000000 ticks since 0001-01-01 with the top bit set.
    EXPECT_EQ(Save::ToDateTimeBinary(kNewYear2024), -8584975396854775808LL);
    Save::SaveDateTime(Save::TIMESTAMP, kNewYear2024);
    EXPECT_EQ(store_.GetString("WORKERTIMESTAMP"), "-8584975396854775808");
    EXPECT_EQ(Save::LoadDateTime(Save::TIMESTAMP), kNewYear2024);

    // The same ticks marked UTC are the same moment.
    EXPECT_EQ(Save::ParseDateTime("5250082658427387904"), kNewYear2024);
}

TEST_F(BridgeSaveLoadManagerTest, ASavedMomentGivesTheTimeAway) {
    const Save::TimePoint now = Save::Clock::now();
    Save::SaveDateTime(Save::TIMESTAMP, now - 90min);

    const std::optional<Save::TimePoint> saved = Save::LoadDateTime(Save::TIMESTAMP);
    ASSERT_TRUE(saved.has_value());
    // Ticks are 100 ns; the rest of the moment is dropped.
    const auto away = now - *saved;
    EXPECT_GE(away, 90min);
    EXPECT_LT(away, 90min + 100ns);
}

TEST_F(BridgeSaveLoadManagerTest, AnUnreadableDateTimeReadsAsNeverWritten) {
    const char* cases[] = {
        "",
        "yesterday",
        "-8584975396854775808x",
        " -8584975396854775808",
        "+5250082658427387904",
        "1.5",
        "99999999999999999999999",
        "638396640000000000",    // no kind marker
        "-1",                    // both marker bits
        "-9223372036854775808",  // local 0001-01-01, before any save of this game
        "-8000000000000000000",  // local, beyond what the clock can hold
    };
    const Save::TimePoint fallback = kNewYear2024 + 5s;
    for (const char* text : cases) {
        Save::SaveString(Save::DAILY_REWARD_TIME, text);
        EXPECT_FALSE(Save::LoadDateTime(Save::DAILY_REWARD_TIME).has_value()) << '"' << text << '"';
        EXPECT_EQ(Save::LoadDateTime(Save::DAILY_REWARD_TIME, fallback), fallback) << '"' << text << '"';
    }
    Save::SaveInt(Save::DAILY_REWARD_TIME, 12);
    EXPECT_FALSE(Save::LoadDateTime(Save::DAILY_REWARD_TIME).has_value());
}

TEST_F(BridgeSaveLoadManagerTest, ANonFiniteFloatReadsAsTheDefault) {
    struct Case {
        const char* name;
        float stored;
        float read;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 3.0f},
        {"infinity", infinity, 3.0f},
        {"minus infinity", -infinity, 3.0f},
        {"a plain value", 2.5f, 2.5f},
        {"a large value", 1e30f, 1e30f},
    };
    for (const Case& c : cases) {
        Save::SaveFloat(Save::RED_TEAM_REWARD_TIMER, c.stored);
        EXPECT_EQ(Save::LoadFloat(Save::RED_TEAM_REWARD_TIMER, 3.0f), c.read) << c.name;
    }
    store_.SetInt("WORKERRED_TEAM_REWARD_TIMER", 4);
    EXPECT_EQ(Save::LoadFloat(Save::RED_TEAM_REWARD_TIMER, 3.0f), 3.0f);
}

TEST_F(BridgeSaveLoadManagerTest, AGroupOutsideItsRangeIsKeptAsStored) {
    store_.SetInt("WORKERCURRENCY0", 1500);
    store_.SetInt("WORKERCURRENCY3", -20);
    store_.SetInt("WORKERCURRENCY10", std::numeric_limits<int32_t>::max());

    const BigNumber loaded = Save::LoadBigNumber(Save::CURRENCY);
    EXPECT_EQ(loaded.numbersList[0], 1500);
    EXPECT_EQ(loaded.numbersList[3], -20);
    EXPECT_EQ(loaded.numbersList[10], std::numeric_limits<int32_t>::max());

    // The next arithmetic carries an oversized group into the next one.
    store_.DeleteAll();
    store_.SetInt("WORKERCURRENCY0", 1500);
    EXPECT_EQ(Save::LoadBigNumber(Save::CURRENCY) + BigNumber(), BigNumber(1500));
    EXPECT_EQ((Save::LoadBigNumber(Save::CURRENCY) + BigNumber()).numbersList[1], 1);
}

}  // namespace
}  // namespace bw
