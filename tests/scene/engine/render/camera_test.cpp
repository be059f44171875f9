// A camera's view and projection, headless: every change of its place or lens since the last
// question reaches the next answer.

#include <cstring>
#include <functional>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/render_components.h"
#include "tests/scene/engine/core/scene_test_components.h"

namespace bw::scene_testing {
namespace {

// Checks Camera::ToRenderCamera against a RenderCamera built from scratch from the same fields,
// after each step of a series of changes. The changes pile up on one camera, and it is asked once
// after each, so an answer kept from the step before would show as a difference. Fresh builds the
// expected value and SameBits compares the matrices exactly.
class CameraLens : public SceneTest {};

// Stricter than a comparison of floats: 0 and -0 count as different. That is fair here because
// both matrices should come from the same arithmetic on the same inputs.
bool SameBits(const glm::mat4& a, const glm::mat4& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// What the camera's fields give when built from scratch.
RenderCamera Fresh(const Camera& camera, float aspect) {
    // The camera must be attached to an object. The eye is a world position, so a move of the
    // parent counts too.
    const GameObject& object = *camera.gameObject();
    const glm::vec3 eye = object.Position();
    const glm::vec3 target = eye + object.Forward();
    return camera.orthographic ? RenderCamera::Orthographic(camera.orthographicSize, aspect, camera.nearClip,
                                                            camera.farClip, eye, target, object.Up())
                               : RenderCamera::Perspective(camera.fieldOfView, aspect, camera.nearClip,
                                                           camera.farClip, eye, target, object.Up());
}

TEST_F(CameraLens, EveryChangeOfPlaceOrLensReachesTheNextAnswer) {
    GameObject* rig = GameObject::Create("Rig");
    // Held below a rig so that the camera's world place can change without a call on its own
    // object.
    GameObject* holder = GameObject::Create("Holder", rig);
    Camera* camera = holder->AddComponent<Camera>();
    holder->SetLocalPosition({0.0f, 10.0f, -20.0f});
    holder->SetLocalEulerAngles({30.0f, 0.0f, 0.0f});

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    float aspect = 1.5f;
    // Order matters: Fresh reads orthographicSize only while the camera is orthographic and
    // fieldOfView only in perspective, so the zoom comes before the switch and the field of view
    // after it. The lambdas hold references to this test's locals, and aspect is passed with each
    // question.
    const Change changes[] = {
        {"nothing", [] {}},
        {"moved", [&] { holder->SetLocalPosition({4.0f, 10.0f, -20.0f}); }},
        {"parent moved", [&] { rig->SetLocalPosition({0.0f, 0.0f, 3.0f}); }},
        {"turned", [&] { holder->SetLocalEulerAngles({45.0f, 10.0f, 0.0f}); }},
        {"zoomed", [&] { camera->orthographicSize = 16.0f; }},
        {"aspect", [&] { aspect = 0.75f; }},
        {"far clip", [&] { camera->farClip = 90.0f; }},
        {"near clip", [&] { camera->nearClip = 1.0f; }},
        {"perspective", [&] { camera->orthographic = false; }},
        {"field of view", [&] { camera->fieldOfView = 40.0f; }},
    };
    for (const Change& change : changes) {
        change.apply();
        const RenderCamera asked = camera->ToRenderCamera(aspect);
        const RenderCamera expected = Fresh(*camera, aspect);
        EXPECT_TRUE(SameBits(asked.view, expected.view)) << change.name;
        EXPECT_TRUE(SameBits(asked.projection, expected.projection)) << change.name;
        EXPECT_EQ(asked.position, expected.position) << change.name;
    }
}

}  // namespace
}  // namespace bw::scene_testing
