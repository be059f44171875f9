// The game binary in its three modes, run as a person or a script would run it.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/run_app.h"

namespace {

namespace fs = std::filesystem;

using bw::testing::RunApp;

// Gives each test a data directory of its own, so the store and log that one run leaves behind
// cannot change what the next one does.
class AppModes : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart, and the test name
        // separates the tests within one process.
        dataDir = fs::temp_directory_path() /
                  ("bw-e2e-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left. The directory is not
        // created here, so a test that puts files in it before the run has to create it first.
        fs::remove_all(dataDir);
    }
    void TearDown() override { fs::remove_all(dataDir); }

    std::string DataArg() const { return "--data-dir " + dataDir.string(); }

    fs::path dataDir;
};

TEST_F(AppModes, HeadlessRunsFiveSecondsOfGameTimeAndExitsCleanly) {
    const auto run = RunApp("--headless --seconds 5 --seed 7 " + DataArg());
    EXPECT_EQ(run.status, 0) << run.output;
    // 300 frames over 5 s means a fixed step of 1/60 s.
    EXPECT_NE(run.output.find("ran 300 frames, 5.00 s of game time"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("bridgewright stopped"), std::string::npos) << run.output;
    // The store and the log live in the data directory.
    EXPECT_TRUE(fs::exists(dataDir / "prefs.db"));
    EXPECT_TRUE(fs::exists(dataDir / "bridgewright.log"));
}

TEST_F(AppModes, TimeScaleRunsMoreGameTimePerFrame) {
    const auto run = RunApp("--headless --frames 60 --speed 2 " + DataArg());
    EXPECT_EQ(run.status, 0) << run.output;
    // 60 frames of 1/60 s are 1 s, and speed 2 doubles that to 2.00 s.
    EXPECT_NE(run.output.find("ran 60 frames, 2.00 s of game time"), std::string::npos) << run.output;
}

TEST_F(AppModes, UntilBuiltStopsTheScriptedBuildAtThatShare) {
    const auto run = RunApp("--headless --autoplay --until-built 3 --seed 2 " + DataArg());
    ASSERT_EQ(run.status, 0) << run.output;
    const size_t at = run.output.find("stopped at ");
    ASSERT_NE(at, std::string::npos) << run.output;
    // "stopped at " is 11 characters long, so the number starts at at + 11. std::stof ends at the
    // first character that cannot belong to it, so text after the number does no harm.
    const float share = std::stof(run.output.substr(at + 11));
    EXPECT_GE(share, 3.0f);
    EXPECT_LT(share, 4.0f);
}

TEST_F(AppModes, ScreenshotWritesAPngWithNoDisplay) {
    fs::create_directories(dataDir);
    const fs::path shot = dataDir / "shot.png";
    const auto run = bw::testing::RunDrawingApp("--screenshot " + shot.string() + " --at 0.5 " + DataArg());
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(fs::exists(shot)) << run.output;

    std::ifstream file(shot, std::ios::binary);
    // Zeroed, so that a file shorter than 24 bytes fails the comparisons below instead of leaving
    // them to read unset bytes.
    unsigned char header[24] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_EQ(std::memcmp(header, signature, 8), 0);
    // IHDR: width and height, big-endian, the default portrait 540×960.
    const auto be32 = [&](int at) {
        // Each byte widens to int before its shift. 540 is stored as 00 00 02 1C, which gives 2 *
        // 256 + 28.
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    // The width sits at offset 16, after the 8-byte signature, the 4-byte chunk length and the
    // 4-byte chunk type; the height follows it.
    EXPECT_EQ(be32(16), 540);
    EXPECT_EQ(be32(20), 960);
}

TEST_F(AppModes, BadArgumentsAndBadScenesFailWithAMessage) {
    const auto badOption = RunApp("--headless --frames -3 " + DataArg());
    EXPECT_NE(badOption.status, 0);
    EXPECT_NE(badOption.output.find("--frames"), std::string::npos) << badOption.output;

    fs::create_directories(dataDir);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the game reads it.
    std::ofstream(dataDir / "list.json") << R"({"scenes": ["broken.json"]})";
    std::ofstream(dataDir / "broken.json") << R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})";
    const auto badScene = RunApp("--headless --frames 1 --scene 0 --scene-list " + (dataDir / "list.json").string() +
                                      " " + DataArg());
    EXPECT_EQ(badScene.status, 1) << badScene.output;
    // The message has to name both the file and the component type, so that a scene's author can
    // find the mistake.
    EXPECT_NE(badScene.output.find("broken.json"), std::string::npos) << badScene.output;
    EXPECT_NE(badScene.output.find("NoSuchThing"), std::string::npos) << badScene.output;
}

TEST_F(AppModes, VersionAndHelp) {
    const auto version = RunApp("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.output.find(BW_VERSION), std::string::npos) << version.output;
    const auto help = RunApp("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--headless", "--seconds", "--frames", "--speed", "--seed", "--data-dir", "--scene",
                               "--screenshot", "--at"}) {
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    }
}

}  // namespace
