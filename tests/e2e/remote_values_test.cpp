// Remote tuning values as the game binary reads them from remote_config.json in its data
// directory: hostile values are clamped, each with one line in the log, and the game goes on.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/run_app.h"

namespace {

namespace fs = std::filesystem;

using bw::testing::RunApp;

int CountLines(const std::string& output, const std::string& text) {
    int count = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size())) {
        ++count;
    }
    return count;
}

TEST(RemoteValuesFile, HostileValuesAreClampedWithOneLineEachAndTheBridgeStillGetsBuilt) {
    const fs::path dataDir = fs::temp_directory_path() / ("bw-remote-" + std::to_string(::getpid()));
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    std::ofstream(dataDir / "remote_config.json") << R"({"interad": "0", "concoin": "0", "constr": "-1"})";

    const auto run = RunApp("--headless --autoplay --seed 1 --seconds 1800 --data-dir " + dataDir.string(), 120);
    fs::remove_all(dataDir);
    ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
    EXPECT_EQ(CountLines(run.output, "remote value \"interad\" = \"0\" is outside 15 to 3600; using 15"), 1);
    EXPECT_EQ(CountLines(run.output, "remote value \"concoin\" = \"0\" is outside 0.1 to 10; using 0.1"), 1);
    EXPECT_EQ(CountLines(run.output, "remote value \"constr\" = \"-1\" is outside 0.1 to 10; using 0.1"), 1);
    EXPECT_LE(CountLines(run.output, "INTERSTITIAL SHOWN"), 1800 / 15 + 1) << "not one a frame";
    EXPECT_NE(run.output.find(":25_percent"), std::string::npos) << "the workers still build";
}

}  // namespace
