/*
 * Runs delayed calls through simulated frames and checks when, in which order and how often their
 * callbacks fire. The fixture moves the shared Time forward and then ticks the DelayedCalls under
 * test, and callbacks report through a shared log, often with the frame they ran in. Time has to
 * advance before the tick, since due calls are judged by the time already reached. Time and the
 * log of recent messages are global, so they are reset around the tests.
 */
#include "engine/core/delayed_calls.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace bw {

class DelayedCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Log::ClearRecent();
    }
    void TearDown() override {
        calls.Clear();
        Time::Reset();
    }

    // One game frame; the default of 0.1 s is what the expected frame numbers rely on unless a
    // test passes its own.
    void Frame(float seconds = 0.1f) {
        Time::Advance(seconds);
        calls.Tick();
    }

    // Runs frames until the log has an entry or 100 frames have passed.
    void RunUntilLogged() {
        // The frame limit ends the loop when a call never fires, so such a test fails on its log
        // instead of hanging.
        while (log.empty() && Time::frameCount < 100) {
            Frame(frameSeconds);
        }
    }

    DelayedCalls calls;
    std::vector<std::string> log;
    float frameSeconds = 0.1f;
    // Only the addresses of these two are used, as owners of calls. Both hold 0, so a mix-up by
    // value would show.
    const int manager = 0;
    const int canvas = 0;
};

TEST_F(DelayedCallsTest, ACallFiresOnceOnTheFirstTickAtOrPastItsTime) {
    struct Case {
        float timeScale;
        float frameSeconds;
        float delay;
        int64_t expectedFrame;
    };
    // Frames of 0.3 s reach a delay of 0.5 s only on the second, at 0.6. At time scale 2 one frame
    // of 0.1 s counts as 0.2. A delay of zero still waits for the next tick.
    const Case cases[] = {
        {1.0f, 0.1f, 0.2f, 2},
        {1.0f, 0.3f, 0.5f, 2},
        {2.0f, 0.1f, 0.2f, 1},  // follows the time scale
        {1.0f, 0.1f, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << " delay " << c.delay);
        Time::Reset();
        log.clear();
        Time::timeScale = c.timeScale;
        frameSeconds = c.frameSeconds;
        int fired = 0;
        calls.Invoke(&manager, "SpawnRed", c.delay, [&] {
            ++fired;
            log.push_back("SpawnRed @" + std::to_string(Time::frameCount));
        });
        EXPECT_TRUE(calls.IsPending(&manager, "SpawnRed"));

        RunUntilLogged();
        // Ten more frames would bring out a second firing.
        for (int i = 0; i < 10; ++i) {
            Frame(c.frameSeconds);
        }
        EXPECT_EQ(log, std::vector<std::string>{"SpawnRed @" + std::to_string(c.expectedFrame)});
        EXPECT_EQ(fired, 1);
        EXPECT_FALSE(calls.IsPending(&manager, "SpawnRed"));
        EXPECT_EQ(calls.Count(), 0u);
    }
}

TEST_F(DelayedCallsTest, CancelRemovesEveryCallOfThatOwnerAndName) {
    calls.Invoke(&manager, "LoadRewardedAd", 0.1f, [&] { log.push_back("manager rewarded 1"); });
    calls.Invoke(&manager, "LoadRewardedAd", 0.3f, [&] { log.push_back("manager rewarded 2"); });
    calls.Invoke(&manager, "LoadInterstitial", 0.1f, [&] { log.push_back("manager interstitial"); });
    calls.Invoke(&canvas, "LoadRewardedAd", 0.1f, [&] { log.push_back("canvas rewarded"); });

    // Removes both calls of this name, due at different times, but leaves the other owner's call
    // of the same name.
    calls.Cancel(&manager, "LoadRewardedAd");
    EXPECT_FALSE(calls.IsPending(&manager, "LoadRewardedAd"));
    EXPECT_TRUE(calls.IsPending(&canvas, "LoadRewardedAd"));
    for (int i = 0; i < 5; ++i) {
        Frame();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"manager interstitial", "canvas rewarded"}));

    calls.Invoke(&manager, "A", 1.0f, [&] { log.push_back("A"); });
    calls.Invoke(&manager, "B", 1.0f, [&] { log.push_back("B"); });
    calls.Invoke(&canvas, "C", 1.0f, [&] { log.push_back("C"); });
    calls.CancelAllOwnedBy(&manager);
    EXPECT_FALSE(calls.IsPending(&manager));
    EXPECT_TRUE(calls.IsPending(&canvas));
}

TEST_F(DelayedCallsTest, CallsDueInOneTickFireInOrderOfTheirTime) {
    calls.Invoke(&manager, "late", 0.2f, [&] { log.push_back("late"); });
    calls.Invoke(&manager, "early", 0.1f, [&] { log.push_back("early"); });
    calls.Invoke(&manager, "late too", 0.2f, [&] { log.push_back("late too"); });
    // One long frame makes all three due at once. They fire by due time, and the two at 0.2 keep
    // the order in which they were scheduled.
    Frame(0.3f);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "late", "late too"}));
}

TEST_F(DelayedCallsTest, ACallbackMayScheduleAndCancelOthers) {
    calls.Invoke(&manager, "first", 0.1f, [&] {
        log.push_back("first @" + std::to_string(Time::frameCount));
        calls.Cancel(&manager, "doomed");  // due in this same Tick, later in order
        // Even with no delay, a call made during a tick waits for the next one, hence frame 2. The
        // new "first" is due at 0.1 + 0.2 = 0.3, in frame 3.
        calls.Invoke(&manager, "follow-up", 0.0f, [&] { log.push_back("follow-up @" + std::to_string(Time::frameCount)); });
        calls.Invoke(&manager, "first", 0.2f, [&] { log.push_back("first again @" + std::to_string(Time::frameCount)); });
        EXPECT_TRUE(calls.IsPending(&manager, "first"));
    });
    calls.Invoke(&manager, "doomed", 0.1f, [&] { log.push_back("doomed"); });

    for (int i = 0; i < 5; ++i) {
        Frame();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"first @1", "follow-up @2", "first again @3"}));
}

TEST_F(DelayedCallsTest, RepeatingCallsKeepTheirCadenceAndFireAtMostOncePerTick) {
    calls.InvokeRepeating(&manager, "Ping", 0.5f, 1.0f, [&] { log.push_back(std::to_string(Time::frameCount)); });
    for (int i = 0; i < 12; ++i) {  // 0.25 s frames: due at 0.5, 1.5, 2.5
        Frame(0.25f);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"2", "6", "10"}));

    log.clear();
    // Raises the limit on a single step, so that the 3 s frame below counts in full.
    Time::maximumDeltaTime = 10.0f;
    Frame(3.0f);   // 6.0: periods 3.5, 4.5, 5.5 were missed; one call, next due 6.5
    Frame(0.25f);  // 6.25
    Frame(0.25f);  // 6.5
    EXPECT_EQ(log, (std::vector<std::string>{"13", "15"}));

    calls.Cancel(&manager, "Ping");
    Frame(2.0f);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(DelayedCallsTest, AThrowingCallbackIsLoggedAndTheOthersStillFire) {
    // Scheduled first and due at the same time as the next call, so the exception comes before the
    // other callback has run.
    calls.Invoke(&manager, "LoadInterstitial", 0.1f, [] { throw std::runtime_error("no ad unit"); });
    calls.Invoke(&manager, "LoadRewardedAd", 0.1f, [&] { log.push_back("rewarded"); });
    Frame();
    EXPECT_TRUE(Log::RecentContains("Delayed call \"LoadInterstitial\" stopped by an exception: no ad unit"));
    EXPECT_EQ(log, std::vector<std::string>{"rewarded"});
}

}  // namespace bw
