// The order in which components hear about their lives, for objects made by a scene file and
// by a template copy.

#include <gmock/gmock.h>

#include "tests/scene/engine/core/scene_test_components.h"

namespace bw::scene_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Follows the hook log while objects are loaded from lifecycle.json, copied from the Worker
// template, switched on and off, and removed. Awake and OnEnable run at once, during the load,
// copy or activation; Start waits for the next frame and precedes that frame's updates; OnDisable
// and OnDestroy of destroyed objects wait for the removal step. TakeEvents empties the log, so a
// comparison covers only what happened since the previous call. The last tests use a component
// with hooks written in place, to act from inside the walk.
class Lifecycle : public SceneTest {};

TEST_F(Lifecycle, SceneFileObjectsRunEveryHookInOrder) {
    Scene* scene = Load("lifecycle.json");
    // Awake and OnEnable object by object; the inactive object sleeps; the disabled
    // component wakes but is not enabled. The template never wakes.
    EXPECT_THAT(TakeEvents(), ElementsAre("world.Awake", "world.OnEnable", "boat.Awake", "boat.OnEnable", "off.Awake"));

    Frame();
    // Both Start calls come before the first Update, so an Update can rely on its neighbours
    // having started.
    EXPECT_THAT(TakeEvents(), ElementsAre("world.Start", "boat.Start", "world.Update", "boat.Update"));
    Frame();
    EXPECT_THAT(TakeEvents(), ElementsAre("world.Update", "boat.Update"));

    SceneManager::BroadcastApplicationPause(true);
    SceneManager::BroadcastApplicationPause(false);
    SceneManager::BroadcastApplicationQuit();
    // These broadcasts also reach the disabled component, because it has woken; the sleeping
    // object has not and hears nothing.
    EXPECT_THAT(TakeEvents(), ElementsAre("world.Pause", "boat.Pause", "off.Pause", "world.Resume", "boat.Resume",
                                          "off.Resume", "world.Quit", "boat.Quit", "off.Quit"));

    Destroy(scene->FindPath("World"));
    EXPECT_THAT(TakeEvents(), IsEmpty()) << "removal waits for the removal step";
    SceneManager::ProcessRemovals();
    // The component "off" woke but was never enabled, so it gets OnDestroy without OnDisable. The
    // hidden object never woke and gets neither.
    EXPECT_THAT(TakeEvents(), ElementsAre("world.OnDisable", "boat.OnDisable", "world.OnDestroy", "boat.OnDestroy",
                                          "off.OnDestroy"));
}

TEST_F(Lifecycle, TemplateCopiesRunEveryHookInOrder) {
    Load("lifecycle.json");
    TakeEvents();

    GameObject* worker = Instantiate("Worker");
    ASSERT_NE(worker, nullptr);
    // Each object finishes Awake and OnEnable before its child begins, all inside Instantiate.
    EXPECT_THAT(TakeEvents(), ElementsAre("worker.Awake", "worker.OnEnable", "tool.Awake", "tool.OnEnable"));

    Frame();
    TakeEvents();
    SceneManager::BroadcastApplicationPause(true);
    EXPECT_THAT(TakeEvents(), ElementsAre("world.Pause", "boat.Pause", "off.Pause", "worker.Pause", "tool.Pause"));
    SceneManager::BroadcastApplicationQuit();
    EXPECT_THAT(TakeEvents(), ElementsAre("world.Quit", "boat.Quit", "off.Quit", "worker.Quit", "tool.Quit"));

    Destroy(worker);
    // The worker is marked before this frame, so its Update is missing while the removal at the
    // frame's end still runs its last hooks.
    Frame();
    EXPECT_THAT(TakeEvents(), ElementsAre("world.Update", "boat.Update", "worker.OnDisable", "tool.OnDisable",
                                          "worker.OnDestroy", "tool.OnDestroy"));
}

TEST_F(Lifecycle, CopyStartsInTheFrameAfterItWasMade) {
    Load("lifecycle.json");
    Frame();
    TakeEvents();

    Instantiate("Worker");
    TakeEvents();
    Frame();
    // The new objects start ahead of all updates, even those of older objects, and then take their
    // turn at the end of the walk.
    EXPECT_THAT(TakeEvents(), ElementsAre("worker.Start", "tool.Start", "world.Update", "boat.Update",
                                          "worker.Update", "tool.Update"));
}

TEST_F(Lifecycle, DeactivatingAndReactivatingTogglesEnableWithoutRepeatingAwakeOrStart) {
    Scene* scene = Load("lifecycle.json");
    Frame();
    TakeEvents();

    GameObject* world = scene->FindPath("World");
    // Switching off the parent disables the boat below it too.
    world->SetActive(false);
    EXPECT_THAT(TakeEvents(), ElementsAre("world.OnDisable", "boat.OnDisable"));
    Frame();
    EXPECT_THAT(TakeEvents(), IsEmpty());

    // OnEnable is logged by this call and the updates by the frame after it; the absence of Awake
    // and Start is the point of the check.
    world->SetActive(true);
    Frame();
    EXPECT_THAT(TakeEvents(), ElementsAre("world.OnEnable", "boat.OnEnable", "world.Update", "boat.Update"));
}

TEST_F(Lifecycle, AnObjectFirstActivatedLaterWakesThenAndStartsNextFrame) {
    Scene* scene = Load("lifecycle.json");
    Frame();
    TakeEvents();

    scene->FindPath("World/Hidden")->SetActive(true);
    EXPECT_THAT(TakeEvents(), ElementsAre("hidden.Awake", "hidden.OnEnable"));
    Frame();
    EXPECT_THAT(TakeEvents(), ElementsAre("hidden.Start", "world.Update", "boat.Update", "hidden.Update"));
}

TEST_F(Lifecycle, ADisabledComponentStartsOnlyOnceEnabled) {
    Scene* scene = Load("lifecycle.json");
    Frame();
    TakeEvents();

    auto* off = scene->FindPath("World/Off")->GetComponent<Recorder>();
    // Awake already ran at load, so enabling adds OnEnable alone, and the outstanding Start
    // follows in the next frame.
    off->SetEnabled(true);
    EXPECT_THAT(TakeEvents(), ElementsAre("off.OnEnable"));
    Frame();
    EXPECT_THAT(TakeEvents(), ElementsAre("off.Start", "world.Update", "boat.Update", "off.Update"));
    off->SetEnabled(false);
    EXPECT_THAT(TakeEvents(), ElementsAre("off.OnDisable"));
}

// A component whose hooks the test writes.
class Scripted : public Component {
public:
    // An empty function means the hook does nothing. The tests' lambdas capture local variables by
    // reference, so they must not run after the test body has ended.
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    const char* TypeName() const override { return "Scripted"; }
    void Start() override {
        if (onStart) {
            onStart();
        }
    }
    void Update() override {
        if (onUpdate) {
            onUpdate();
        }
    }
};

TEST_F(Lifecycle, ComponentsAddedDuringTheWalkWaitAndDestroyedOnesAreSkipped) {
    GameObject* first = GameObject::Create("First");
    auto* script = first->AddComponent<Scripted>();
    GameObject* second = GameObject::Create("Second");
    auto* victim = second->AddComponent<Counter>();
    Counter* added = nullptr;
    script->onUpdate = [&] {
        // The pointer also serves as a guard: without it each later update would add another
        // Counter and destroy the victim again.
        if (!added) {
            added = first->AddComponent<Counter>();
            Destroy(victim);
        }
    };

    SceneManager::Update();
    // Reading the victim is still valid, since it is only marked until ProcessRemovals runs.
    EXPECT_EQ(victim->updates, 0) << "destroyed during the walk, before its turn";
    EXPECT_EQ(added->updates, 0) << "added during the walk: waits for the next frame";
    SceneManager::ProcessRemovals();
    EXPECT_EQ(second->ComponentCount(), 0u);

    SceneManager::Update();
    EXPECT_EQ(added->updates, 1);
}

TEST_F(Lifecycle, RoutinesStopWhenTheObjectIsDeactivatedAndInvokesWhenDestroyed) {
    GameObject* object = GameObject::Create("Ticker");
    auto* script = object->AddComponent<Scripted>();
    int ticks = 0;
    bool invoked = false;
    script->onStart = [&] {
        // The counter is passed as an argument because the lambda is a temporary: a capture would
        // vanish with it, while a coroutine keeps its parameters, here a reference to ticks,
        // across each wait.
        script->StartRoutine([](int& count) -> Routine {
            for (;;) {
                ++count;
                co_await NextFrame();
            }
        }(ticks));
        script->Invoke("later", 5.0f, [&] { invoked = true; });
    };
    Frame();
    Frame();
    EXPECT_EQ(ticks, 2);

    object->SetActive(false);
    Frame();
    EXPECT_EQ(ticks, 2);
    // Deactivation drops the routine instead of pausing it.
    EXPECT_EQ(routines.Count(), 0u);
    EXPECT_TRUE(script->IsInvoking("later")) << "delayed calls outlive deactivation";

    Destroy(object);
    Frame();
    // The component is gone by now, so the question goes to the delayed calls directly and not
    // through script as above.
    EXPECT_FALSE(delayed.IsPending(script, "later"));
    EXPECT_FALSE(invoked);
}

}  // namespace
}  // namespace bw::scene_testing
