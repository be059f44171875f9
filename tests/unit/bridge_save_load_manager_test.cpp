/*
 * Checks how saved values are named, stored and read back, from a fresh install to entries damaged
 * on disk. Save functions work on whichever PreferenceStore is current, which the fixture sets to
 * an in-memory store; tests that need a real file switch to a SQLite store and switch back before
 * it is destroyed. Values are written through Save and inspected in the store under their full
 * key, or planted in the store and read through Save. The last test edits the database file with
 * plain SQL and also counts the warnings in the log.
 */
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

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/memory_preference_store.h"
#include "engine/platform/sqlite_preference_store.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using Save = BridgeSaveLoadManager;
using namespace std::chrono_literals;

constexpr const char* kBridge = "Park Bridge";

// Gives each test an empty store of its own. The current store is a plain pointer into the
// fixture, so TearDown clears it before store_ is destroyed.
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

// Holds the check as a function, so the same list can run against one store, then against another,
// with the current store looked up at the moment of the call.
struct DefaultCase {
    const char* name;
    std::function<bool()> holds;
};

// Every read with the default the key table gives, as a fresh install sees it.
std::vector<DefaultCase> FreshInstallCases() {
    // Key and numbers are captured by value, because many keys are temporary strings from
    // BridgeKey that are gone when the check runs. Expected value and default are equal in each
    // row, so a row fails as soon as a different value is stored under its key.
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

// Runs the same defaults before anything is saved and again after a wipe and a reopen. The inner
// block ends the first store's life, so the second one can know only what reached the file.
TEST_F(BridgeSaveLoadManagerTest, AFreshInstallAndARestartReadTheTableDefaults) {
    TempDirectory temp;
    {
        // Opened in the temporary directory, which is declared first and so outlives both stores.
        SqlitePreferenceStore disk(temp.Path());
        PreferenceStore::SetCurrent(&disk);
        for (const DefaultCase& c : FreshInstallCases()) {
            EXPECT_TRUE(c.holds()) << "fresh install: " << c.name;
        }

        // Play a little, then restart: every entry goes, with or without the prefix.
        Save::SaveBigNumber(Save::CURRENCY, BigNumber(12345));
        // The saved values differ from the defaults, 4 against 1 here and 0 against 1 for music,
        // so an entry that survived the wipe would fail its row.
        Save::SaveInt(Save::PLAYER_LEVEL, 4);
        Save::SaveInt(Save::SETTINGS_MUSIC, 0);
        Save::SaveInt(Save::BridgeKey(Save::WORKER_LEVEL_POWER_RED, kBridge), 9);
        Save::SaveDateTime(Save::TIMESTAMP, Save::Clock::now());
        // Written straight to the store, past the prefix that Save adds. DeleteAll has to remove
        // it as well.
        disk.SetInt("an SDK key without prefix", 3);
        // Puts the entries into the file before they are deleted. The second Flush then has real
        // rows to remove, not just pending changes that cancel out in memory.
        Save::Flush();
        Save::DeleteAll();
        Save::Flush();
    }

    SqlitePreferenceStore disk(temp.Path());
    PreferenceStore::SetCurrent(&disk);
    // Covers the unprefixed entry too, which none of the default checks reads.
    EXPECT_EQ(disk.KeyCount(), 0u);
    for (const DefaultCase& c : FreshInstallCases()) {
        EXPECT_TRUE(c.holds()) << "after restart: " << c.name;
    }
    // The local store is destroyed when the test body ends, before TearDown runs, so the pointer
    // must be moved off it here.
    PreferenceStore::SetCurrent(&store_);
}

// Groups hold three decimal digits, lowest first: 1,240,105 becomes 105, 240, 1. The zero groups
// are written as well, so a smaller amount overwrites all of a larger one and no old high group is
// left behind.
TEST_F(BridgeSaveLoadManagerTest, TheBalanceIsStoredAsElevenGroupEntries) {
    Save::SaveBigNumber(Save::CURRENCY, BigNumber(1240105));

    const int expected[BigNumber::kGroupCount] = {105, 240, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int group = 0; group < BigNumber::kGroupCount; ++group) {
        const std::string key = "WORKERCURRENCY" + std::to_string(group);
        ASSERT_TRUE(store_.HasKey(key)) << key;
        // The default -1 cannot be mistaken for a stored zero group.
        EXPECT_EQ(store_.GetInt(key, -1), expected[group]) << key;
    }
    EXPECT_EQ(store_.KeyCount(), 11u);
    EXPECT_EQ(Save::LoadBigNumber(Save::CURRENCY), BigNumber(1240105));
}

// Defaults apply group by group, not to the amount as a whole. With only group 1 stored as 7,
// group 0 comes from the default 500 and the result is 7,500; without a default the same store
// reads as 7,000.
TEST_F(BridgeSaveLoadManagerTest, AMissingGroupTakesTheDefaultsGroup) {
    store_.SetInt("WORKERCURRENCY1", 7);

    BigNumber withDefault;
    withDefault.SetNum(0, 500);
    withDefault.SetNum(1, 7);
    EXPECT_EQ(Save::LoadBigNumber(Save::CURRENCY, Save::DefaultCurrency()), withDefault);
    EXPECT_EQ(Save::LoadBigNumber(Save::CURRENCY), BigNumber(7000));
}

// The stored names are written out in full because they are the save format: a changed name would
// make existing entries read as absent. Parts are joined as they are, so segment 3, 12 of the
// bridge ends in "Park Bridge3_12".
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
    // A new number for each key shows that the read returns this row's write and not that of an
    // earlier row.
    int value = 10;
    for (const Case& c : cases) {
        Save::SaveInt(c.key, ++value);
        EXPECT_EQ(store_.GetInt(c.stored, -1), value) << c.stored;
    }
    // Two forms that ended up under one name would leave fewer entries than rows.
    EXPECT_EQ(store_.KeyCount(), std::size(cases));
}

// A slot remembers a write so that saving the same value again costs nothing. That shortcut holds
// only while the store still has the value, so the test changes the store behind the slot's back
// in several ways and expects 1.5 to be written again each time.
TEST_F(BridgeSaveLoadManagerTest, AFloatSavedThroughASlotFollowsEveryOtherChangeOfTheStore) {
    const std::string key = Save::BridgeKey(Save::MACHINE_BLUE_POS_X, kBridge);
    Save::SavedFloatSlot slot;
    Save::SaveFloat(key, 1.5f, slot);
    EXPECT_EQ(Save::LoadFloat(key, 0.0f), 1.5f);
    // Clears the dirty mark, so the next check can tell whether the repeated save wrote anything.
    ASSERT_TRUE(store_.Flush());
    Save::SaveFloat(key, 1.5f, slot);
    EXPECT_FALSE(store_.IsDirty()) << "the value it holds is not written again";

    // Goes around the slot. A slot that compared just its own last value would skip the next save
    // and leave 7 in place.
    Save::SaveFloat(key, 7.0f);  // another writer
    Save::SaveFloat(key, 1.5f, slot);
    EXPECT_EQ(Save::LoadFloat(key, 0.0f), 1.5f);

    // Replaces the float by an integer, which LoadFloat would answer with its default 0.
    Save::SaveInt(key, 3);  // another kind under the same key
    Save::SaveFloat(key, 1.5f, slot);
    EXPECT_EQ(Save::LoadFloat(key, 0.0f), 1.5f);

    struct Removal {
        const char* name;
        std::function<void()> remove;
    };
    // Each removal starts from a flushed store that holds 1.5, once with the single key deleted
    // and once with everything gone.
    for (const Removal& removal : {Removal{"key deleted", [&] { store_.DeleteKey(Save::PREFIX + key); }},
                                   Removal{"store wiped", [&] { Save::DeleteAll(); }}}) {
        removal.remove();
        Save::SaveFloat(key, 1.5f, slot);
        EXPECT_EQ(Save::LoadFloat(key, 0.0f), 1.5f) << removal.name;
        EXPECT_TRUE(store_.IsDirty()) << removal.name;
        ASSERT_TRUE(store_.Flush());
    }

    // The slot's memory belongs to the store it wrote to. In an empty second store the same value
    // has to be written again.
    MemoryPreferenceStore other;
    PreferenceStore::SetCurrent(&other);
    Save::SaveFloat(key, 1.5f, slot);
    EXPECT_EQ(Save::LoadFloat(key, 0.0f), 1.5f) << "a new current store gets the value too";
    PreferenceStore::SetCurrent(&store_);
}

// The amount is 7,000,250: group 0 holds 250 and group 2 holds the millions. Each group has its
// own slot, so the rules for a single slot apply to each group separately.
TEST_F(BridgeSaveLoadManagerTest, AnAmountSavedThroughSlotsWritesOnlyTheGroupsThatChanged) {
    Save::SavedBigNumberSlots slots{};
    BigNumber amount;
    amount.SetNum(0, 250);
    amount.SetNum(2, 7);
    Save::SaveBigNumber(Save::CURRENCY, amount, slots);
    EXPECT_EQ(Save::LoadBigNumber(Save::CURRENCY), amount);
    ASSERT_TRUE(store_.Flush());

    Save::SaveBigNumber(Save::CURRENCY, amount, slots);
    EXPECT_FALSE(store_.IsDirty()) << "the amount it holds is not written again";
    // Changes one group of eleven. The whole amount must still read back as 7,000,999, with the
    // skipped groups intact.
    amount.SetNum(0, 999);
    Save::SaveBigNumber(Save::CURRENCY, amount, slots);
    EXPECT_EQ(Save::LoadBigNumber(Save::CURRENCY), amount);

    // Changes the stored millions from 7 to 1 while the amount in hand stays the same, so group 2
    // has to be noticed as different and written again.
    Save::SaveInt(std::string(Save::CURRENCY) + "2", 1);  // another writer under one group's key
    Save::SaveBigNumber(Save::CURRENCY, amount, slots);
    EXPECT_EQ(Save::LoadBigNumber(Save::CURRENCY), amount);
    Save::DeleteAll();
    Save::SaveBigNumber(Save::CURRENCY, amount, slots);
    EXPECT_EQ(Save::LoadBigNumber(Save::CURRENCY), amount) << "after a wipe every group is written";

    // A boolean is stored as an integer, so SaveInt under the same key is another writer here, and
    // the repeated true must replace its 0.
    Save::SavedSlot flag;
    Save::SaveBool(Save::NO_ADS, true, flag);
    Save::SaveInt(Save::NO_ADS, 0);
    Save::SaveBool(Save::NO_ADS, true, flag);
    EXPECT_TRUE(Save::LoadBool(Save::NO_ADS, false));
}

// The bridge name is part of the key. Raising one bridge's level from 3 to 4 has to leave the
// other at 7.
TEST_F(BridgeSaveLoadManagerTest, TwoBridgesKeepSeparateLevels) {
    const std::string park = Save::BridgeKey(Save::WORKER_LEVEL_POWER_RED, "Park Bridge");
    const std::string river = Save::BridgeKey(Save::WORKER_LEVEL_POWER_RED, "River Bridge");
    Save::SaveInt(park, 3);
    Save::SaveInt(river, 7);

    Save::SaveInt(park, Save::LoadInt(park, 1) + 1);

    EXPECT_EQ(Save::LoadInt(park, 1), 4);
    EXPECT_EQ(Save::LoadInt(river, 1), 7);
}

// A stored integer decides the answer whatever the default is: 1 is true, and 2 or -1 is false. An
// entry of another kind and an absent one both give the default, which is why each row is read
// with both defaults.
TEST_F(BridgeSaveLoadManagerTest, ABooleanIsTrueOnlyForAStoredOne) {
    struct Case {
        const char* name;
        std::function<void()> store;
        bool readWithFalse;
        bool readWithTrue;
    };
    // The rows run in order on one key, each replacing what the row before left. The last one
    // deletes it.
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
    // Reading an absent entry with a default must not store that default.
    EXPECT_EQ(store_.GetInt("WORKERNO_ADS", -1), -1);
    Save::SaveBool(Save::NO_ADS, true);
    EXPECT_EQ(store_.GetInt("WORKERNO_ADS", -1), 1);
}

// 2024-01-01 00:00:00 UTC.
constexpr Save::TimePoint kNewYear2024{std::chrono::seconds(1'704'067'200)};

// Ticks are 100 ns counted from year 1: 621355968000000000 up to 1970, plus 1,704,067,200 s *
// 10,000,000. The top two bits mark the kind. Local subtracts 2^63, giving -8584975396854775808,
// and UTC adds 2^62, giving 5250082658427387904. The ticks themselves are the same under both
// marks, so the result does not depend on the time zone of the machine.
TEST_F(BridgeSaveLoadManagerTest, ADateTimeIsStoredAsLocalBinaryTicks) {
    // 638396640000000000 ticks since 0001-01-01 with the top bit set.
    EXPECT_EQ(Save::ToDateTimeBinary(kNewYear2024), -8584975396854775808LL);
    Save::SaveDateTime(Save::TIMESTAMP, kNewYear2024);
    EXPECT_EQ(store_.GetString("WORKERTIMESTAMP"), "-8584975396854775808");
    EXPECT_EQ(Save::LoadDateTime(Save::TIMESTAMP), kNewYear2024);

    // The same ticks marked UTC are the same moment.
    EXPECT_EQ(Save::ParseDateTime("5250082658427387904"), kNewYear2024);
}

// Saving cuts the moment down to a whole tick, so it can come back earlier by less than 100 ns but
// not later. The time away is therefore at least 90 minutes and less than one tick more.
TEST_F(BridgeSaveLoadManagerTest, ASavedMomentGivesTheTimeAway) {
    const Save::TimePoint now = Save::Clock::now();
    Save::SaveDateTime(Save::TIMESTAMP, now - 90min);

    const std::optional<Save::TimePoint> saved = Save::LoadDateTime(Save::TIMESTAMP);
    // Has to stop the test on failure, since the value is dereferenced below.
    ASSERT_TRUE(saved.has_value());
    // Ticks are 100 ns; the rest of the moment is dropped.
    const auto away = now - *saved;
    EXPECT_GE(away, 90min);
    EXPECT_LT(away, 90min + 100ns);
}

// The whole text must be one signed integer: a trailing letter, a leading space, a plus sign, a
// decimal point or too many digits all rule it out. After that the kind bits and the range are
// checked. The last text gives 1223372036854775808 ticks, about the year 3877.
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
    // Five seconds off the constant, so the returned fallback cannot be confused with a parsed
    // moment.
    const Save::TimePoint fallback = kNewYear2024 + 5s;
    for (const char* text : cases) {
        Save::SaveString(Save::DAILY_REWARD_TIME, text);
        EXPECT_FALSE(Save::LoadDateTime(Save::DAILY_REWARD_TIME).has_value()) << '"' << text << '"';
        EXPECT_EQ(Save::LoadDateTime(Save::DAILY_REWARD_TIME, fallback), fallback) << '"' << text << '"';
    }
    // An entry of another kind counts as never written too, even though the key exists.
    Save::SaveInt(Save::DAILY_REWARD_TIME, 12);
    EXPECT_FALSE(Save::LoadDateTime(Save::DAILY_REWARD_TIME).has_value());
}

// The filter sits in the read, as the values are saved through SaveFloat unchanged. A NaN that
// slipped through would fail the comparison, because it is not equal to anything. The row with
// 1e30 shows that size alone is no reason to reject a value.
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
    // An integer entry is not converted: the read gives the default 3 and not 4.
    store_.SetInt("WORKERRED_TEAM_REWARD_TIMER", 4);
    EXPECT_EQ(Save::LoadFloat(Save::RED_TEAM_REWARD_TIMER, 3.0f), 3.0f);
}

// A group above 999 is still a number; a negative one is not (the damaged-values table).
TEST_F(BridgeSaveLoadManagerTest, AGroupAboveItsRangeIsKeptAsStored) {
    store_.SetInt("WORKERCURRENCY0", 1500);
    store_.SetInt("WORKERCURRENCY10", std::numeric_limits<int32_t>::max());

    const BigNumber loaded = Save::LoadBigNumber(Save::CURRENCY);
    EXPECT_EQ(loaded.numbersList[0], 1500);
    EXPECT_EQ(loaded.numbersList[10], std::numeric_limits<int32_t>::max());

    // The next arithmetic carries an oversized group into the next one.
    store_.DeleteAll();
    // Stored again on its own after the wipe, because the huge top group would make the sum
    // something other than 1,500.
    store_.SetInt("WORKERCURRENCY0", 1500);
    EXPECT_EQ(Save::LoadBigNumber(Save::CURRENCY) + BigNumber(), BigNumber(1500));
    EXPECT_EQ((Save::LoadBigNumber(Save::CURRENCY) + BigNumber()).numbersList[1], 1);
}

// Uses a connection of its own for each call, the way an outside tool would edit the file. A
// failed open leaves this helper but not the calling test, as ASSERT returns from the current
// function.
void ExecSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    // The message belongs to SQLite and is freed after the check has printed it. On success it is
    // null, which sqlite3_free accepts.
    sqlite3_free(message);
    sqlite3_close(db);
}

// Takes all lines that are not Info, so an error logged in place of a warning also counts against
// the expected single line.
std::vector<std::string> WarningLines() {
    std::vector<std::string> lines;
    for (const LogLine& line : Log::Recent()) {
        if (line.level != LogLevel::Info) {
            lines.push_back(line.text);
        }
    }
    return lines;
}

// Values edited by hand or damaged on disk, as the game reads them: a safe value, and one
// warning line naming the stored entry and that value (and none at the next read).
TEST_F(BridgeSaveLoadManagerTest, ADamagedValueReadsAsASafeValueWithOneWarningNamingTheEntry) {
    // One damaged entry with what must come of it. The row text is pasted into the SQL as it
    // stands, so it can hold values the store would not write itself. Its first number is the
    // kind: 0 reads from the integer column, 1 from the float column and 2 from the text column.
    struct Case {
        const char* name;
        const char* key;   // stored key
        const char* row;   // kind, i, f, s as the file holds them
        std::function<std::string()> read;
        const char* value; // what the game gets
        const char* line;  // the warning, from the stored key on
    };
    const std::string bridgeName = kBridge;
    // The starting balance is the default for all amounts here. That is why a damaged group 1 or 2
    // still gives 500: the group falls back to 0 and group 0 comes from the default.
    auto bigNumber = [](const char* key) { return [=] { return Save::LoadBigNumber(key, Save::DefaultCurrency()).GetStringFull(); }; };
    auto integer = [](std::string key, int fallback) { return [=] { return std::to_string(Save::LoadInt(key, fallback)); }; };
    auto real = [](std::string key, float fallback) { return [=] { return fmt::format("{}", Save::LoadFloat(key, fallback)); }; };
    // A value of the wrong type falls back to the default, while a number above its range is cut
    // to the limit: 250 percent gives 100 and 2,000,000 workers give 1000, although the default
    // passed in is 0. SQLite keeps NaN as NULL and reads 1e999 as infinity, which is how those two
    // rows get their values.
    const Case cases[] = {
        {"a balance group stored as text", "WORKERCURRENCY1", "2, NULL, NULL, '7'", bigNumber(Save::CURRENCY), "500",
         "WORKERCURRENCY1 holds the text \"7\" where an integer belongs; using 0"},
        {"text in a group's integer column", "WORKERLEVEL_UP_COUNTER2", "0, 'abc', NULL, NULL",
         bigNumber(Save::LEVEL_UP_COUNTER), "500",
         "WORKERLEVEL_UP_COUNTER2 is unreadable (text \"abc\" where an integer belongs); using 0"},
        {"a negative group", "WORKERCURRENCY0", "0, -20, NULL, NULL", bigNumber(Save::CURRENCY), "500",
         "WORKERCURRENCY0 holds -20, a negative group; using 500"},
        {"NULL in an integer entry", "WORKERAD_REWARD_COUNTER", "0, NULL, NULL, NULL",
         integer(Save::AD_REWARD_COUNTER, 0), "0",
         "WORKERAD_REWARD_COUNTER is unreadable (NULL where an integer belongs); using 0"},
        {"a NULL kind", "WORKERPLAYER_LEVEL", "NULL, 7, NULL, NULL", integer(Save::PLAYER_LEVEL, 1), "1",
         "WORKERPLAYER_LEVEL is unreadable (kind NULL); using 1"},
        {"an unknown kind", "WORKERNO_ADS", "9, 1, NULL, NULL",
         [] { return std::to_string(Save::LoadBool(Save::NO_ADS, false)); }, "0",
         "WORKERNO_ADS is unreadable (unknown kind 9); using 0"},
        {"a 64-bit value", "WORKERDIAMONDS", "0, 5000000000, NULL, NULL", integer(Save::DIAMONDS, 0), "0",
         "WORKERDIAMONDS is unreadable (5000000000 does not fit in 32 bits); using 0"},
        {"a negative asphalt length", "WORKERASPHALT_SIZEPark Bridge_asphalt", "1, NULL, -6.6e28, NULL",
         real(Save::AsphaltKey(kBridge), 0.0f), "0",
         "WORKERASPHALT_SIZEPark Bridge_asphalt holds -6.6e+28, below 0; using 0"},
        {"NaN (kept as NULL)", "WORKERLEVEL_UP_COUNTER_FLOAT", "1, NULL, NULL, NULL",
         real(Save::LEVEL_UP_COUNTER_FLOAT, 0.0f), "0", "WORKERLEVEL_UP_COUNTER_FLOAT holds nan; using 0"},
        {"infinity", "WORKERREMAINING_IAP_DOUBLE_SPEED_TIME", "1, NULL, 1e999, NULL",
         real(Save::REMAINING_IAP_DOUBLE_SPEED_TIME, 0.0f), "0",
         "WORKERREMAINING_IAP_DOUBLE_SPEED_TIME holds inf; using 0"},
        {"negative diamonds", "WORKERDIAMONDS", "0, -5, NULL, NULL", integer(Save::DIAMONDS, 0), "0",
         "WORKERDIAMONDS holds -5, below 0; using 0"},
        {"a percentage above 100", "WORKERPROGRESS_PERCENTAGEPark Bridge", "1, NULL, 250.0, NULL",
         real(Save::BridgeKey(Save::PROGRESS_PERCENTAGE, kBridge), 0.0f), "100",
         "WORKERPROGRESS_PERCENTAGEPark Bridge holds 250, above 100; using 100"},
        {"a segment grown past whole", "WORKERSEGMENT_DATA_SIZE_GIRDERPark Bridge1_2", "1, NULL, 1.5, NULL",
         real(Save::SegmentKey(Save::SEGMENT_DATA_SIZE_GIRDER, kBridge, 1, 2), 0.0f), "1",
         "WORKERSEGMENT_DATA_SIZE_GIRDERPark Bridge1_2 holds 1.5, above 1; using 1"},
        {"a level of 0", "WORKERGLOBAL_LEVEL_GAINPark Bridge", "0, 0, NULL, NULL",
         integer(Save::BridgeKey(Save::GLOBAL_LEVEL_GAIN, kBridge), 1), "1",
         "WORKERGLOBAL_LEVEL_GAINPark Bridge holds 0, below 1; using 1"},
        {"two million workers", "WORKERWORKER_LEVEL_WORKERNUMBER_REDPark Bridge", "0, 2000000, NULL, NULL",
         integer(Save::BridgeKey(Save::WORKER_LEVEL_WORKERNUMBER_RED, kBridge), 0), "1000",
         "WORKERWORKER_LEVEL_WORKERNUMBER_REDPark Bridge holds 2000000, above 1000; using 1000"},
        {"a float where an integer belongs", "WORKERTUTORIAL_STATE_INDEX", "1, NULL, 2.0, NULL",
         integer(Save::TUTORIAL_STATE_INDEX, 0), "0",
         "WORKERTUTORIAL_STATE_INDEX holds the number 2 where an integer belongs; using 0"},
        {"a moment that is no moment", "WORKERTIMESTAMP", "2, NULL, NULL, 'yesterday'",
         [] { return std::to_string(Save::LoadDateTime(Save::TIMESTAMP).has_value()); }, "0",
         "WORKERTIMESTAMP holds \"yesterday\", not a saved moment; using none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory temp;
        {
            SqlitePreferenceStore disk(temp.Path());
            Save::SaveInt(Save::PLAYER_LEVEL, 1);  // a store with a table in it
            disk.Flush();
        }
        // The way a hand edit gets a NULL kind in: the constraint taken out of the schema first.
        const fs::path file = temp.Path() / SqlitePreferenceStore::kFileName;
        // The replacement matches the column text exactly, so it depends on how the store words
        // its table. If that text changes, the constraint stays and the row with a NULL kind
        // cannot be inserted. The insert runs in a separate call because a new connection reads
        // the edited schema.
        ExecSql(file, "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = replace(sql, 'kind INTEGER NOT NULL', "
                      "'kind INTEGER') WHERE name = 'prefs';");
        ExecSql(file, fmt::format("INSERT OR REPLACE INTO prefs(key, kind, i, f, s) VALUES('{}', {});", c.key, c.row));
        // Opened after the edits, so the values come from the changed file.
        SqlitePreferenceStore disk(temp.Path());
        PreferenceStore::SetCurrent(&disk);
        // Comes after opening the store and before the first read, so the lines counted below
        // belong to the reads.
        Log::ClearRecent();

        EXPECT_EQ(c.read(), c.value);
        const std::vector<std::string> lines = WarningLines();
        // Stops before lines[0] is used on an empty list.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("Saved entry ") + c.line);
        // The second read must give the same replacement value, but without another line in the
        // log.
        EXPECT_EQ(c.read(), c.value);
        EXPECT_EQ(WarningLines().size(), 1u) << "one line per entry, not per read";
        // The store of this round is destroyed at the end of the loop body, so the fixture's store
        // has to be current again by then.
        PreferenceStore::SetCurrent(&store_);
    }
}

}  // namespace
}  // namespace bw
