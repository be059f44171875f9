// The scene list, scene changes at the end of the frame, and objects that survive them.

#include <gmock/gmock.h>

#include "tests/scene/engine/core/scene_test_components.h"

namespace bw::scene_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Each test starts from scene 0 of a two-entry list, asks SceneManager for a change and checks
// what holds before and after the pending load is processed. A request only queues the load, so
// the old scene stays in place until ProcessPendingLoad or Frame carries out the swap. The event
// log shared by the Recorder components shows the order of the hooks.
class SceneChange : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        SceneManager::LoadSceneList(SceneFile("scene_list.json"));
        SceneManager::LoadScene(0);
        SceneManager::ProcessPendingLoad();
        // Drops the hooks logged while scene 0 loaded, so a test sees only its own events.
        TakeEvents();
    }
};

TEST_F(SceneChange, TheSceneListMapsIndicesToFiles) {
    ASSERT_EQ(SceneManager::SceneList().size(), 2u);
    EXPECT_EQ(SceneManager::SceneList()[1], SceneFile("second.json"));
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
    EXPECT_EQ(SceneManager::ActiveScene()->Name(), "start");
}

TEST_F(SceneChange, LoadSceneWaitsForTheEndOfTheFrame) {
    SceneManager::LoadScene(1);
    EXPECT_TRUE(SceneManager::HasPendingLoad());
    SceneManager::Update();
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
    EXPECT_NE(SceneManager::Find("Local"), nullptr);

    EXPECT_TRUE(SceneManager::ProcessPendingLoad());
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
    EXPECT_EQ(SceneManager::Find("Local"), nullptr);
    EXPECT_NE(SceneManager::Find("Arrival"), nullptr);
}

TEST_F(SceneChange, PersistentObjectsSurviveAndTheRestIsUnloaded) {
    // This frame gets the Start hooks out of the way, so the list below holds only the hooks of
    // the frame that changes scenes.
    Frame();
    TakeEvents();
    GameObject* keeper = SceneManager::Find("Keeper");
    DontDestroyOnLoad(keeper);

    SceneManager::LoadScene(1);
    Frame();
    EXPECT_THAT(TakeEvents(), ElementsAre("keeper.Update", "local.Update", "local.OnDisable", "local.OnDestroy",
                                          "arrival.Awake", "arrival.OnEnable"));
    EXPECT_EQ(SceneManager::Find("Keeper"), keeper);
    EXPECT_EQ(keeper->scene(), &SceneManager::PersistentScene());

    // Arrival woke after the last frame's updates, so its Start comes only now.
    Frame();
    EXPECT_THAT(TakeEvents(), UnorderedElementsAre("arrival.Start", "keeper.Update", "arrival.Update"));
}

TEST_F(SceneChange, OnlyRootObjectsCanBeKept) {
    GameObject* child = GameObject::Create("Child", SceneManager::Find("Local"));
    DontDestroyOnLoad(child);
    EXPECT_TRUE(Log::RecentContains("only root objects"));
    EXPECT_EQ(child->scene(), SceneManager::ActiveScene());
}

TEST_F(SceneChange, AnIndexOutsideTheListIsIgnored) {
    // The list has indices 0 and 1, so 7 queues nothing.
    SceneManager::LoadScene(7);
    EXPECT_FALSE(SceneManager::HasPendingLoad());
    EXPECT_TRUE(Log::RecentContains("LoadScene(7)"));
}

}  // namespace
}  // namespace bw::scene_testing
