#include "engine/platform/data_directory.h"

#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/temp_directory.h"

namespace bw {
namespace {

// The lock is per open file, so a second holder is kept out even in the same process; the
// separate processes of two game instances are tested end to end.
TEST(DataDirectoryLock, OneHolderAtATimeAndTheSecondLearnsWhoHoldsIt) {
    testing::TempDirectory temp("bw-lock");
    std::string reason;
    bool heldByAnother = true;
    std::unique_ptr<DataDirectoryLock> first = DataDirectoryLock::Acquire(temp.Path(), &reason, &heldByAnother);
    ASSERT_NE(first, nullptr) << reason;
    EXPECT_FALSE(heldByAnother);

    std::unique_ptr<DataDirectoryLock> second = DataDirectoryLock::Acquire(temp.Path(), &reason, &heldByAnother);
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(heldByAnother);
    EXPECT_NE(reason.find("another instance"), std::string::npos) << reason;
    EXPECT_NE(reason.find(std::to_string(getpid())), std::string::npos) << reason;
    EXPECT_NE(reason.find(temp.Path().string()), std::string::npos) << reason;

    first.reset();
    second = DataDirectoryLock::Acquire(temp.Path(), &reason, &heldByAnother);
    EXPECT_NE(second, nullptr) << reason;
}

TEST(DataDirectoryLock, ADirectoryWhereNoFileCanBeMadeIsNotHeldByAnother) {
    testing::TempDirectory temp("bw-lock");
    std::string reason;
    bool heldByAnother = true;
    EXPECT_EQ(DataDirectoryLock::Acquire(temp.Path() / "missing" / "deeper", &reason, &heldByAnother), nullptr);
    EXPECT_FALSE(heldByAnother);
    EXPECT_FALSE(reason.empty());
}

}  // namespace
}  // namespace bw
