// The tap marker: it grows, fades and spins for about 1.11 seconds, then removes its copy.

#include <glm/gtc/quaternion.hpp>

#include "tests/scene/game_fixture.h"
#include "ui/click_feedback.h"

namespace bw::testing {
namespace {

class TapMarker : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        LoadBridge(3);
        Frame();
        copy = GameObject::Create("Marker");
        image = GameObject::Create("Image", copy);
        marker = image->AddComponent<ClickFeedback>();
    }
    GameObject* copy = nullptr;
    GameObject* image = nullptr;
    ClickFeedback* marker = nullptr;
};

TEST_F(TapMarker, GrowsFromAThirdToOneAndAHalfWhileItFades) {
    EXPECT_FLOAT_EQ(image->localScale().x, 0.3f);
    EXPECT_EQ(marker->spriteSwap, "tap_marker");
    const std::pair<float, float> cases[] = {{0.0f, 0.3f}, {0.5f, 0.9f}, {1.0f, 1.5f}, {1.2f, 1.5f}};
    for (const auto& [t, scale] : cases) {
        EXPECT_FLOAT_EQ(ClickFeedback::ScaleAt(t), scale) << t;
        EXPECT_FLOAT_EQ(ClickFeedback::OpacityAt(t), 1.0f - t) << t;
    }
}

TEST_F(TapMarker, SpinsBackwardsHalfATurnASecondAndGoesAfterAboutOnePointOneSeconds) {
    Frames(30);  // half a second
    // A quarter turn clockwise about its own z axis takes its x axis to -y.
    const glm::vec3 right = image->localRotation() * glm::vec3(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(right.x, 0.0f, 0.02f);
    EXPECT_NEAR(right.y, -1.0f, 0.02f);
    EXPECT_NEAR(image->localScale().x, ClickFeedback::ScaleAt(0.45f), 0.02f);

    Frames(36);  // 1.1 s: t = 0.99, still there
    EXPECT_FALSE(copy->IsDestroyed());
    EXPECT_NEAR(image->localScale().x, 1.5f, 0.03f);
    Frames(2);   // past 1.11 s
    EXPECT_EQ(Find("Marker"), nullptr) << "the copy, the image's parent, is removed";
}

}  // namespace
}  // namespace bw::testing
