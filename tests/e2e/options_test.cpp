// The game binary refuses numbers it cannot run with: NaN, infinities, overflowing integers,
// a clock that never moves. Each refusal names the option and the range and exits with 2, the
// usage error, before the game starts; the ends of each range still run.

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/run_app.h"

namespace {

namespace fs = std::filesystem;

using bw::testing::RunApp;

// A refused run exits at once; a run that would hang is stopped after this.
constexpr int kTimeLimitSeconds = 30;

// Gives each test a data directory of its own, which the runs within that test share.
class Options : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep tests running at the same time, in one
        // process or several, out of each other's directory.
        dataDir = fs::temp_directory_path() /
                  ("bw-options-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left; a directory that does not
        // exist is no error. It is not created here, so the game has to do that itself.
        fs::remove_all(dataDir);
    }
    void TearDown() override { fs::remove_all(dataDir); }

    // Starts with a space so that it can be appended straight to other arguments.
    std::string DataArg() const { return " --data-dir " + dataDir.string(); }

    fs::path dataDir;
};

// Each row is one run. Real-valued options say "is not a finite number" for nan, while
// whole-number options quote the text and say "is not a whole number". Integers too large to hold,
// such as 99999999999999999999, count as out of range.
TEST_F(Options, NumbersTheGameCannotRunWithAreRefusedWithTheRangeAndExitCodeTwo) {
    const struct {
        const char* arguments;
        const char* message;  // the first part of the line; "give ... from ... to ..." follows
    } cases[] = {
        {"--seconds nan", "--seconds: nan is not a finite number"},
        {"--seconds inf", "--seconds: inf is not a finite number"},
        {"--seconds -1", "--seconds: -1 is out of range"},
        {"--seconds 1e300", "--seconds: 1e300 is out of range"},
        {"--seconds 5s", "--seconds: \"5s\" is not a number"},
        {"--speed nan", "--speed: nan is not a finite number"},
        {"--speed 0 --seconds 5", "--speed: 0 is out of range"},
        {"--speed 1e-30", "--speed: 1e-30 is out of range"},
        {"--speed -2", "--speed: -2 is out of range"},
        {"--speed inf", "--speed: inf is not a finite number"},
        {"--speed 1001", "--speed: 1001 is out of range"},
        {"--until-built nan", "--until-built: nan is not a finite number"},
        {"--until-built -1", "--until-built: -1 is out of range"},
        {"--until-built 101", "--until-built: 101 is out of range"},
        {"--frames 99999999999999999999", "--frames: 99999999999999999999 is out of range"},
        {"--frames -3", "--frames: -3 is out of range"},
        {"--frames 1.5", "--frames: \"1.5\" is not a whole number"},
        {"--frames nan", "--frames: \"nan\" is not a whole number"},
        {"--width nan", "--width: \"nan\" is not a whole number"},
        {"--width 0", "--width: 0 is out of range"},
        {"--height 100000", "--height: 100000 is out of range"},
        {"--at nan", "--at: nan is not a finite number"},
        {"--at -1", "--at: -1 is out of range"},
        {"--at inf", "--at: inf is not a finite number"},
        {"--seed nan", "--seed: \"nan\" is not a whole number"},
        {"--seed -1", "--seed: -1 is out of range"},
        {"--seed 4294967296", "--seed: 4294967296 is out of range"},
        {"--scene -1", "--scene: -1 is out of range"},
        {"--autoplay-bridges 0", "--autoplay-bridges: 0 is out of range"},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since all rows share the same checks.
        SCOPED_TRACE(c.arguments);
        const auto run = RunApp(std::string("--headless ") + c.arguments + DataArg(), kTimeLimitSeconds);
        EXPECT_EQ(run.status, 2) << run.output;
        const size_t at = run.output.find(c.message);
        // Has to stop the test here: the next search starts at this position, which must be a real
        // one.
        ASSERT_NE(at, std::string::npos) << run.output;
        EXPECT_NE(run.output.find("; give ", at), std::string::npos) << "the range follows: " << run.output;
        // The directory is not cleared between rows, so a store left by one row makes the
        // following rows fail here as well.
        EXPECT_FALSE(fs::exists(dataDir / "prefs.db")) << "refused before the game starts";
    }
}

// Expected times follow from 60 frames per second multiplied by the speed: 3 frames at speed 1000
// are 3 / 60 * 1000 = 50.00 s, and 6 frames at 0.01 are 0.001 s, shown as 0.00. The largest seed,
// 4294967295, is one below the value refused in the test above.
TEST_F(Options, TheEndsOfEachRangeRun) {
    const struct {
        const char* arguments;
        // Matched anywhere in the output, so a row may give only the part of the line it is about,
        // as the seed rows do with the frame count.
        const char* ran;
    } cases[] = {
        {"--frames 0", "ran 0 frames, 0.00 s of game time"},
        {"--seconds 0", "ran 0 frames, 0.00 s of game time"},
        {"--speed 0.01 --frames 6", "ran 6 frames, 0.00 s of game time"},
        {"--speed 1000 --frames 3", "ran 3 frames, 50.00 s of game time"},
        {"--speed +2 --frames 30", "ran 30 frames, 1.00 s of game time"},
        {"--seconds 1e1", "ran 600 frames, 10.00 s of game time"},
        {"--frames 010", "ran 10 frames"},  // decimal, not C's octal
        {"--frames 08", "ran 8 frames"},
        {"--seed 0 --frames 1", "ran 1 frames"},
        {"--seed 4294967295 --frames 1", "ran 1 frames"},
        {"--until-built 0", "stopped at 0.0 % built"},
        {"--until-built 100 --frames 2", "ran 2 frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The time limit matters for rows such as "--until-built 0", which has no frame or time
        // limit of its own and must stop by itself.
        const auto run = RunApp(std::string("--headless ") + c.arguments + DataArg(), kTimeLimitSeconds);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.ran), std::string::npos) << run.output;
    }
}

}  // namespace
