#include "engine/core/log.h"

#include <gtest/gtest.h>

namespace bw {

TEST(Log, KeepsRecentLinesAndTellsListeners) {
    Log::ClearRecent();
    std::string heard;
    int id = Log::AddListener([&](const LogLine& line) { heard = line.text; });
    Log::Warning("machine out of fuel");
    Log::RemoveListener(id);
    Log::Info("after removal");

    EXPECT_EQ(heard, "machine out of fuel");
    EXPECT_TRUE(Log::RecentContains("out of fuel"));
    EXPECT_EQ(Log::Recent().back().level, LogLevel::Info);
}

}  // namespace bw
