// Removal of objects and components: marked now, removed at the frame's removal step, or after
// a delay of game time.

#include <gmock/gmock.h>

#include "tests/scene/engine/core/scene_test_components.h"

namespace bw::scene_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds small trees of recording objects, destroys them in different ways and compares the hook
// log and the lookups with what should be left. Destroy by itself only marks or schedules; the
// hooks run and the objects leave the scene in ProcessRemovals, reached either directly or through
// Frame. TakeEvents empties the log it returns, so draining it before the act under test keeps
// creation events out of the comparison.
class Removal : public SceneTest {
protected:
    // The label is assigned only after AddComponent has returned, so a hook that runs inside that
    // call can't see it yet.
    GameObject* MakeRecorded(const std::string& label, GameObject* parent = nullptr) {
        GameObject* object = GameObject::Create(label, parent);
        object->AddComponent<Recorder>()->label = label;
        return object;
    }
};

TEST_F(Removal, DestroyMarksNowAndRemovesTheTreeAtTheRemovalStep) {
    GameObject* crane = MakeRecorded("crane");
    GameObject* arm = MakeRecorded("arm", crane);
    MakeRecorded("other");
    // This frame uses up the first-time hooks, so the walk after Destroy logs plain Update events.
    Frame();
    TakeEvents();

    Destroy(crane);
    EXPECT_TRUE(crane->IsDestroyed());
    EXPECT_TRUE(arm->IsDestroyed()) << "children go with their parent";
    EXPECT_EQ(crane->name, "crane") << "the object stays readable until the removal step";

    // The two halves of a frame are called separately here, so the log can be read between the
    // walk and the removal.
    SceneManager::Update();
    EXPECT_THAT(TakeEvents(), ElementsAre("other.Update")) << "marked objects are out of the walk at once";
    SceneManager::ProcessRemovals();
    // OnDisable goes through the whole tree before the first OnDestroy, parent before child in
    // both rounds.
    EXPECT_THAT(TakeEvents(), ElementsAre("crane.OnDisable", "arm.OnDisable", "crane.OnDestroy", "arm.OnDestroy"));
    EXPECT_EQ(SceneManager::Find("crane"), nullptr);
    EXPECT_EQ(SceneManager::Find("arm"), nullptr);
    EXPECT_EQ(SceneManager::ActiveScene()->ObjectCount(), 1u);
}

TEST_F(Removal, DestroyWithADelayRemovesOnTheFirstStepAtOrAfterTheDueTime) {
    MakeRecorded("spark");
    Destroy(SceneManager::Find("spark"), 1.0f);

    // Three quarter steps make 0.75, short of the due 1.0. Quarters are exact in binary, so the
    // fourth sum is exactly 1.0 and no rounding can shift the frame.
    for (int frame = 1; frame <= 3; ++frame) {
        Frame(0.25f);
        EXPECT_NE(SceneManager::Find("spark"), nullptr) << "frame " << frame;
    }
    TakeEvents();
    Frame(0.25f);  // game time reaches 1.0
    EXPECT_EQ(SceneManager::Find("spark"), nullptr);
    // Until it is due the object is unmarked, so it still gets its Update in its last frame.
    EXPECT_THAT(TakeEvents(), ElementsAre("spark.Update", "spark.OnDisable", "spark.OnDestroy"));
}

TEST_F(Removal, DelayedRemovalFollowsTheTimeScale) {
    MakeRecorded("spark");
    Destroy(SceneManager::Find("spark"), 1.0f);
    Time::timeScale = 0.5f;
    // Each frame adds 0.25 * 0.5 = 0.125 of game time: seven give 0.875, the eighth gives 1.0.
    for (int frame = 1; frame <= 7; ++frame) {
        Frame(0.25f);
    }
    EXPECT_NE(SceneManager::Find("spark"), nullptr) << "7/8 of a game second so far";
    Frame(0.25f);
    EXPECT_EQ(SceneManager::Find("spark"), nullptr);
}

TEST_F(Removal, DestroyingAComponentLeavesItsObject) {
    GameObject* object = MakeRecorded("solo");
    Counter* counter = object->AddComponent<Counter>();
    Frame();
    TakeEvents();

    Destroy(object->GetComponent<Recorder>());
    Frame();
    EXPECT_THAT(TakeEvents(), ElementsAre("solo.OnDisable", "solo.OnDestroy"));
    EXPECT_EQ(object->ComponentCount(), 1u);
    EXPECT_EQ(object->GetComponent<Recorder>(), nullptr);
    // One update from each of the two frames: losing its neighbour costs the Counter no turn.
    EXPECT_EQ(counter->updates, 2);
}

TEST_F(Removal, ObjectsDestroyedByOnDestroyGoInTheSameStep) {
    // A component that takes another object with it.
    class Chain : public Recorder {
    public:
        GameObject* next = nullptr;
        // Destroy is called here from inside the running removal step, so that step must also pick
        // up marks made while it works.
        void OnDestroy() override {
            Recorder::OnDestroy();
            Destroy(next);
        }
    };
    GameObject* first = GameObject::Create("first");
    first->AddComponent<Chain>()->label = "first";
    GameObject* second = MakeRecorded("second");
    first->GetComponent<Chain>()->next = second;
    TakeEvents();

    Destroy(first);
    SceneManager::ProcessRemovals();
    EXPECT_THAT(TakeEvents(), ElementsAre("first.OnDisable", "first.OnDestroy", "second.OnDisable", "second.OnDestroy"));
    EXPECT_EQ(SceneManager::ActiveScene()->RootCount(), 0u);
}

TEST_F(Removal, AnObjectNeverActivatedIsRemovedWithoutHooks) {
    GameObject* sleeper = GameObject::Create("sleeper");
    // Switched off before the component is added, so Awake never runs and no OnDisable or
    // OnDestroy is owed later.
    sleeper->SetActive(false);
    sleeper->AddComponent<Recorder>()->label = "sleeper";
    Destroy(sleeper, 0.5f);
    Destroy(sleeper);
    Frame();
    EXPECT_THAT(TakeEvents(), IsEmpty());
    EXPECT_EQ(SceneManager::ActiveScene()->RootCount(), 0u);
    Frame(1.0f);  // the forgotten delayed removal must not touch the freed object
    EXPECT_EQ(SceneManager::ActiveScene()->RootCount(), 0u);
}

}  // namespace
}  // namespace bw::scene_testing
