/*
 * Exercises the preference store in both its forms: in memory for the rules on values, kinds and
 * change tracking, and in SQLite for what reaches the file and survives a restart. Setters change
 * memory only; Flush, or Tick once its period has run out, carries the changes to disk. Disk tests
 * therefore write, flush and read back through a second store on the same directory. Harsher ones
 * lock the file, kill a child process while it flushes, damage the file or block its directory.
 */
#include "engine/platform/preference_store.h"
#include "tests/support/temp_directory.h"

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/data_directory.h"
#include "engine/platform/memory_preference_store.h"
#include "engine/platform/sqlite_preference_store.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// Gives the shared helper a default constructor, so it can be a plain member or local here. Inside
// bw the name testing means the project's own namespace, which is why gtest's is written with
// leading colons.
class TempDirectory : public testing::TempDirectory {
public:
    TempDirectory() : testing::TempDirectory("bw-prefs") {}
};

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Takes lines of exactly the Warning level, oldest calls included, back to the last ClearRecent;
// tests compare the count to show that a problem is reported once.
std::vector<std::string> Warnings() {
    std::vector<std::string> lines;
    for (const LogLine& line : Log::Recent()) {
        if (line.level == LogLevel::Warning) {
            lines.push_back(line.text);
        }
    }
    return lines;
}

// Clears the log so that warnings counted in a test are its own. Dir() lies one level below the
// temporary directory and does not exist at first, so the first store opened there also has to
// create it.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override { Log::ClearRecent(); }

    fs::path Dir() const { return temp_.Path() / "data"; }
    fs::path DbFile() const { return Dir() / SqlitePreferenceStore::kFileName; }

    TempDirectory temp_;
};

TEST_F(PreferenceStoreTest, EachKindReadsBackAndOtherKindsGiveTheDefault) {
    MemoryPreferenceStore store;
    store.SetInt("int", -42);
    store.SetFloat("float", 2.5f);
    store.SetString("string", "text");

    struct Case {
        const char* key;
        std::optional<int32_t> asInt;
        std::optional<float> asFloat;
        std::optional<std::string> asString;
    };
    // Each key is read as all three kinds; an empty optional means that the caller's default must
    // come back. Reading "int" as a float gives 7.5, not -42 converted.
    const Case cases[] = {
        {"int", -42, std::nullopt, std::nullopt},
        {"float", std::nullopt, 2.5f, std::nullopt},
        {"string", std::nullopt, std::nullopt, "text"},
        {"missing", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.GetInt(c.key, 7), c.asInt.value_or(7));
        EXPECT_EQ(store.GetFloat(c.key, 7.5f), c.asFloat.value_or(7.5f));
        EXPECT_EQ(store.GetString(c.key, "default"), c.asString.value_or("default"));
        // HasKey looks at the key alone, whatever kind it holds.
        EXPECT_EQ(store.HasKey(c.key), std::string(c.key) != "missing");
    }
}

TEST_F(PreferenceStoreTest, WritingAKeyReplacesItsKind) {
    MemoryPreferenceStore store;
    store.SetInt("key", 3);
    store.SetString("key", "now a string");

    // The integer is gone once the key holds a string, so the default comes back, and the key
    // still counts once.
    EXPECT_EQ(store.GetInt("key", -1), -1);
    EXPECT_EQ(store.GetString("key"), "now a string");
    EXPECT_EQ(store.KeyCount(), 1u);
}

TEST_F(PreferenceStoreTest, DeleteKeyAndDeleteAllRemoveEntries) {
    MemoryPreferenceStore store;
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.SetString("c", "3");

    store.DeleteKey("a");
    // Deleting a key that does not exist does nothing.
    store.DeleteKey("never there");
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("a", 9), 9);
    EXPECT_EQ(store.GetInt("b"), 2);

    store.DeleteAll();
    EXPECT_EQ(store.KeyCount(), 0u);
    EXPECT_EQ(store.GetString("c", "gone"), "gone");
}

TEST_F(PreferenceStoreTest, RewritingTheSameValueLeavesTheStoreClean) {
    MemoryPreferenceStore store;
    store.SetFloat("x", 1.5f);
    store.Flush();

    // Setting an equal value is no change, so there is nothing to flush; only the different value
    // below makes the store dirty.
    store.SetFloat("x", 1.5f);
    EXPECT_FALSE(store.IsDirty());
    store.SetFloat("x", 1.75f);
    EXPECT_TRUE(store.IsDirty());
}

// Code that reads an entry every frame keeps the value while the generation stands: it must
// move with every write that changes something, and only then.
TEST_F(PreferenceStoreTest, TheValuesGenerationMovesWithEveryChangeAndOnlyThen) {
    MemoryPreferenceStore store;
    MemoryPreferenceStore other;
    // Two stores start with different generations, so a value remembered from one is not taken for
    // current when another store takes its place.
    EXPECT_NE(store.ValuesGeneration(), other.ValuesGeneration());

    struct Step {
        const char* what;
        void (*write)(PreferenceStore&);
        bool moves;
    };
    // The steps run in order on one store, and each builds on those before it. The last one finds
    // the store already empty, since its only key was just deleted, and still has to move the
    // generation.
    const Step steps[] = {
        {"a new key", [](PreferenceStore& s) { s.SetInt("a", 1); }, true},
        {"the same value again", [](PreferenceStore& s) { s.SetInt("a", 1); }, false},
        {"another value", [](PreferenceStore& s) { s.SetInt("a", 2); }, true},
        {"another kind", [](PreferenceStore& s) { s.SetString("a", "2"); }, true},
        {"a flush", [](PreferenceStore& s) { s.Flush(); }, false},
        {"deleting a missing key", [](PreferenceStore& s) { s.DeleteKey("never there"); }, false},
        {"deleting the key", [](PreferenceStore& s) { s.DeleteKey("a"); }, true},
        {"deleting everything", [](PreferenceStore& s) { s.DeleteAll(); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const uint64_t before = store.ValuesGeneration();
        step.write(store);
        EXPECT_EQ(store.ValuesGeneration() != before, step.moves);
    }
}

TEST_F(PreferenceStoreTest, NothingReachesDiskBeforeFlush) {
    SqlitePreferenceStore writer(Dir());
    ASSERT_TRUE(writer.IsOnDisk());
    writer.SetInt("coins", 120);
    EXPECT_TRUE(writer.IsDirty());

    {
        // Opened while the writer still holds its change in memory, so it sees only what the file
        // contains.
        SqlitePreferenceStore reader(Dir());
        EXPECT_FALSE(reader.HasKey("coins"));
    }

    ASSERT_TRUE(writer.Flush());
    EXPECT_FALSE(writer.IsDirty());
    SqlitePreferenceStore reader(Dir());
    EXPECT_EQ(reader.GetInt("coins"), 120);
}

TEST_F(PreferenceStoreTest, ValuesSurviveARestart) {
    const float infinity = std::numeric_limits<float>::infinity();
    {
        SqlitePreferenceStore store(Dir());
        store.SetInt("max", std::numeric_limits<int32_t>::max());
        store.SetInt("min", std::numeric_limits<int32_t>::min());
        store.SetFloat("third", 1.0f / 3.0f);
        store.SetFloat("infinity", -infinity);
        // SQLite turns a bound NaN into NULL, so this checks that the store still gives NaN back
        // after a restart. NaN is unequal to itself, hence isnan below.
        store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store.SetString("empty", "");
        // The length is given because a string built from the bare literal would end at the nul.
        store.SetString("with nul", std::string("a\0b", 3));
        store.SetInt("retyped", 5);
        ASSERT_TRUE(store.Flush());
        // The first flush has stored an integer under this key; the second must replace its kind
        // in the file as well as its value.
        store.SetString("retyped", "five");
        ASSERT_TRUE(store.Flush());
    }

    SqlitePreferenceStore store(Dir());
    // Eight, because the retyped key must not leave two rows.
    EXPECT_EQ(store.KeyCount(), 8u);
    EXPECT_EQ(store.GetInt("max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store.GetInt("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store.GetFloat("third"), 1.0f / 3.0f);
    EXPECT_EQ(store.GetFloat("infinity"), -infinity);
    EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "default"), "");
    EXPECT_EQ(store.GetString("with nul"), std::string("a\0b", 3));
    EXPECT_EQ(store.GetInt("retyped", -1), -1);
    EXPECT_EQ(store.GetString("retyped"), "five");
}

TEST_F(PreferenceStoreTest, DeletionsSurviveARestart) {
    {
        SqlitePreferenceStore store(Dir());
        store.SetInt("kept", 1);
        store.SetInt("deleted", 2);
        store.SetInt("wiped", 3);
        ASSERT_TRUE(store.Flush());

        // The key is already in the file, so the flush must remove its row and not merely leave it
        // out of the writing.
        store.DeleteKey("deleted");
        ASSERT_TRUE(store.Flush());
        SqlitePreferenceStore check(Dir());
        EXPECT_FALSE(check.HasKey("deleted"));
        EXPECT_TRUE(check.HasKey("kept"));
    }
    {
        SqlitePreferenceStore store(Dir());
        // The wipe and the new key go into one flush and must keep their order; wiping last would
        // lose the new key.
        store.DeleteAll();
        store.SetInt("after wipe", 4);
        ASSERT_TRUE(store.Flush());
    }

    SqlitePreferenceStore store(Dir());
    EXPECT_EQ(store.KeyCount(), 1u);
    EXPECT_EQ(store.GetInt("after wipe"), 4);
}

TEST_F(PreferenceStoreTest, TickFlushesEveryFewSecondsWhenDirty) {
    SqlitePreferenceStore store(Dir());
    store.autoFlushSeconds = 5.0f;
    // Time counts even while the store is clean: 3.0 and 1.9 make 4.9, just under the period of 5,
    // and the further 0.2 brings the flush.
    store.Tick(3.0f);
    store.SetInt("level", 2);

    store.Tick(1.9f);
    EXPECT_TRUE(store.IsDirty());
    EXPECT_FALSE(SqlitePreferenceStore(Dir()).HasKey("level"));

    store.Tick(0.2f);
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(SqlitePreferenceStore(Dir()).GetInt("level"), 2);

    // The period starts again at each flush.
    store.SetInt("level", 3);
    store.Tick(4.0f);
    EXPECT_TRUE(store.IsDirty());
    store.Tick(1.0f);
    EXPECT_FALSE(store.IsDirty());
}

TEST_F(PreferenceStoreTest, UnusualKeysAreStoredAsTheyAre) {
    // Quotes, SQL text, placeholders, other scripts, a very long key, an embedded nul and the
    // empty key must all be stored as data. This holds only if keys are never pasted into a
    // statement or cut at a nul.
    const std::vector<std::string> keys = {
        "it's",
        "say \"hi\"",
        "x'); DROP TABLE prefs; --",
        "%s %d ?1 :name @v $w",
        "\u65e5\u672c\u8a9e \u043a\u043b\u044e\u0447 \U0001F309",
        std::string(100000, 'k'),
        std::string("nul\0inside", 10),
        "",
    };
    {
        SqlitePreferenceStore store(Dir());
        for (size_t index = 0; index < keys.size(); ++index) {
            // The offset gives each key its own value, none equal to the default of -1, so a
            // mix-up between keys would show.
            store.SetInt(keys[index], static_cast<int32_t>(index) + 100);
        }
        ASSERT_TRUE(store.Flush());
    }

    SqlitePreferenceStore store(Dir());
    EXPECT_EQ(store.KeyCount(), keys.size());
    for (size_t index = 0; index < keys.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(store.GetInt(keys[index], -1), static_cast<int32_t>(index) + 100);
    }
    // The key with the embedded nul must not have been shortened to its first three characters.
    EXPECT_FALSE(store.HasKey("nul"));
}

// A second connection holding the write lock makes flushes fail; the changes wait for the
// next flush instead of being lost.
TEST_F(PreferenceStoreTest, AFailedFlushKeepsItsChangesForTheNextOne) {
    SqlitePreferenceStore store(Dir());
    store.SetInt("before", 1);
    ASSERT_TRUE(store.Flush());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(DbFile().c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once, without waiting for a first write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // Static, so the lambda can use it without a capture.
    static double now = 100.0;
    store.wallClock = [] { return now; };
    store.SetInt("during", 2);
    EXPECT_FALSE(store.Flush());
    EXPECT_TRUE(store.IsDirty());

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The retry waits for its moment; then the changes go as one.
    EXPECT_FALSE(store.Flush());
    // Moves the clock exactly to the end of the first back-off, when the retry is due.
    now += store.firstRetrySeconds;
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(SqlitePreferenceStore(Dir()).GetInt("during"), 2);
}

// The child changes a set of keys that must always agree with each other and flushes, then
// reports the flush number. Whenever it is killed, the file must hold one whole flush.
constexpr int kAgreeingKeys = 20;

// Flushes without end until it is killed, and reports each number only after its flush has
// succeeded, so a number the parent reads stands for a completed flush. It leaves through _exit,
// which skips the exit handlers and buffered output copied from the test process by fork.
[[noreturn]] void RunFlushingChild(const fs::path& dir, int reportFd) {
    Log::SetStderrEnabled(false);
    SqlitePreferenceStore store(dir);
    // Goes on from the number in the file, so numbers keep rising from one round to the next.
    int32_t number = store.GetInt("flush", 0);
    for (;;) {
        ++number;
        for (int key = 0; key < kAgreeingKeys; ++key) {
            store.SetInt(fmt::format("k{}", key), number);
        }
        // The length runs from 0 to 299 with the number, so the row changes size between flushes.
        store.SetString("text", std::string(static_cast<size_t>(number % 300), 'x') + std::to_string(number));
        // This key comes and goes, so flushes contain insertions and deletions besides updates,
        // and a half-applied one would show.
        if (number % 2 == 1) {
            store.SetFloat("odd", static_cast<float>(number));
        } else {
            store.DeleteKey("odd");
        }
        store.SetInt("flush", number);
        if (!store.Flush()) {
            _exit(3);
        }
        if (write(reportFd, &number, sizeof number) != sizeof number) {
            _exit(4);
        }
    }
}

// Works out from the number alone what the child wrote in that flush. For 301 the text is one x
// followed by 301, and "odd" holds 301; for 302 there are two x and no "odd".
void ExpectOneWholeFlush(const SqlitePreferenceStore& store, int32_t number) {
    for (int key = 0; key < kAgreeingKeys; ++key) {
        EXPECT_EQ(store.GetInt(fmt::format("k{}", key), -1), number) << "key k" << key;
    }
    EXPECT_EQ(store.GetString("text"), std::string(static_cast<size_t>(number % 300), 'x') + std::to_string(number));
    EXPECT_EQ(store.HasKey("odd"), number % 2 == 1);
    if (number % 2 == 1) {
        EXPECT_EQ(store.GetFloat("odd"), static_cast<float>(number));
    }
}

TEST_F(PreferenceStoreTest, AKillAtAnyMomentLeavesTheLastCompletedFlush) {
    // Each run draws other kill times; the seed goes into the trace so that a failing sequence of
    // delays can be drawn again.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicroseconds(0, 40000);

    int32_t previous = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RunFlushingChild(Dir(), fds[1]);
        }
        // The parent must give up its own write end, or the reading loop below would never see the
        // end of the pipe after the child is gone.
        close(fds[1]);

        int32_t acknowledged = 0;
        // Waits for the first report, so each round has at least one completed flush before the
        // kill; the check that the number has grown depends on it.
        ASSERT_EQ(read(fds[0], &acknowledged, sizeof acknowledged), static_cast<ssize_t>(sizeof acknowledged));
        usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so the store opened below does not compete with it
        // for the file.
        waitpid(child, &status, 0);
        // Tells the kill apart from the child's own exits, 3 for a failed flush and 4 for a failed
        // report.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;

        int32_t number = 0;
        // Drains the reports still in the pipe; the last one is the newest flush known to be
        // complete.
        while (read(fds[0], &number, sizeof number) == static_cast<ssize_t>(sizeof number)) {
            acknowledged = number;
        }
        close(fds[0]);

        SqlitePreferenceStore store(Dir());
        ASSERT_TRUE(store.IsOnDisk());
        const int32_t stored = store.GetInt("flush", -1);
        // The flush in flight may have committed before the kill, but nothing else.
        EXPECT_TRUE(stored == acknowledged || stored == acknowledged + 1)
            << "stored " << stored << ", acknowledged " << acknowledged;
        // Progress of earlier rounds is kept too, as the child continued from it.
        EXPECT_GT(stored, previous);
        ExpectOneWholeFlush(store, stored);
        previous = stored;
    }
    // A kill must look like an ordinary restart: in no round may the store find its file damaged.
    EXPECT_TRUE(Warnings().empty());
}

// Makes a valid SQLite file with a table the store does not know, so the store has to check the
// contents and not just whether the file opens.
void WriteForeignDatabase(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
}

// Fills a real store and cuts its file in half, which leaves the header intact but loses later
// pages. The 400 values of 200 bytes come to 80000 bytes, more than the 16 pages of 4096 bytes
// asked for below.
void WriteTruncatedDatabase(const fs::path& dir) {
    {
        SqlitePreferenceStore store(dir);
        for (int key = 0; key < 400; ++key) {
            store.SetString(fmt::format("key{}", key), std::string(200, 'a' + key % 26));
        }
        store.Flush();
    }
    const fs::path file = dir / SqlitePreferenceStore::kFileName;
    ASSERT_GT(fs::file_size(file), 16u * 4096u);
    fs::resize_file(file, fs::file_size(file) / 2);
}

TEST_F(PreferenceStoreTest, ADamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        void (*damage)(const fs::path& dir);
    };
    const Case cases[] = {
        {"random bytes",
         [](const fs::path& dir) {
             // A fixed seed gives the same bytes in each run.
             std::mt19937 random(7);
             std::string bytes(3 * 4096, '\0');
             for (char& byte : bytes) {
                 byte = static_cast<char>(random());
             }
             WriteFile(dir / SqlitePreferenceStore::kFileName, bytes);
         }},
        {"truncated database", WriteTruncatedDatabase},
        {"another program's database",
         [](const fs::path& dir) { WriteForeignDatabase(dir / SqlitePreferenceStore::kFileName); }},
        {"a directory in its place",
         [](const fs::path& dir) { fs::create_directory(dir / SqlitePreferenceStore::kFileName); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory temp;
        const fs::path dir = temp.Path();
        c.damage(dir);
        const fs::path file = dir / SqlitePreferenceStore::kFileName;
        // A directory has no bytes to compare, so for that row only its move is checked.
        const std::string original = fs::is_regular_file(file) ? ReadFile(file) : "";
        Log::ClearRecent();

        {
            SqlitePreferenceStore store(dir);
            ASSERT_TRUE(store.IsOnDisk());
            EXPECT_EQ(store.KeyCount(), 0u);
            EXPECT_EQ(store.GetInt("key1", -1), -1);

            const fs::path aside = store.MovedAsidePath();
            ASSERT_FALSE(aside.empty());
            EXPECT_EQ(aside.parent_path(), dir);
            // A search limited to position 0 tests that the name starts with this text.
            EXPECT_EQ(aside.filename().string().rfind("prefs.db.corrupt-", 0), 0u) << aside;
            ASSERT_TRUE(fs::exists(aside));
            if (fs::is_regular_file(aside)) {
                // Compared inside EXPECT_TRUE, so a failure does not print the binary contents.
                EXPECT_TRUE(ReadFile(aside) == original) << "the moved file differs from the original";
            }

            const std::vector<std::string> warnings = Warnings();
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(file.string()), std::string::npos) << warnings[0];
            EXPECT_NE(warnings[0].find(aside.string()), std::string::npos) << warnings[0];

            store.SetInt("fresh", 1);
            ASSERT_TRUE(store.Flush());
        }
        // The next start keeps the new file and says that the damaged one is still there.
        Log::ClearRecent();
        SqlitePreferenceStore reopened(dir);
        EXPECT_EQ(reopened.GetInt("fresh"), 1);
        // This start found a sound file and moved nothing; its one warning only points to the file
        // left from before.
        EXPECT_TRUE(reopened.MovedAsidePath().empty());
        const std::vector<std::string> warnings = Warnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("prefs.db.corrupt-"), std::string::npos) << warnings[0];
    }
}

TEST_F(PreferenceStoreTest, AnUnusableDirectoryFallsBackToMemory) {
    // Below a regular file nothing can be created, whoever runs the test.
    const fs::path blocker = temp_.Path() / "a file";
    WriteFile(blocker, "not a directory");

    SqlitePreferenceStore store(blocker / "data");
    EXPECT_FALSE(store.IsOnDisk());
    const std::vector<std::string> warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("memory"), std::string::npos) << warnings[0];

    store.SetInt("still works", 5);
    // In memory mode a flush succeeds although nothing is written, so callers need no special
    // case.
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(store.GetInt("still works"), 5);
}

TEST_F(PreferenceStoreTest, CurrentIsAProcessWideMemoryStoreUntilReplaced) {
    // With no store set, Current gives the same fallback on each call; its address is kept to
    // recognise it later.
    PreferenceStore& fallback = PreferenceStore::Current();
    EXPECT_EQ(&PreferenceStore::Current(), &fallback);
    {
        MemoryPreferenceStore mine;
        PreferenceStore::SetCurrent(&mine);
        EXPECT_EQ(&PreferenceStore::Current(), &mine);
    }
    // A destroyed store never stays current.
    EXPECT_EQ(&PreferenceStore::Current(), &fallback);
}

TEST_F(PreferenceStoreTest, DefaultDataDirectoryFollowsXdgDataHome) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::optional<std::string> saved = savedXdg ? std::optional<std::string>(savedXdg) : std::nullopt;
    const char* home = std::getenv("HOME");

    setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
    EXPECT_EQ(DefaultDataDirectory(), fs::path("/tmp/xdg-data/bridgewright"));
    if (home != nullptr) {
        // A relative path does not count, and the result is the same as with the variable unset.
        setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
        EXPECT_EQ(DefaultDataDirectory(), fs::path(home) / ".local/share/bridgewright");
        unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(DefaultDataDirectory(), fs::path(home) / ".local/share/bridgewright");
    }

    // An unset variable is unset again and not left empty, so other tests find the environment as
    // it was.
    if (saved) {
        setenv("XDG_DATA_HOME", saved->c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
}  // namespace bw
