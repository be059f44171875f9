/*
 * Drives coroutines through a RoutineRunner and checks when they resume, in what order, and when
 * their frames are freed. Start runs a body up to its first wait; after that the fixture's Frame
 * advances Time and then ticks the runner, which resumes what is due. Routines report back through
 * pointers to test locals, and a FreedGuard in a body shows when its frame is destroyed. Time and
 * Log are shared statics, so the fixture resets the clock and clears the recent lines before a
 * test.
 */
#include "engine/core/routine.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace bw {

namespace {

// Set when the routine frame holding its guard is freed. Shared, because a frame may outlive
// the test body that watches it.
using Flag = std::shared_ptr<bool>;

Flag NewFlag() {
    return std::make_shared<bool>(false);
}

// Sits as a local in a coroutine body, so its destructor runs when the body ends or when a
// suspended frame is destroyed. Copying is deleted because a copy's destructor would set the flag
// too early.
struct FreedGuard {
    Flag freed;
    explicit FreedGuard(Flag flag) : freed(std::move(flag)) {}
    FreedGuard(const FreedGuard&) = delete;
    FreedGuard& operator=(const FreedGuard&) = delete;
    ~FreedGuard() { *freed = true; }
};

Routine WaitThenRecord(float seconds, int64_t* resumedFrame) {
    co_await WaitSeconds(seconds);
    *resumedFrame = Time::frameCount;
}

// Does not end by itself, so it has to be stopped or go with its runner. The count goes up before
// the wait: after Start and n resumptions it reads n + 1.
Routine CountFrames(int* steps, Flag freed) {
    FreedGuard guard(freed);
    for (;;) {
        ++*steps;
        co_await NextFrame();
    }
}

// With frames at 0 there is no wait at all and both lines are logged in one go. The name is taken
// by value because the frame must own it across the waits.
Routine Steps(std::vector<std::string>* log, std::string name, int frames) {
    log->push_back(name + " start");
    for (int i = 0; i < frames; ++i) {
        co_await NextFrame();
    }
    log->push_back(name + " end @" + std::to_string(Time::frameCount));
}

// Waits a frame first so that the exception is thrown from a tick and not from inside Start.
Routine ThrowingRoutine() {
    co_await NextFrame();
    throw std::runtime_error("segment list empty");
}

Routine OuterRoutine() {
    co_await ThrowingRoutine();
}

Routine ShowLabel(const char* label) {
    co_await NextFrame();
    throw std::runtime_error(label);
}

// The condition holds off at first and throws when the runner asks it again.
Routine WaitForCanvas(int* checks) {
    co_await WaitUntil([checks]() -> bool {
        if (++*checks > 1) {
            throw std::logic_error("no canvas");
        }
        return false;
    });
}

}  // namespace

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Log::ClearRecent();
    }
    void TearDown() override {
        // Frees the frames that are still suspended. By now the locals of the test body are gone,
        // so destructors in those frames must not write to them.
        runner.Clear();
        Time::Reset();
    }

    void Frame(float seconds = 0.1f) {
        Time::Advance(seconds);
        runner.Tick();
    }

    RoutineRunner runner;
};

TEST_F(RoutineTest, WaitSecondsResumesOnTheFirstFrameAtOrPastItsEnd) {
    struct Case {
        float timeScale;
        float frameSeconds;
        int framesBeforeStart;
        float wait;
        int64_t expectedFrame;
    };
    const Case cases[] = {
        {1.0f, 0.1f, 0, 1.0f, 10},   // 10 x 0.1 reaches 1.0
        {2.0f, 0.1f, 0, 1.0f, 5},    // double speed: after 0.5 s unscaled
        {0.5f, 0.1f, 0, 1.0f, 20},
        {1.0f, 0.3f, 0, 1.0f, 4},    // 0.9 is short, 1.2 is past
        {1.0f, 0.1f, 3, 0.2f, 5},    // the end is counted from the start of the wait
        {1.0f, 0.1f, 0, 0.0f, 1},    // no wait ends in the frame it began
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << " frame " << c.frameSeconds << " wait " << c.wait);
        Time::Reset();
        Time::timeScale = c.timeScale;
        for (int i = 0; i < c.framesBeforeStart; ++i) {
            Frame(c.frameSeconds);
        }

        int64_t resumedFrame = -1;
        runner.Start(WaitThenRecord(c.wait, &resumedFrame));
        runner.Tick();  // the rest of the frame it started in
        while (runner.Count() > 0 && Time::frameCount < 100) {
            Frame(c.frameSeconds);
        }
        EXPECT_EQ(resumedFrame, c.expectedFrame);
    }
}

TEST_F(RoutineTest, RealtimeWaitIgnoresTheTimeScale) {
    // At scale 0 the game clock stands still, so the scaled wait can't end and is the one routine
    // left, while the realtime wait ends at 5 x 0.1 s.
    Time::timeScale = 0.0f;
    int64_t gameResumed = -1;
    int64_t realResumed = -1;
    runner.Start(WaitThenRecord(0.5f, &gameResumed));
    runner.Start([](int64_t* resumed) -> Routine {
        co_await WaitSecondsRealtime(0.5f);
        *resumed = Time::frameCount;
    }(&realResumed));

    for (int i = 0; i < 10; ++i) {
        Frame();
    }
    EXPECT_EQ(realResumed, 5);
    EXPECT_EQ(gameResumed, -1);
    EXPECT_EQ(runner.Count(), 1u);
}

TEST_F(RoutineTest, StartRunsToTheFirstWaitAndNextFrameResumesOnTheNextTick) {
    int steps = 0;
    Flag freed = NewFlag();
    runner.Start(CountFrames(&steps, freed));
    EXPECT_EQ(steps, 1);

    runner.Tick();  // same frame: nothing is due
    EXPECT_EQ(steps, 1);

    Frame();
    EXPECT_EQ(steps, 2);
    Frame();
    Frame();
    EXPECT_EQ(steps, 4);
}

TEST_F(RoutineTest, WaitUntilAndWaitWhileLookAtOnceThenEveryFrame) {
    bool ready = false;
    int checks = 0;
    std::vector<std::string> log;
    // A lambda that is a coroutine keeps its captures in the closure object, which is gone once
    // this statement ends, while parameters are copied into the frame. So the lambdas passed to
    // Start capture nothing and take pointers.
    runner.Start([](bool* ready, int* checks, std::vector<std::string>* log) -> Routine {
        co_await WaitUntil([=] {
            ++*checks;
            return *ready;
        });
        log->push_back("ready @" + std::to_string(Time::frameCount));
        co_await WaitWhile([=] { return *ready; });
        log->push_back("not ready @" + std::to_string(Time::frameCount));
        co_await WaitUntil([] { return true; });  // already true: no wait
        log->push_back("went on @" + std::to_string(Time::frameCount));
    }(&ready, &checks, &log));

    EXPECT_EQ(checks, 1);
    Frame();
    Frame();
    EXPECT_EQ(checks, 3);
    EXPECT_TRUE(log.empty());

    // Frame 3 ends the first wait, frame 4 still finds ready set, and frame 5 ends the second. The
    // last wait is already met, so its line is logged in frame 5 too.
    ready = true;
    Frame();
    Frame();
    ready = false;
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"ready @3", "not ready @5", "went on @5"}));
    EXPECT_EQ(runner.Count(), 0u);
}

TEST_F(RoutineTest, AWaitedForRoutineRunsToItsEndBeforeItsCallerContinues) {
    std::vector<std::string> log;
    runner.Start([](std::vector<std::string>* log) -> Routine {
        log->push_back("outer start");
        co_await Steps(log, "quick", 0);  // ends at once: no frame passes
        co_await [](std::vector<std::string>* log) -> Routine {
            co_await Steps(log, "inner", 2);
            log->push_back("middle end @" + std::to_string(Time::frameCount));
        }(log);
        log->push_back("outer end @" + std::to_string(Time::frameCount));
    }(&log));

    // The inner routine needs two frames, and both callers go on within the tick that ends it, so
    // the last three lines are stamped 2. The two frames after that show that nothing more is
    // logged.
    for (int i = 0; i < 4; ++i) {
        Frame();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "quick start", "quick end @0", "inner start",
                                             "inner end @2", "middle end @2", "outer end @2"}));
}

TEST_F(RoutineTest, AWaitedForRoutinesExceptionReachesItsCaller) {
    std::string caught;
    runner.Start([](std::string* caught) -> Routine {
        try {
            co_await ThrowingRoutine();
        } catch (const std::runtime_error& e) {
            *caught = e.what();
        }
    }(&caught));
    Frame();
    EXPECT_EQ(caught, "segment list empty");
    EXPECT_FALSE(Log::RecentContains("stopped by an exception"));
}

TEST_F(RoutineTest, AnEscapingExceptionIsLoggedAndOnlyThatRoutineIsDropped) {
    int steps = 0;
    Flag freed = NewFlag();
    runner.Start(OuterRoutine());
    runner.Start(CountFrames(&steps, freed));
    int checks = 0;
    runner.Start(WaitForCanvas(&checks).Named("CanvasWatcher"));
    runner.Start(ShowLabel("LUNCH"));
    Frame();
    Frame();

    // When the exception came from a waited-for routine, the message names the started routine and
    // the one that threw; otherwise it gives one name.
    EXPECT_TRUE(Log::RecentContains(
        "Routine \"OuterRoutine\" stopped by an exception in \"ThrowingRoutine\": segment list empty"));
    EXPECT_TRUE(Log::RecentContains("Routine \"CanvasWatcher\" stopped by an exception: no canvas"));
    EXPECT_TRUE(Log::RecentContains("Routine \"ShowLabel\" stopped by an exception: LUNCH"));
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(runner.Count(), 1u);
}

TEST_F(RoutineTest, StopFromOutsideFreesTheFrameAtOnce) {
    int steps = 0;
    Flag freed = NewFlag();
    const RoutineHandle handle = runner.Start(CountFrames(&steps, freed), this);
    Frame();
    EXPECT_TRUE(runner.IsRunning(handle));

    runner.Stop(handle);
    EXPECT_TRUE(*freed);
    EXPECT_FALSE(runner.IsRunning(handle));
    Frame();
    EXPECT_EQ(steps, 2);
    runner.Stop(handle);  // stopping twice is harmless

    Flag neverStartedFreed = NewFlag();
    { Routine unused = CountFrames(&steps, neverStartedFreed); }
    EXPECT_EQ(steps, 2);  // a routine body runs only once it is started
}

TEST_F(RoutineTest, ARoutineThatStopsItselfRunsToItsNextWaitAndIsFreed) {
    // The routine needs its own handle, which the test has only once Start has returned. So it
    // gets a pointer and reads it after its first wait, when self is set.
    RoutineHandle self;
    Flag freed = NewFlag();
    std::vector<std::string> log;
    self = runner.Start([](RoutineRunner* runner, RoutineHandle* self, Flag freed,
                           std::vector<std::string>* log) -> Routine {
        FreedGuard guard(freed);
        co_await NextFrame();
        // A frame can't be destroyed while its own code is running, so the stop takes effect at
        // the next wait: the line after it is still logged, the one after the wait is not.
        runner->Stop(*self);
        log->push_back("after stop");
        co_await NextFrame();
        log->push_back("never");
    }(&runner, &self, freed, &log));

    Frame();
    EXPECT_EQ(log, std::vector<std::string>{"after stop"});
    EXPECT_TRUE(*freed);
    EXPECT_FALSE(runner.IsRunning(self));
    EXPECT_EQ(runner.Count(), 0u);
}

TEST_F(RoutineTest, RoutinesStoppedOrStartedDuringTickAreNotResumedInThatTick) {
    int earlierSteps = 0;
    int laterSteps = 0;
    int startedSteps = 0;
    Flag earlierFreed = NewFlag();
    Flag laterFreed = NewFlag();
    Flag startedFreed = NewFlag();
    RoutineHandle earlier = runner.Start(CountFrames(&earlierSteps, earlierFreed));
    // Filled in below, after the stopping routine has started, because this one must come after it
    // in the resume order. It is read in the first Frame, by which time it is set.
    RoutineHandle later;
    runner.Start([](RoutineRunner* runner, RoutineHandle* earlier, RoutineHandle* later, int* startedSteps,
                    Flag startedFreed) -> Routine {
        co_await NextFrame();
        runner->Stop(*earlier);  // already resumed this frame
        runner->Stop(*later);    // not yet resumed this frame
        runner->Start(CountFrames(startedSteps, startedFreed));
    }(&runner, &earlier, &later, &startedSteps, startedFreed));
    later = runner.Start(CountFrames(&laterSteps, laterFreed));

    Frame();
    // The earlier routine had its turn before the stop, so it counts Start plus one resume; the
    // later one lost its turn and keeps the one step from Start. The new routine has run to its
    // first wait and must sit out the rest of this tick.
    EXPECT_EQ(earlierSteps, 2);
    EXPECT_EQ(laterSteps, 1);
    EXPECT_EQ(startedSteps, 1);
    EXPECT_TRUE(*earlierFreed);
    EXPECT_TRUE(*laterFreed);

    Frame();
    EXPECT_EQ(startedSteps, 2);
    EXPECT_EQ(runner.Count(), 1u);
}

TEST_F(RoutineTest, StopAllOwnedByAndClearFreeEveryFrameTheyStop) {
    int workerA = 0;
    int workerB = 0;
    int camera = 0;
    Flag freedA = NewFlag();
    Flag freedCamera = NewFlag();
    Flag freedChild = NewFlag();
    // The owners are told apart by address; the values play no part, so two ints that are both 0
    // are still two owners.
    const int workersManager = 0;
    const int cameraRig = 0;
    runner.Start(CountFrames(&workerA, freedA), &workersManager);
    runner.Start([](int* steps, Flag freed) -> Routine { co_await CountFrames(steps, freed); }(&workerB, freedChild),
                 &workersManager);
    const RoutineHandle cameraHandle = runner.Start(CountFrames(&camera, freedCamera), &cameraRig);

    runner.StopAllOwnedBy(&workersManager);
    EXPECT_TRUE(*freedA);
    EXPECT_TRUE(*freedChild);  // a waited-for routine goes with its caller
    EXPECT_TRUE(runner.IsRunning(cameraHandle));
    EXPECT_EQ(runner.Count(), 1u);

    runner.Clear();
    EXPECT_TRUE(*freedCamera);
    EXPECT_EQ(runner.Count(), 0u);

    Flag freedWithRunner = NewFlag();
    {
        RoutineRunner scenesRunner;
        scenesRunner.Start(CountFrames(&camera, freedWithRunner));
    }
    EXPECT_TRUE(*freedWithRunner);
}

// Stops one routine and starts another when the frame holding it is freed.
struct StopAndStartOnFree {
    RoutineRunner* runner;
    RoutineHandle toStop;
    int* startedSteps;
    Flag startedFreed;
    // Runs in the middle of freeing a frame, so the runner is called again from inside its own
    // Stop. The runner and startedSteps must still exist at that point, because the new routine
    // takes its first step here.
    ~StopAndStartOnFree() {
        runner->Stop(toStop);
        runner->Start(CountFrames(startedSteps, startedFreed));
    }
};

Routine Cleaner(RoutineRunner* runner, RoutineHandle toStop, int* startedSteps, Flag startedFreed) {
    StopAndStartOnFree guard{runner, toStop, startedSteps, startedFreed};
    for (;;) {
        co_await NextFrame();
    }
}

TEST_F(RoutineTest, FreeingAFrameMayStartAndStopRoutines) {
    int steps = 0;
    int startedSteps = 0;
    Flag otherFreed = NewFlag();
    Flag startedFreed = NewFlag();
    const RoutineHandle other = runner.Start(CountFrames(&steps, otherFreed));
    const RoutineHandle cleaner = runner.Start(Cleaner(&runner, other, &startedSteps, startedFreed));

    // This one call frees the cleaner's frame, whose guard stops the other routine and starts a
    // new counter. Neither of the two routines from above is left, so the count of 1 is the new
    // one.
    runner.Stop(cleaner);
    EXPECT_TRUE(*otherFreed);
    EXPECT_EQ(startedSteps, 1);
    EXPECT_EQ(runner.Count(), 1u);
}

TEST_F(RoutineTest, NextFixedStepWaitsForAFrameWithAFixedStep) {
    // With steps of 0.02 s, 0.03 s gives one and leaves 0.01 s, then 0.05 s more makes 0.06 s and
    // three steps. The empty frame gives none, so the routine sleeps through it, and the last
    // frame gives one.
    Time::fixedDeltaTime = 0.02f;
    std::vector<int> stepsSeen;
    runner.Start([](std::vector<int>* stepsSeen) -> Routine {
        for (int i = 0; i < 3; ++i) {
            co_await NextFixedStep();
            stepsSeen->push_back(Time::FixedSteps());
        }
    }(&stepsSeen));

    Frame(0.015f);  // no step due yet
    EXPECT_TRUE(stepsSeen.empty());
    Frame(0.015f);  // 0.03: one step
    Frame(0.05f);   // 0.08: three more
    Frame(0.0f);
    Frame(0.02f);
    EXPECT_EQ(stepsSeen, (std::vector<int>{1, 3, 1}));
}

}  // namespace bw
