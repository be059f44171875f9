// The store when the disk lets it down or the file holds what it never wrote: failed writes
// and their back-off, files that cannot be used, rows that are not values, backups and their
// restore, and the snapshot writers of every flush.

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/memory_preference_store.h"
#include "engine/platform/sqlite_preference_store.h"
#include "tests/support/faulty_vfs.h"
#include "tests/support/temp_directory.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using testing::FaultyVfs;

// Reads in binary, so two results can be compared byte for byte. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Collects the recent lines at the given level or above, which relies on the LogLevel values
// rising with severity. The counts in the tests hold only from the last ClearRecent on.
std::vector<std::string> LinesAtLeast(LogLevel level) {
    std::vector<std::string> lines;
    for (const LogLine& line : Log::Recent()) {
        if (static_cast<int>(line.level) >= static_cast<int>(level)) {
            lines.push_back(line.text);
        }
    }
    return lines;
}

// Finds files the store has moved aside by the ".corrupt-" in their names. The directory must
// exist, as the iterator throws otherwise.
std::vector<fs::path> DamagedFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
            files.push_back(entry.path());
        }
    }
    return files;
}

// Changes the file through a plain SQLite connection, behind the store's back, to plant rows the
// store itself would not write. A failed ASSERT leaves only this helper, and the calling test goes
// on.
void Exec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "") << " in " << sql;
    sqlite3_free(message);
    sqlite3_close(db);
}

// Time as the store sees it once a test assigns FakeClock to wallClock. Tests move it by hand, so
// back-off can be checked without waiting.
double fakeNow = 0.0;
double FakeClock() { return fakeNow; }

// FaultyVfs is a single object shared by the process, so its faults are cleared before and after
// each test; one left set would strike the next store opened through it. The temporary directory
// belongs to the fixture and is new for each test.
class StoreFailures : public ::testing::Test {
protected:
    void SetUp() override {
        Log::ClearRecent();
        FaultyVfs::Get().Reset();
        fakeNow = 1000.0;
    }
    void TearDown() override { FaultyVfs::Get().Reset(); }

    fs::path Dir() const { return temp_.Path(); }
    fs::path DbFile() const { return Dir() / SqlitePreferenceStore::kFileName; }

    // A sound store with a little progress in it, closed.
    void WriteProgress() {
        // The store is local, so it is destroyed before the caller opens or edits the file.
        SqlitePreferenceStore store(Dir());
        store.SetInt("WORKERCURRENCY0", 402);
        store.SetFloat("WORKERPROGRESS_PERCENTAGEPark Bridge", 22.5f);
        store.SetString("WORKERTIMESTAMP", "-8584975396854775808");
        ASSERT_TRUE(store.Flush());
    }

    testing::TempDirectory temp_{"bw-store-failures"};
};

// A disk that fills up during play: one line, then retries at 1, 2, 4 ... seconds (capped),
// each a single attempt however often the game flushes meanwhile; when the disk has room
// again everything pending goes in one flush and one line says so.
TEST_F(StoreFailures, FailedWritesBackOffWithOneLineAndEverythingGoesOnceTheDiskRecovers) {
    FaultyVfs& vfs = FaultyVfs::Get();
    // Naming the faulty VFS sends this store's file access through it. Stores opened without the
    // name, such as the one at the end, are not touched by the faults.
    SqlitePreferenceStore store(Dir(), {FaultyVfs::kName});
    ASSERT_TRUE(store.IsOnDisk());
    store.wallClock = &FakeClock;
    store.SetInt("before", 1);
    ASSERT_TRUE(store.Flush());
    Log::ClearRecent();

    // From here on writes fail as if the disk were full, until the value goes back to 0.
    vfs.writeError = SQLITE_FULL;
    store.SetInt("during", 2);
    EXPECT_FALSE(store.Flush());
    EXPECT_TRUE(store.WritesFailing());

    // The delay doubles after each failed retry; after 32 the next would be 64, which the cap
    // holds at 60.
    const double expectedDelays[] = {1, 2, 4, 8, 16, 32, 60, 60};
    for (const double delay : expectedDelays) {
        SCOPED_TRACE(delay);
        const int callsBefore = vfs.writeCalls;
        const double failedAt = fakeNow;
        // A game flushing every frame until just before the retry touches nothing.
        for (int frame = 0; frame < 1000; ++frame) {
            store.SetInt("frame", frame);
            // Spreads 1000 frames over the wait and stops just short of its end: with a delay of
            // 1, frame 999 falls 0.989 seconds after the failure. Each flush must fail without a
            // single write call.
            fakeNow = failedAt + (delay - 0.01) * frame / 1000.0;
            EXPECT_FALSE(store.Flush());
        }
        EXPECT_EQ(vfs.writeCalls, callsBefore);
        // Exactly at the due time one retry goes through and fails, and the next delay counts from
        // this moment.
        fakeNow = failedAt + delay;
        EXPECT_FALSE(store.Flush());
        EXPECT_GT(vfs.writeCalls, callsBefore) << "the retry was due";
    }
    const std::vector<std::string> failures = LinesAtLeast(LogLevel::Warning);
    // The first failure and eight failed retries together leave a single warning.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(DbFile().string()), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("retried"), std::string::npos) << failures[0];

    vfs.writeError = 0;
    // The clock has not moved since the last failure, so a plain Flush would still be waiting out
    // its 60 seconds.
    EXPECT_TRUE(store.FlushNow()) << "quit tries at once, whatever the back-off";
    EXPECT_FALSE(store.WritesFailing());
    EXPECT_TRUE(Log::RecentContains("is written again"));
    SqlitePreferenceStore reopened(Dir());
    EXPECT_EQ(reopened.GetInt("before"), 1);
    EXPECT_EQ(reopened.GetInt("during"), 2);
    // Frames were set again and again while nothing could be written; only the last value, 999,
    // reaches the file.
    EXPECT_EQ(reopened.GetInt("frame"), 999);
}

// Each row prepares a sound file, breaks one kind of access and opens the store through the faulty
// VFS. Whatever the fault, the file must stay byte for byte the same, with nothing moved aside: an
// access error does not prove that the file is damaged.
TEST_F(StoreFailures, AFileThatCannotBeUsedIsKeptAsItIsAndTheSessionRunsInMemory) {
    struct Case {
        const char* name;
        void (*fault)(FaultyVfs&);
        bool goesOnFromTheFile;  // what can be read is the session's start
    };
    // When opening or reading fails, the session starts empty. When only the WAL index fails, the
    // values can still be read, so the session starts from 402, though its changes stay in memory.
    const Case cases[] = {
        {"no permission to open it", [](FaultyVfs& vfs) { vfs.openError = SQLITE_CANTOPEN; }, false},
        {"an I/O error reading it", [](FaultyVfs& vfs) { vfs.readError = SQLITE_IOERR_READ; }, false},
        {"a full disk for its WAL index", [](FaultyVfs& vfs) { vfs.shmError = SQLITE_FULL; }, true},
        {"an I/O error on its WAL index", [](FaultyVfs& vfs) { vfs.shmError = SQLITE_IOERR_SHMSIZE; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDirectory temp("bw-store-unusable");
        const fs::path file = temp.Path() / SqlitePreferenceStore::kFileName;
        {
            SqlitePreferenceStore store(temp.Path());
            store.SetInt("WORKERCURRENCY0", 402);
            ASSERT_TRUE(store.Flush());
        }
        const std::string before = ReadFile(file);
        Log::ClearRecent();

        // Clears the fault of the previous row, so that each is tested alone.
        FaultyVfs::Get().Reset();
        c.fault(FaultyVfs::Get());
        {
            SqlitePreferenceStore store(temp.Path(), {FaultyVfs::kName});
            EXPECT_FALSE(store.IsOnDisk());
            EXPECT_TRUE(store.MovedAsidePath().empty());
            EXPECT_EQ(store.GetInt("WORKERCURRENCY0", -1), c.goesOnFromTheFile ? 402 : -1);
            const std::vector<std::string> lines = LinesAtLeast(LogLevel::Warning);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("kept unchanged"), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find("memory"), std::string::npos) << lines[0];
            store.SetInt("WORKERCURRENCY0", 7);
            // A store running in memory reports success, although the 7 never reaches the file;
            // the healthy store below still finds 402.
            EXPECT_TRUE(store.Flush());
        }
        FaultyVfs::Get().Reset();

        EXPECT_EQ(ReadFile(file), before);
        EXPECT_TRUE(DamagedFiles(temp.Path()).empty());
        SqlitePreferenceStore healthy(temp.Path());
        EXPECT_TRUE(healthy.IsOnDisk());
        EXPECT_EQ(healthy.GetInt("WORKERCURRENCY0", -1), 402);
    }
}

// Written by hand or by a broken program: each row that is not a value of its kind is left
// out and noted, the others load as usual.
TEST_F(StoreFailures, RowsThatAreNotValuesAreLeftOutAndNoted) {
    WriteProgress();
    struct Case {
        const char* key;
        const char* row;  // kind, i, f, s
        const char* note;
    };
    // The rows show the layout: kind 0 keeps an integer in i, kind 1 a number in f and kind 2 a
    // text in s. SQLite accepts other types in these columns, so the store has to check each
    // value. The limits are those of 32 bits: 5000000000 is above 2147483647, and -2147483649 is
    // one below the lowest value.
    const Case cases[] = {
        {"WORKERCURRENCY3", "0, 'abc', NULL, NULL", "text \"abc\" where an integer belongs"},
        {"WORKERCURRENCY4", "0, NULL, NULL, NULL", "NULL where an integer belongs"},
        {"WORKERCURRENCY5", "0, 2.5, NULL, NULL", "real 2.5 where an integer belongs"},
        {"WORKERDIAMONDS", "0, 5000000000, NULL, NULL", "5000000000 does not fit in 32 bits"},
        {"WORKERPLAYER_LEVEL", "0, -2147483649, NULL, NULL", "-2147483649 does not fit in 32 bits"},
        {"WORKERTIMESTAMP", "2, NULL, NULL, NULL", "NULL where a text belongs"},
        {"WORKERASPHALT_SIZEPark Bridge_asphalt", "1, NULL, 'long', NULL", "text \"long\" where a number belongs"},
        {"WORKERNO_ADS", "7, 1, NULL, NULL", "unknown kind 7"},
        {"WORKERSETTINGS_MUSIC", "'int', 1, NULL, NULL", "kind text \"int\""},
    };
    std::string sql;
    for (const Case& c : cases) {
        // REPLACE matters for WORKERTIMESTAMP, which WriteProgress has already stored as a sound
        // text.
        sql += fmt::format("INSERT OR REPLACE INTO prefs(key, kind, i, f, s) VALUES('{}', {});", c.key, c.row);
    }
    Exec(DbFile(), sql);
    Log::ClearRecent();

    SqlitePreferenceStore store(Dir());
    ASSERT_TRUE(store.IsOnDisk());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A row left out counts as missing, so getters would give their default; its note is what
        // tells it apart from a key that was never written.
        EXPECT_FALSE(store.HasKey(c.key));
        const std::string* note = store.UnreadableEntry(c.key);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(*note, c.note);
    }
    EXPECT_EQ(store.GetInt("WORKERCURRENCY0"), 402);
    EXPECT_EQ(store.GetFloat("WORKERPROGRESS_PERCENTAGEPark Bridge"), 22.5f);
    EXPECT_EQ(store.UnreadableEntryCount(), std::size(cases));
    EXPECT_TRUE(LinesAtLeast(LogLevel::Warning).empty()) << "whoever reads a key reports it";
    EXPECT_TRUE(Log::RecentContains("unreadable entries left out"));

    // Writing the key makes it a sound entry again.
    store.SetInt("WORKERDIAMONDS", 3);
    EXPECT_EQ(store.UnreadableEntry("WORKERDIAMONDS"), nullptr);
    ASSERT_TRUE(store.Flush());
    // The sound value must also replace the bad row in the file, which a fresh store shows.
    EXPECT_EQ(SqlitePreferenceStore(Dir()).GetInt("WORKERDIAMONDS"), 3);
}

TEST_F(StoreFailures, BackupsKeepTheNewestThreeAndADamagedStoreComesBackFromTheNewestSoundOne) {
    {
        SqlitePreferenceStore store(Dir());
        // Five backups are made and three kept, so those of rounds 3, 4 and 5 remain.
        for (int round = 1; round <= 5; ++round) {
            store.SetInt("round", round);
            ASSERT_TRUE(store.Flush());
            ASSERT_TRUE(store.WriteBackup());
            // Distinct file times, so newest means newest.
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        // Round 6 is flushed but not backed up, so it is lost with the main file and the restore
        // cannot bring it back.
        store.SetInt("round", 6);
        ASSERT_TRUE(store.Flush());
        const std::vector<fs::path> backups = store.Backups();
        ASSERT_EQ(backups.size(), 3u);
        // The list runs from newest to oldest, so index 0 is the backup of round 5.
        for (size_t index = 0; index < backups.size(); ++index) {
            EXPECT_TRUE(SqlitePreferenceStore::IsSoundStoreFile(backups[index], nullptr, nullptr));
            EXPECT_EQ(backups[index].parent_path(), Dir() / "backups");
        }
        // Damage the newest backup too: the restore takes the newest that checks.
        std::ofstream(backups[0], std::ios::binary | std::ios::trunc) << "not a database";
    }
    // Overwrites the main file once the store above is gone. Its 8192 bytes of x lack the SQLite
    // header, so the next store must treat it as damaged.
    std::ofstream(DbFile(), std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
    Log::ClearRecent();

    SqlitePreferenceStore store(Dir());
    ASSERT_TRUE(store.IsOnDisk());
    EXPECT_FALSE(store.MovedAsidePath().empty());
    EXPECT_FALSE(store.RestoredBackupPath().empty());
    EXPECT_EQ(store.GetInt("round"), 4) << "round 5's backup is damaged, round 4's is the newest sound one";
    const std::vector<std::string> lines = LinesAtLeast(LogLevel::Warning);
    // Moving the file aside and restoring the backup are reported together in one warning.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("restored the backup"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(store.MovedAsidePath().string()), std::string::npos) << lines[0];

    // The restored store is an ordinary one.
    store.SetInt("round", 7);
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(SqlitePreferenceStore(Dir()).GetInt("round"), 7);
}

TEST_F(StoreFailures, ABackupAtStartOnlyWhenTheNewestIsOlderThanTheInterval) {
    WriteProgress();
    {
        SqlitePreferenceStore store(Dir());
        // No backup exists yet, so one is due whatever the interval.
        store.BackUpAtStart();
        EXPECT_EQ(store.Backups().size(), 1u);
    }
    {
        SqlitePreferenceStore store(Dir());
        store.BackUpAtStart();
        EXPECT_EQ(store.Backups().size(), 1u) << "the one just taken is young enough";
        // With an interval of 0 a backup of any age is old enough.
        store.backupIntervalSeconds = 0.0;
        store.BackUpAtStart();
        EXPECT_EQ(store.Backups().size(), 2u);
    }
    // An empty store has nothing worth a backup.
    testing::TempDirectory empty("bw-store-empty");
    SqlitePreferenceStore fresh(empty.Path());
    fresh.BackUpAtStart();
    EXPECT_TRUE(fresh.Backups().empty());
}

TEST_F(StoreFailures, TheBackupClockCountsGameTimeAndBacksUpWhatIsWritten) {
    SqlitePreferenceStore store(Dir());
    store.backupIntervalSeconds = 3600.0;
    store.SetInt("coins", 5);
    // The clock counts the seconds handed to it, not real time: 3599 is one short of the interval,
    // and the next second reaches it.
    store.AdvanceBackupClock(3599.0);
    EXPECT_TRUE(store.Backups().empty());
    EXPECT_TRUE(store.IsDirty());
    store.AdvanceBackupClock(1.0);
    ASSERT_EQ(store.Backups().size(), 1u);
    EXPECT_FALSE(store.IsDirty()) << "flushed first, so the backup holds the latest state";
    // Reads the backup through plain SQLite, so the check does not lean on the store's own
    // loading.
    sqlite3* backup = nullptr;
    ASSERT_EQ(sqlite3_open_v2(store.Backups()[0].c_str(), &backup, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* select = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(backup, "SELECT i FROM prefs WHERE key = 'coins'", -1, &select, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(select, 0), 5);
    // The statement has to go first: sqlite3_close refuses to close a connection that still has
    // one open.
    sqlite3_finalize(select);
    sqlite3_close(backup);
}

TEST_F(StoreFailures, AFailedBackupSaysSoOnceAndLeavesNoPartialFile) {
    FaultyVfs& vfs = FaultyVfs::Get();
    SqlitePreferenceStore store(Dir(), {FaultyVfs::kName});
    store.SetInt("coins", 5);
    ASSERT_TRUE(store.Flush());
    Log::ClearRecent();

    vfs.writeError = SQLITE_FULL;
    std::string reason;
    EXPECT_FALSE(store.WriteBackup(&reason));
    EXPECT_FALSE(reason.empty());
    // A second failure in a row fails just as the first did but adds no warning, hence the count
    // of 1 below.
    EXPECT_FALSE(store.WriteBackup());
    EXPECT_EQ(LinesAtLeast(LogLevel::Warning).size(), 1u);
    vfs.Reset();
    // No backup has succeeded so far, so anything found in this directory is the remainder of a
    // failed one.
    for (const auto& entry : fs::directory_iterator(store.BackupDirectory())) {
        ADD_FAILURE() << "left behind: " << entry.path();
    }
    EXPECT_TRUE(store.WriteBackup());
    EXPECT_EQ(store.Backups().size(), 1u);
}

// Every flush of the current store first lets the writers put their state into it, so a
// flush is one picture of everything; a store that is not current runs none of them.
TEST_F(StoreFailures, SnapshotWritersRunAtEveryFlushOfTheCurrentStore) {
    int balance = 10;
    int runs = 0;
    // The writer captures locals by reference, so it has to be removed before this test returns.
    // It writes to whichever store is current and not to the one being flushed.
    const int id = PreferenceStore::AddSnapshotWriter([&] {
        ++runs;
        PreferenceStore::Current().SetInt("balance", balance);
    });
    {
        SqlitePreferenceStore store(Dir());
        PreferenceStore::SetCurrent(&store);
        store.SetInt("segment", 1);
        ASSERT_TRUE(store.Flush());
        balance = 20;
        store.autoFlushSeconds = 5.0f;
        // Five seconds reach the period. The store has no change of its own, so only the writer
        // can bring in the new balance of 20; this is the second run.
        store.Tick(5.0f);  // nothing else changed: the periodic flush still carries the balance
        EXPECT_EQ(runs, 2);

        SqlitePreferenceStore other(Dir() / "other");
        other.SetInt("x", 1);
        // This store is not current, so its flush leaves the count at 2 and gets no balance.
        ASSERT_TRUE(other.Flush());
        EXPECT_EQ(runs, 2);
        EXPECT_FALSE(other.HasKey("balance"));
        // Clears the current store while both stores still exist, so later calls to Current do not
        // reach one that is gone.
        PreferenceStore::SetCurrent(nullptr);
    }
    PreferenceStore::RemoveSnapshotWriter(id);
    SqlitePreferenceStore reopened(Dir());
    EXPECT_EQ(reopened.GetInt("balance"), 20);
    EXPECT_EQ(reopened.GetInt("segment"), 1);
}

}  // namespace
}  // namespace bw
