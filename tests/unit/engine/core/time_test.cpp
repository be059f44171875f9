/*
 * Checks the game clock that Advance moves once per frame: scaled and unscaled time, the cap on a
 * long frame, the fixed steps that fall due, and how SplitFrame divides a frame. The clock and its
 * settings are statics, so the fixture resets them on both sides of a test; otherwise a changed
 * time scale or cap would leak into the next one.
 */
#include "engine/core/time.h"

#include <cmath>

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
        // The total is a sum of ten float frames, so it gets a wider tolerance than a single
        // delta.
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
    // The total holds the capped 1/3 s, nothing for the negative frame, and the full 5 s once the
    // cap is raised.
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
    // Uses the float value of the frame, since that is what Advance was given; 1/60 in double
    // would differ, and the gap would grow over 2,160,000 frames.
    const double expected = static_cast<double>(frame) * frames;
    EXPECT_EQ(Time::time, static_cast<float>(expected));
    EXPECT_DOUBLE_EQ(Time::timeAsDouble, expected);
}

TEST_F(TimeTest, FixedStepsFollowGameTimeAndCarryTheRemainder) {
    Time::fixedDeltaTime = 0.02f;
    int total = 0;
    // A frame of 0.05 s holds two and a half steps, so it gives two or three depending on the
    // remainder carried over; 100 frames make 5 s and 250 steps.
    for (int i = 0; i < 100; ++i) {
        Time::Advance(0.05f);
        EXPECT_TRUE(Time::FixedSteps() == 2 || Time::FixedSteps() == 3) << "frame " << i;
        total += Time::FixedSteps();
    }
    EXPECT_EQ(total, 250);

    Time::timeScale = 0.0f;
    Time::Advance(0.05f);
    EXPECT_EQ(Time::FixedSteps(), 0);

    // Steps are counted in game time: 0.05 s at speed 2 is 0.1 s, one step.
    Time::timeScale = 2.0f;
    Time::fixedDeltaTime = 0.1f;
    Time::Advance(0.05f);
    EXPECT_EQ(Time::FixedSteps(), 1);
}

TEST_F(TimeTest, ALongFrameIsSplitIntoTheFewestEqualStepsOfBoundedGameTime) {
    struct Case {
        const char* what;
        float frame;
        float timeScale;
        int count;
        float gameStep;  // step x time scale
    };
    const Case cases[] = {
        {"a 60 Hz frame at speed 1 is one step", 1.0f / 60.0f, 1.0f, 1, 1.0f / 60.0f},
        {"exactly the longest step", 1.0f / 30.0f, 1.0f, 1, 1.0f / 30.0f},
        {"speed 10", 1.0f / 60.0f, 10.0f, 5, 1.0f / 30.0f},
        {"speed 62", 1.0f / 60.0f, 62.0f, 31, 62.0f / 60.0f / 31.0f},
        {"speed 1000", 1.0f / 60.0f, 1000.0f, 500, 1.0f / 30.0f},
        {"a stall of 0.25 s", 0.25f, 1.0f, 8, 0.25f / 8.0f},
        {"a stall beyond the longest frame is clamped first", 5.0f, 1.0f, 10, 1.0f / 30.0f},
        {"a paused clock needs one step", 0.25f, 0.0f, 1, 0.0f},
        {"a stall at speed 1000 is shortened to the most steps", 1.0f / 3.0f, 1000.0f, 1000, 1.0f / 30.0f},
        {"no time", 0.0f, 1.0f, 1, 0.0f},
        {"a negative frame", -1.0f, 1.0f, 1, 0.0f},
        {"not a number", std::nanf(""), 1.0f, 1, 0.0f},
    };
    // The count is the scaled frame over the longest step, rounded up: 0.25 s over 1/30 s is 7.5,
    // so 8 steps. At speed 1000 a 1/3 s frame would need 10000, but the count stops at 1000 with
    // steps at full length, so most of that time is dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Time::Reset();
        Time::timeScale = c.timeScale;
        const Time::FrameSteps steps = Time::SplitFrame(c.frame);
        EXPECT_EQ(steps.count, c.count);
        // The step is in unscaled seconds, because Advance applies the time scale itself.
        EXPECT_NEAR(steps.stepSeconds * c.timeScale, c.gameStep, 1e-6f);
        EXPECT_LE(steps.stepSeconds * c.timeScale, Time::maximumStepDeltaTime * (1.0f + 1e-6f));
    }
}

TEST_F(TimeTest, AFrameThatNeedsNoSplittingIsTheFrameAdvanceWouldTake) {
    // The frame loop calls Advance with the step; for a single step that must be the very
    // value Advance takes from the frame, so a game at 60 Hz is the same game as before.
    for (const float frame : {1.0f / 60.0f, 0.021f, 1.0f / 30.0f}) {
        Time::Reset();
        const Time::FrameSteps steps = Time::SplitFrame(frame);
        ASSERT_EQ(steps.count, 1);
        // Compared exactly, not within a tolerance: a difference in the last bit could already
        // change the clock.
        EXPECT_EQ(steps.stepSeconds, frame);
    }
}

}  // namespace bw
