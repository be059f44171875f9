// The frame loop as a whole: the order of one frame's steps, the platform's life cycle and the
// final shutdown.

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/preference_store.h"
#include "engine/platform/sqlite_preference_store.h"
#include "engine/runtime/engine.h"

namespace bw {
namespace {

using ::testing::ElementsAre;

// Drives a real headless engine frame by frame and compares what its components logged with the
// expected order. Components append words to one list that lives as long as the process, so the
// fixture empties it before each test, and tests interested only in later events empty it again.
// Each test calls Init before it creates objects or feeds input, then moves the engine on through
// Frame, Run, OnPaused or Shutdown. Stored preferences go to a temporary directory, which lets a
// second store check what reached the disk.
std::vector<std::string>& Steps() {
    static std::vector<std::string> steps;
    return steps;
}

class Victim : public Component {
public:
    const char* TypeName() const override { return "Victim"; }
    // Logged when the removal takes place, not when Destroy is called, so its position in the list
    // shows how long the removal was put off.
    void OnDestroy() override { Steps().push_back("removed"); }
};

// Each frame: records its update, schedules a delayed call due at once; on the first frame it
// also starts a routine that records every frame after, and removes the victim.
class Probe : public Component {
public:
    // Must be set before the first frame, whose Update passes it to Destroy.
    GameObject* victim = nullptr;

    const char* TypeName() const override { return "Probe"; }
    void Update() override {
        Steps().push_back("update");
        // Even with a delay of zero the call does not run on the spot: it waits for the delayed
        // calls of the same frame, after the routines.
        Invoke("ping", 0.0f, [] { Steps().push_back("delayed"); });
        if (Time::frameCount == 1) {
            StartRoutine(EveryFrame());
            Destroy(victim);
        }
    }
    void OnApplicationPause(bool paused) override { Steps().push_back(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override { Steps().push_back("quit"); }
    void OnDisable() override { Steps().push_back("disable"); }

private:
    Routine EveryFrame() {
        for (;;) {
            // Waiting comes before recording, so the routine started in frame 1 logs for the first
            // time in frame 2. The wait is also what hands control back from this endless loop.
            co_await NextFrame();
            Steps().push_back("routine");
        }
    }
};

class EngineLoop : public ::testing::Test {
protected:
    void SetUp() override {
        Steps().clear();
        // The process id and the test's name keep tests that run side by side out of each other's
        // stored data.
        dataDir = std::filesystem::temp_directory_path() /
                  ("bw-engine-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A leftover directory of the same name would bring old preferences into the test.
        std::filesystem::remove_all(dataDir);
    }
    // Engines and stores are locals of the test bodies, so they are gone before their directory is
    // deleted.
    void TearDown() override { std::filesystem::remove_all(dataDir); }

    // Tests that need another step length or time scale change the returned copy before they build
    // the engine from it.
    EngineOptions Headless() const {
        EngineOptions options;
        options.mode = EngineMode::Headless;
        options.seed = 1;
        options.dataDirectory = dataDir;
        return options;
    }

    Probe* MakeProbe() {
        Probe* probe = GameObject::Create("Probe")->AddComponent<Probe>();
        probe->victim = GameObject::Create("Victim");
        probe->victim->AddComponent<Victim>();
        return probe;
    }

    std::filesystem::path dataDir;
};

// Neither frame shows all four steps: the first has no routine entry yet and the second has no
// removal. Only together do they fix the order update, routine, delayed call, removal.
TEST_F(EngineLoop, OneFrameRunsUpdatesThenRoutinesThenDelayedCallsThenRemovals) {
    Engine engine(Headless());
    std::string error;
    ASSERT_TRUE(engine.Init(&error)) << error;
    MakeProbe();

    engine.Frame();
    engine.Frame();
    EXPECT_THAT(Steps(), ElementsAre("update", "delayed", "removed",             // frame 1
                                     "update", "routine", "delayed"));           // frame 2
    EXPECT_FLOAT_EQ(Time::time, 2.0f / 60.0f) << "headless frames last the fixed step";
}

// Tests and scripted players feed input between frames, as the platform does at a frame's start.
TEST_F(EngineLoop, InputFedBetweenFramesCountsForTheNextFrameOnly) {
    Engine engine(Headless());
    ASSERT_TRUE(engine.Init(nullptr));
    engine.Frame();

    Input::OnMouseButton(true, {10.0f, 20.0f});
    bool seenDown = false;
    class PointerProbe : public Component {
    public:
        bool* seen = nullptr;
        const char* TypeName() const override { return "PointerProbe"; }
        // Writes the answer on every update, false included, so the second frame overwrites the
        // true left by the first.
        void Update() override { *seen = Input::GetPointerDown(); }
    };
    GameObject::Create("Pointer")->AddComponent<PointerProbe>()->seen = &seenDown;
    engine.Frame();
    EXPECT_TRUE(seenDown) << "the press fed before the frame";
    engine.Frame();
    EXPECT_FALSE(seenDown) << "a press lasts one frame";
    EXPECT_TRUE(Input::GetPointer()) << "the button is still held";
}

// A high time scale or a slow device makes frames longer than the game's shortest timers; the
// loop runs such a frame as several short steps and draws once.
TEST_F(EngineLoop, ALongFrameRunsAsShortStepsWithItsInputInTheFirstOnly) {
    class StepProbe : public Component {
    public:
        std::vector<float> deltas;
        int presses = 0;
        const char* TypeName() const override { return "StepProbe"; }
        void Update() override {
            deltas.push_back(Time::deltaTime);
            presses += Input::GetPointerDown() ? 1 : 0;
        }
    };
    // The first case makes 1/60 s × 10 = 0.167 s of game time, in 5 steps of 0.033 s; the second
    // makes 0.25 s, in 8 steps of 0.031 s. Either count is the smallest that keeps a step within
    // 1/30 s.
    const struct {
        const char* what;
        float frameSeconds;
        float timeScale;
        size_t steps;
    } cases[] = {
        {"speed 10 at 60 Hz", 1.0f / 60.0f, 10.0f, 5},
        {"a device managing 4 frames a second", 0.25f, 1.0f, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EngineOptions options = Headless();
        options.fixedFrameSeconds = c.frameSeconds;
        options.timeScale = c.timeScale;
        Engine engine(options);
        ASSERT_TRUE(engine.Init(nullptr));
        StepProbe* probe = GameObject::Create("Steps")->AddComponent<StepProbe>();

        Input::OnMouseButton(true, {10.0f, 20.0f});
        engine.Frame();
        const float frame = c.frameSeconds * c.timeScale;
        // Update runs once per step, so the number of recorded deltas is the number of steps.
        ASSERT_EQ(probe->deltas.size(), c.steps);
        for (const float delta : probe->deltas) {
            EXPECT_NEAR(delta, frame / static_cast<float>(c.steps), 1e-6f);
        }
        EXPECT_NEAR(Time::timeAsDouble, frame, 1e-6);
        EXPECT_EQ(probe->presses, 1) << "a press is one press, not one per step";
        EXPECT_TRUE(Input::GetPointer()) << "the button is still held";
        // Each case ends with the button released, so the next one begins with a new press.
        Input::OnMouseButton(false, {10.0f, 20.0f});
        engine.Shutdown();
    }
}

TEST_F(EngineLoop, RunStopsAtTheFrameOrGameTimeLimit) {
    EngineOptions options = Headless();
    options.timeScale = 3.0f;
    Engine engine(options);
    ASSERT_TRUE(engine.Init(nullptr));

    EXPECT_EQ(engine.Run(RunLimits{.maxFrames = 10}), 10);
    // The limit is the total game time, not the time since this call: the first run already used
    // 0.5 s, so 10 more frames reach 1.0 s, where a limit per call would take 20. The result
    // counts this call's frames only.
    EXPECT_EQ(engine.Run(RunLimits{.maxGameSeconds = 1.0}), 10) << "10 frames of 3/60 s reach the second second";
    EXPECT_NEAR(Time::timeAsDouble, 1.0, 1e-6);
}

TEST_F(EngineLoop, PauseIsBroadcastAndTheStoreReachesTheDisk) {
    Engine engine(Headless());
    ASSERT_TRUE(engine.Init(nullptr));
    MakeProbe();
    engine.Frame();
    Steps().clear();

    PreferenceStore::Current().SetInt("WORKERPLAYER_LEVEL", 7);
    engine.OnPaused();
    engine.OnPaused();  // a second report of the same pause says nothing new
    EXPECT_THAT(Steps(), ElementsAre("pause"));
    {
        // A second store opened while the engine still runs can see only what was written to disk.
        // The fallback of 1 differs from the 7 that was set, so a missing value would show.
        SqlitePreferenceStore onDisk(dataDir);
        EXPECT_EQ(onDisk.GetInt("WORKERPLAYER_LEVEL", 1), 7) << "paused apps may be ended without warning";
    }
    engine.OnResumed();
    EXPECT_THAT(Steps(), ElementsAre("pause", "resume"));
}

TEST_F(EngineLoop, ShutdownBroadcastsQuitThenUnloadsAndFlushes) {
    {
        Engine engine(Headless());
        ASSERT_TRUE(engine.Init(nullptr));
        MakeProbe();
        engine.Frame();
        Steps().clear();
        PreferenceStore::Current().SetFloat("WORKERASPHALT_SIZE", 3.5f);
        engine.Shutdown();
        // The victim went in the first frame, before the list was emptied, so no "removed" appears
        // here.
        EXPECT_THAT(Steps(), ElementsAre("quit", "disable"));
        EXPECT_EQ(Engine::Current(), nullptr);
    }
    SqlitePreferenceStore onDisk(dataDir);
    EXPECT_FLOAT_EQ(onDisk.GetFloat("WORKERASPHALT_SIZE"), 3.5f);
}

}  // namespace
}  // namespace bw
