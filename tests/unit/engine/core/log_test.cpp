/*
 * Checks where a logged line ends up: with a registered listener, among the recent lines kept in
 * memory, and in a log file that rotates by size. Log is used through static calls, so what one
 * test sets stays for the next. That is why the tests remove their listener, close their file and
 * turn stderr back on.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_directory.h"

namespace bw {

TEST(Log, KeepsRecentLinesAndTellsListeners) {
    Log::ClearRecent();
    std::string heard;
    // The listener writes to a local through a reference, so it has to be removed before the test
    // returns.
    int id = Log::AddListener([&](const LogLine& line) { heard = line.text; });
    Log::Warning("machine out of fuel");
    Log::RemoveListener(id);
    Log::Info("after removal");

    EXPECT_EQ(heard, "machine out of fuel");
    EXPECT_TRUE(Log::RecentContains("out of fuel"));
    EXPECT_EQ(Log::Recent().back().level, LogLevel::Info);
}

}  // namespace bw

namespace bw {

// However long a game runs, its log takes at most (kept files + 1) x the size of one file.
TEST(Log, TheFileRotatesBySizeAndKeepsAFewOlderFiles) {
    testing::TempDirectory temp("bw-log");
    const std::filesystem::path file = temp.Path() / "bridgewright.log";
    constexpr size_t kFileBytes = 4096;
    constexpr size_t kKept = 3;
    Log::SetStderrEnabled(false);
    ASSERT_TRUE(Log::OpenFile(file, kFileBytes, kKept));
    // The text alone comes to about 44,900 characters, far above the 16,384 bytes that four files
    // of 4096 can hold, so the oldest lines have to be dropped.
    for (int line = 0; line < 2000; ++line) {
        Log::Infof("INTERSTITIAL SHOWN {}", line);
    }
    Log::CloseFile();
    Log::SetStderrEnabled(true);

    std::vector<std::string> names;
    uintmax_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) {
        names.push_back(entry.path().filename().string());
        EXPECT_LE(entry.file_size(), kFileBytes) << names.back();
        total += entry.file_size();
    }
    // Directory iteration has no set order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bridgewright.1.log", "bridgewright.2.log", "bridgewright.3.log",
                                               "bridgewright.log"}));
    EXPECT_LE(total, (kKept + 1) * kFileBytes);

    // The newest lines are in the current file, the older ones in .1.
    std::ifstream current(file);
    const std::string text((std::istreambuf_iterator<char>(current)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("INTERSTITIAL SHOWN 1999"), std::string::npos);
}

}  // namespace bw
