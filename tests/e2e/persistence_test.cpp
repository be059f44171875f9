// Progress that survives what happens to a running game, end to end with the game binary: a
// kill right after a flush, the signals of a closed terminal and a shutdown, a second
// instance, a store that cannot be written (and a really full disk), and moving a game with
// --export-save / --import-save.

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/big_number.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/log.h"
#include "engine/platform/sqlite_preference_store.h"
#include "tests/support/app_process.h"
#include "tests/support/run_app.h"
#include "tests/support/temp_directory.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using testing::AppProcess;
using testing::RunApp;

constexpr int kExitFailed = 1;
constexpr int kExitDataDirectoryInUse = 3;
constexpr int kExitProgressNotSaved = 4;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry of the store in a directory, as text, without the entries that hold the wall
// clock (two runs of the same game differ only there).
std::map<std::string, std::string> StoredGame(const fs::path& dir) {
    Log::SetStderrEnabled(false);
    SqlitePreferenceStore store(dir);
    Log::SetStderrEnabled(true);
    std::map<std::string, std::string> entries;
    store.ForEach([&](const std::string& key, const PreferenceValue& value) {
        if (key == "WORKERTIMESTAMP" || key == "WORKERDAILY_REWARD_TIME") return;
        std::string text;
        if (const int32_t* number = std::get_if<int32_t>(&value)) text = "int " + std::to_string(*number);
        else if (const float* real = std::get_if<float>(&value)) text = fmt::format("float {}", *real);
        else text = "string " + std::get<std::string>(value);
        entries[key] = text;
    });
    return entries;
}

BigNumber StoredBalance(const fs::path& dir) {
    Log::SetStderrEnabled(false);
    SqlitePreferenceStore store(dir);
    Log::SetStderrEnabled(true);
    PreferenceStore::SetCurrent(&store);
    const BigNumber balance =
        BridgeSaveLoadManager::LoadBigNumber(BridgeSaveLoadManager::CURRENCY, BridgeSaveLoadManager::DefaultCurrency());
    PreferenceStore::SetCurrent(nullptr);
    return balance;
}

// The last "<flush> <frame> <seconds>" line of a flush trace.
struct TracedFlush {
    long long number = 0;
    long long frame = 0;
};

TracedFlush LastTracedFlush(const fs::path& trace) {
    TracedFlush last;
    std::ifstream in(trace);
    double seconds = 0;
    TracedFlush line;
    while (in >> line.number >> line.frame >> seconds) {
        last = line;
    }
    return last;
}

class Persistence : public ::testing::Test {
protected:
    fs::path Dir(const char* name) const { return temp_.Path() / name; }
    std::string Arg(const fs::path& dir) const { return "--data-dir '" + dir.string() + "'"; }

    testing::TempDirectory temp_{"bw-persistence"};
};

// A kill at the worst moment a flush leaves: right after it. The store then holds exactly
// the game an uninterrupted run had at that frame, balance and levels with the segments they
// paid for and bought, not the balance of some earlier save.
TEST_F(Persistence, AKillRightAfterAFlushLeavesTheWholeGameOfThatMoment) {
    const fs::path killed = Dir("killed");
    const fs::path trace = temp_.Path() / "trace";
    AppProcess game({"--headless", "--autoplay", "--seed", "1", "--data-dir", killed.string()},
                    {{"BW_FLUSH_TRACE", trace.string()}, {"BW_EXIT_AFTER_FLUSH", "60"}});
    ASSERT_EQ(game.Wait(), 128 + SIGKILL) << game.Output();
    const TracedFlush flush = LastTracedFlush(trace);
    ASSERT_EQ(flush.number, 60);

    const fs::path reference = Dir("reference");
    const auto run = RunApp("--headless --autoplay --seed 1 --frames " + std::to_string(flush.frame) + " " +
                            Arg(reference));
    ASSERT_EQ(run.status, 0) << run.output;

    const auto kept = StoredGame(killed);
    const auto expected = StoredGame(reference);
    ASSERT_GT(kept.count("WORKERCURRENCY0"), 0u);
    for (const auto& [key, value] : expected) {
        if (key.rfind("WORKERFIRST_TIME_THIS_LEVEL", 0) == 0) continue;  // written by the quit alone
        if (key == "startTime") continue;  // the wall clock of each run's first start
        const auto found = kept.find(key);
        ASSERT_NE(found, kept.end()) << key << " is missing after the kill";
        EXPECT_EQ(found->second, value) << key;
    }
    EXPECT_GT(StoredBalance(killed), BigNumber(0));

    // And the game goes on from there.
    const auto restart = RunApp("--headless --autoplay --seed 1 --seconds 600 " + Arg(killed));
    EXPECT_EQ(restart.status, 0) << restart.output;
    EXPECT_EQ(restart.output.find("warning"), std::string::npos) << restart.output;
}

TEST_F(Persistence, AHangupOrATerminateSavesLikeAQuit) {
    for (const int signal : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        const fs::path dir = Dir(strsignal(signal));
        AppProcess game({"--headless", "--autoplay", "--autoplay-bridges", "3", "--seed", "3", "--data-dir",
                         dir.string()});
        ASSERT_TRUE(game.WaitForOutput("autoplay:  ")) << game.Output();
        game.Signal(signal);
        ASSERT_EQ(game.Wait(), 0) << game.Output();
        const std::string output = game.Output();
        EXPECT_NE(output.find(" received: saving and quitting"), std::string::npos) << output;

        // The balance the game printed as it stopped is the one on disk.
        const std::string lead = "balance ";
        const size_t at = output.rfind(lead);
        ASSERT_NE(at, std::string::npos) << output;
        const std::string shown = output.substr(at + lead.size(), output.find(' ', at + lead.size()) - at - lead.size());
        EXPECT_EQ(StoredBalance(dir).GetString(), shown);
    }
}

TEST_F(Persistence, ASecondInstanceOnTheSameDataDirectoryIsTurnedAway) {
    const fs::path dir = Dir("shared");
    AppProcess first({"--headless", "--seconds", "100000000", "--seed", "1", "--data-dir", dir.string()});
    ASSERT_TRUE(first.WaitForOutput("starting")) << first.Output();

    const auto second = RunApp("--headless --seconds 5 " + Arg(dir));
    EXPECT_EQ(second.status, kExitDataDirectoryInUse) << second.output;
    EXPECT_NE(second.output.find("another instance"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find(std::to_string(first.Pid())), std::string::npos) << second.output;
    const auto exporting = RunApp("--export-save '" + (temp_.Path() / "out.json").string() + "' " + Arg(dir));
    EXPECT_EQ(exporting.status, kExitDataDirectoryInUse) << exporting.output;
    EXPECT_FALSE(fs::exists(temp_.Path() / "out.json"));

    // The second never touched the first one's log.
    EXPECT_EQ(ReadFile(dir / "bridgewright.log").find("another instance"), std::string::npos);

    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0) << first.Output();
    const auto third = RunApp("--headless --seconds 5 " + Arg(dir));
    EXPECT_EQ(third.status, 0) << third.output;
}

// Something the store needs stands in the way (here its WAL file is a directory, which
// stops SQLite whoever runs the test): the file stays exactly as it is, the session runs in
// memory, and the exit status says its progress could not be saved.
TEST_F(Persistence, AStoreThatCannotBeWrittenIsKeptAndTheExitStatusSaysSo) {
    const fs::path dir = Dir("blocked");
    ASSERT_EQ(RunApp("--headless --autoplay --seed 1 --seconds 120 " + Arg(dir)).status, 0);
    const std::string before = ReadFile(dir / "prefs.db");
    fs::create_directory(dir / "prefs.db-wal");

    const auto run = RunApp("--headless --autoplay --seed 1 --seconds 120 " + Arg(dir));
    EXPECT_EQ(run.status, kExitProgressNotSaved) << run.output;
    EXPECT_NE(run.output.find("kept unchanged"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("could not be saved"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFile(dir / "prefs.db"), before);
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
    }

    fs::remove(dir / "prefs.db-wal");
    EXPECT_EQ(RunApp("--headless --seconds 1 " + Arg(dir)).status, 0);
}

// A real full disk: a small tmpfs (needs the right to mount; skipped without it).
TEST_F(Persistence, AFullDiskKeepsTheSaveAndTheGameGoesOnFromIt) {
    const fs::path mountPoint = Dir("tmpfs");
    fs::create_directories(mountPoint);
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=2m") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    struct Unmount {
        fs::path point;
        ~Unmount() { umount2(point.c_str(), MNT_DETACH); }
    } unmount{mountPoint};

    // A player who takes no offers: one who does gets far enough in 300 s to fill 2 MB by itself.
    const fs::path dir = mountPoint / "data";
    ASSERT_EQ(RunApp("--headless --autoplay --autoplay-offers never --seed 1 --seconds 300 " + Arg(dir)).status, 0);
    const std::string before = ReadFile(dir / "prefs.db");
    const BigNumber balance = StoredBalance(dir);
    {
        std::ofstream filler(mountPoint / "filler", std::ios::binary);
        const std::string block(4096, '\0');
        while (filler.write(block.data(), block.size())) {
        }
    }

    const auto full = RunApp("--headless --autoplay --autoplay-offers never --seed 1 --seconds 300 " + Arg(dir));
    EXPECT_EQ(full.status, kExitProgressNotSaved) << full.output;
    EXPECT_NE(full.output.find("No space left on device"), std::string::npos) << full.output;
    EXPECT_NE(full.output.find("the game goes on from its"), std::string::npos) << full.output;
    EXPECT_EQ(full.output.find(".corrupt-"), std::string::npos) << full.output;
    EXPECT_EQ(ReadFile(dir / "prefs.db"), before);

    fs::remove(mountPoint / "filler");
    EXPECT_EQ(StoredBalance(dir), balance);
    const auto after = RunApp("--headless --seconds 1 " + Arg(dir));
    EXPECT_EQ(after.status, 0) << after.output;
}

TEST_F(Persistence, AnExportedGameImportsWholeOnAnotherMachine) {
    const fs::path played = Dir("played");
    ASSERT_EQ(RunApp("--headless --autoplay --seed 4 --seconds 900 " + Arg(played)).status, 0);
    const fs::path file = temp_.Path() / "park bridge.bwsave";
    const auto exported = RunApp("--export-save '" + file.string() + "' " + Arg(played));
    ASSERT_EQ(exported.status, 0) << exported.output;
    EXPECT_NE(exported.output.find("exported"), std::string::npos) << exported.output;

    // The other machine already has a game of its own: it is kept as a backup.
    const fs::path other = Dir("other");
    ASSERT_EQ(RunApp("--headless --autoplay --seed 9 --seconds 60 " + Arg(other)).status, 0);
    const auto otherGame = StoredGame(other);
    const auto imported = RunApp("--import-save '" + file.string() + "' " + Arg(other));
    ASSERT_EQ(imported.status, 0) << imported.output;
    EXPECT_NE(imported.output.find("kept in"), std::string::npos) << imported.output;

    EXPECT_EQ(StoredGame(other), StoredGame(played));
    ASSERT_FALSE(fs::is_empty(other / "backups"));
    std::vector<fs::path> backups;
    for (const auto& entry : fs::directory_iterator(other / "backups")) backups.push_back(entry.path());
    fs::path newest = backups.front();
    for (const fs::path& backup : backups) {
        if (fs::last_write_time(backup) > fs::last_write_time(newest)) newest = backup;
    }
    const fs::path restoredCopy = Dir("from-backup");
    fs::create_directories(restoredCopy);
    fs::copy_file(newest, restoredCopy / "prefs.db");
    EXPECT_EQ(StoredGame(restoredCopy), otherGame);

    // And the imported game plays on.
    const auto played_on = RunApp("--headless --autoplay --seed 4 --seconds 60 " + Arg(other));
    EXPECT_EQ(played_on.status, 0) << played_on.output;
}

TEST_F(Persistence, ABadSaveFileIsRejectedWithItsReasonAndNothingIsLost) {
    const fs::path dir = Dir("game");
    ASSERT_EQ(RunApp("--headless --autoplay --seed 4 --seconds 120 " + Arg(dir)).status, 0);
    const fs::path good = temp_.Path() / "good.bwsave";
    ASSERT_EQ(RunApp("--export-save '" + good.string() + "' " + Arg(dir)).status, 0);
    const std::string goodText = ReadFile(good);
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = goodText;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };

    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"not JSON at all", "PK\x03\x04 a zip file", "not a Bridgewright save file"},
        {"cut short", goodText.substr(0, goodText.size() / 2), "not a Bridgewright save file"},
        {"another program's JSON", R"({"format": "something-else", "version": 1})", "not a Bridgewright save file"},
        {"a newer format", replaced("\"version\": 1", "\"version\": 2"), "newer version of the game"},
        {"an edited value", replaced("\"int\": ", "\"int\": 9"), "checksum does not match"},
        {"an empty file", "", "not a Bridgewright save file"},
    };
    const auto gameBefore = StoredGame(dir);
    const std::string storeBefore = ReadFile(dir / "prefs.db");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = temp_.Path() / "bad.bwsave";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        const auto run = RunApp("--import-save '" + file.string() + "' " + Arg(dir));
        EXPECT_EQ(run.status, kExitFailed) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("nothing was changed"), std::string::npos) << run.output;
        EXPECT_EQ(ReadFile(dir / "prefs.db"), storeBefore);
    }
    const auto missing = RunApp("--import-save '" + (temp_.Path() / "no such file").string() + "' " + Arg(dir));
    EXPECT_EQ(missing.status, kExitFailed) << missing.output;
    EXPECT_EQ(StoredGame(dir), gameBefore);
}

}  // namespace
}  // namespace bw
