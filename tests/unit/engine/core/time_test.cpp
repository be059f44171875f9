#include "engine/core/time.h"

#include <gtest/gtest.h>

namespace bw {

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(); }
    void TearDown() override { Time::Reset(); }
};

TEST_F(TimeTest, AdvanceScalesGameTimeButNotUnscaledTime) {
    struct Case {
        float timeScale;
        float expectedTime;
    };
    for (const Case& c : {Case{1.0f, 1.0f}, Case{2.0f, 2.0f}, Case{0.5f, 0.5f}, Case{0.0f, 0.0f}}) {
        SCOPED_TRACE(c.timeScale);
        Time::Reset();
        Time::timeScale = c.timeScale;
        for (int i = 0; i < 10; ++i) {
            Time::Advance(0.1f);
        }
        EXPECT_NEAR(Time::time, c.expectedTime, 1e-5f);
        EXPECT_FLOAT_EQ(Time::deltaTime, 0.1f * c.timeScale);
        EXPECT_NEAR(Time::unscaledTime, 1.0f, 1e-5f);
        EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 0.1f);
        EXPECT_EQ(Time::frameCount, 10);
    }
}

TEST_F(TimeTest, FrameTimeIsCappedAtMaximumDeltaTime) {
    Time::Advance(5.0f);
    EXPECT_FLOAT_EQ(Time::deltaTime, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 1.0f / 3.0f);

    Time::Advance(-1.0f);
    EXPECT_FLOAT_EQ(Time::deltaTime, 0.0f);

    Time::maximumDeltaTime = 10.0f;
    Time::Advance(5.0f);
    EXPECT_FLOAT_EQ(Time::deltaTime, 5.0f);
    EXPECT_NEAR(Time::time, 5.0f + 1.0f / 3.0f, 1e-5f);
}

TEST_F(TimeTest, LongRunsKeepTheClockExact) {
    // Ten hours at 60 frames a second. Summing the frame times in float would be off by
    // minutes; the clock publishes the correctly rounded total.
    const float frame = 1.0f / 60.0f;
    const int frames = 60 * 60 * 60 * 10;
    Time::maximumDeltaTime = 1.0f;
    for (int i = 0; i < frames; ++i) {
        Time::Advance(frame);
    }
    const double expected = static_cast<double>(frame) * frames;
    EXPECT_EQ(Time::time, static_cast<float>(expected));
    EXPECT_DOUBLE_EQ(Time::timeAsDouble, expected);
}

TEST_F(TimeTest, FixedStepsFollowGameTimeAndCarryTheRemainder) {
    Time::fixedDeltaTime = 0.02f;
    int total = 0;
    for (int i = 0; i < 100; ++i) {
        Time::Advance(0.05f);
        EXPECT_TRUE(Time::FixedSteps() == 2 || Time::FixedSteps() == 3) << "frame " << i;
        total += Time::FixedSteps();
    }
    EXPECT_EQ(total, 250);

    Time::timeScale = 0.0f;
    Time::Advance(0.05f);
    EXPECT_EQ(Time::FixedSteps(), 0);

    Time::timeScale = 2.0f;
    Time::fixedDeltaTime = 0.1f;
    Time::Advance(0.05f);
    EXPECT_EQ(Time::FixedSteps(), 1);
}

TEST_F(TimeTest, RealtimeIsTheWallClock) {
    const double before = Time::WallClockSeconds();
    Time::Advance(0.0f);
    EXPECT_GE(Time::realtimeSinceStartup, before);
    EXPECT_GE(Time::WallClockSeconds(), Time::realtimeSinceStartup);
}

}  // namespace bw
