// The remote-configuration adapter over a local file: readiness, values with defaults, and
// change notification when the file is rewritten.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "services/adapters/remote_config.h"

namespace bw {
namespace {

// Every test works on the one shared RemoteConfig, so the fixture closes it on both sides of a
// test and gives each test its own file.
class RemoteConfigFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture don't meet in one file
        // even when they run side by side.
        directory = std::filesystem::temp_directory_path() /
                    ("bw_remote_config_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory);
        file = directory / "remote_config.json";
        remote.Close();
    }

    void TearDown() override {
        remote.Close();
        std::filesystem::remove_all(directory);
    }

    // Writes the text and moves the file's time on, so a rewrite within one clock tick counts.
    void Write(const std::string& text) {
        // The temporary stream closes at the end of this statement. That must come before the time
        // is set below, because a later flush would replace it with the clock's time.
        std::ofstream(file, std::ios::trunc) << text;
        stamp += std::chrono::seconds(1);
        std::filesystem::last_write_time(file, stamp);
    }

    std::filesystem::path directory;
    std::filesystem::path file;
    // Counts up with each Write rather than following the clock: from a start T the first file is
    // dated T+1 s, the second T+2 s.
    std::filesystem::file_time_type stamp = std::filesystem::file_time_type::clock::now();
    RemoteConfig& remote = RemoteConfig::Current();
};

TEST_F(RemoteConfigFile, WithoutAFileItIsNotReadyAndGivesTheDefaults) {
    remote.Open(file);
    EXPECT_FALSE(remote.IsReady());
    EXPECT_EQ(remote.GetValue("interad", "60"), "60");
    EXPECT_TRUE(Log::RecentContains("no file; the game uses its own values"));
}

TEST_F(RemoteConfigFile, ReadsTheTextValuesOfTheFile) {
    Write(R"({"interad": "45", "concoin": "1.5", "constr": "abc", "count": 3})");
    remote.Open(file);
    ASSERT_TRUE(remote.IsReady());
    EXPECT_EQ(remote.GetValue("interad", "60"), "45");
    EXPECT_EQ(remote.GetValue("concoin", "1"), "1.5");
    EXPECT_EQ(remote.GetValue("constr", "1"), "abc") << "the reader of the value decides what a number is";
    // The file holds the number 3, so getting the default "0" shows that the entry was dropped,
    // not converted.
    EXPECT_EQ(remote.GetValue("count", "0"), "0") << "a value that is not a text is ignored";
    EXPECT_EQ(remote.GetValue("missing", "7"), "7");
}

TEST_F(RemoteConfigFile, ARewrittenFileNotifiesEveryListenerOnce) {
    Write(R"({"concoin": "1"})");
    remote.Open(file);
    int first = 0;
    int second = 0;
    // The listeners hold the test's locals by reference, so none may be called after the test body
    // returns.
    remote.AddChangeListener([&] { ++first; });
    const int secondId = remote.AddChangeListener([&] { ++second; });

    // Passing true skips the wait between checks, but listeners are still called only if the file
    // has changed.
    remote.Poll(true);
    EXPECT_EQ(first, 0) << "an unchanged file is no change";

    Write(R"({"concoin": "2"})");
    remote.Poll(true);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(remote.GetValue("concoin", "1"), "2");

    remote.RemoveChangeListener(secondId);
    Write(R"({"concoin": "3"})");
    remote.Poll(true);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
}

TEST_F(RemoteConfigFile, PollingChecksTheFileAtMostOnceASecond) {
    Write(R"({"interad": "30"})");
    remote.Open(file);
    int changes = 0;
    remote.AddChangeListener([&] { ++changes; });

    // The new file is already in place with a later time, so only the once-a-second limit can hide
    // it from the plain Poll.
    Write(R"({"interad": "90"})");
    remote.Poll();  // right after the check Open made
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(remote.GetValue("interad", "60"), "30");
    remote.Poll(true);
    EXPECT_EQ(changes, 1);
}

TEST_F(RemoteConfigFile, ABrokenFileKeepsTheValuesReadBefore) {
    Write(R"({"constr": "1.5"})");
    remote.Open(file);
    int changes = 0;
    remote.AddChangeListener([&] { ++changes; });

    // The later time makes Poll read this file, and the failed parse must leave both the old
    // values and readiness alone.
    Write(R"({"constr": )");
    remote.Poll(true);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(remote.IsReady());
    EXPECT_EQ(remote.GetValue("constr", "1"), "1.5");
    EXPECT_TRUE(Log::RecentContains("not a JSON object"));

    Write(R"({"constr": "2"})");
    remote.Poll(true);
    EXPECT_EQ(changes, 1) << "the mended file is read";
    EXPECT_EQ(remote.GetValue("constr", "1"), "2");
}

TEST_F(RemoteConfigFile, AFileThatAppearsLaterMakesItReady) {
    // Opening a missing file still remembers its path; the forced Poll below finds the file there
    // without a second Open.
    remote.Open(file);
    int changes = 0;
    remote.AddChangeListener([&] { ++changes; });
    ASSERT_FALSE(remote.IsReady());

    Write(R"({"interad": "120"})");
    remote.Poll(true);
    EXPECT_TRUE(remote.IsReady());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(remote.GetValue("interad", "60"), "120");
}

}  // namespace
}  // namespace bw
