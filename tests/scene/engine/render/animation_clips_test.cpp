// The procedural clips: which clip the Animator's parameters choose, how fast it plays and
// what it moves on a small model with the usual part names.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/animation_clips.h"
#include "engine/render/animator.h"
#include "tests/scene/engine/core/scene_test_components.h"

namespace bw::scene_testing {
namespace {

using Clip = AnimationClips::Clip;

// Builds a small worker model, drives the Animator's parameters frame by frame and checks how
// AnimationClips answers. SetUp runs one frame and then stores the local transform of each part in
// rest, so later turns are measured from that pose, not from identity. A test sets Run, a
// multiplier or a trigger, steps the scene with Frame, then reads CurrentClip, clipTime or part
// rotations. A parameter takes effect in the next frame, so a frame has to pass between setting it
// and asking for the result.
constexpr float kFrame = 1.0f / 60.0f;

// Degrees between two rotations.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. The cap at 1 keeps a rounding error from giving acos a value it answers with NaN. A
    // quarter turn has a dot of about 0.707, whose acos is 45 degrees, doubled to 90.
    const float dot = std::min(1.0f, std::abs(glm::dot(a, b)));
    return glm::degrees(2.0f * std::acos(dot));
}

class Clips : public SceneTest {
protected:
    // A worker-like model: Body carries the head and arms, the right arm the tool, the legs
    // hang from the root. The arms' rest pose is turned a little, so rest is not identity.
    void SetUp() override {
        SceneTest::SetUp();
        worker = GameObject::Create("Worker");
        animator = worker->AddComponent<Animator>();
        GameObject* body = GameObject::Create("Body", worker);
        body->SetLocalPosition({0.0f, -0.4f, 0.0f});
        GameObject::Create("Head", body)->SetLocalPosition({0.0f, 0.3f, 0.0f});
        GameObject::Create("ArmL", body)->SetLocalEulerAngles({0.0f, 0.0f, -10.0f});
        GameObject* armR = GameObject::Create("ArmR", body);
        armR->SetLocalEulerAngles({0.0f, 0.0f, 10.0f});
        GameObject::Create("Tool", armR)->SetLocalPosition({0.0f, -0.3f, 0.1f});
        GameObject::Create("LegL", worker)->SetLocalPosition({-0.1f, -0.6f, 0.0f});
        GameObject::Create("LegR", worker)->SetLocalPosition({0.1f, -0.6f, 0.0f});
        // Added once the whole model stands, so the parts are there whenever the component looks
        // for them by name.
        clips = worker->AddComponent<AnimationClips>();
        Frame(kFrame);  // Start: the rest pose is captured
        rest = Snapshot();
    }

    // Indexed by AnimationClips::Part. The values are local, so a moving Body does not change what
    // is stored for the arms it carries.
    struct Posture {
        glm::quat rotation[AnimationClips::kPartCount];
        glm::vec3 position[AnimationClips::kPartCount];
    };

    // Dereferences each part without a null check, so it needs a model that has them all, as the
    // one from SetUp does.
    Posture Snapshot() const {
        Posture posture;
        for (int part = 0; part < AnimationClips::kPartCount; ++part) {
            const GameObject* object = clips->PartObject(static_cast<AnimationClips::Part>(part));
            posture.rotation[part] = object->localRotation();
            posture.position[part] = object->localPosition();
        }
        return posture;
    }

    // How far a part is turned from its rest rotation now.
    float Turned(AnimationClips::Part part) const {
        return AngleBetween(clips->PartObject(part)->localRotation(), rest.rotation[part]);
    }

    // The largest turn of a part over some frames.
    float LargestTurn(AnimationClips::Part part, int frames) {
        // The peak is kept because a swinging part passes through its rest pose and a single
        // reading could land there. The call moves the scene on by the given number of frames, so
        // its place among other steps matters.
        float largest = 0.0f;
        for (int i = 0; i < frames; ++i) {
            Frame(kFrame);
            largest = std::max(largest, Turned(part));
        }
        return largest;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame(kFrame);
    }

    // Set in SetUp and never deleted by the fixture.
    GameObject* worker = nullptr;
    Animator* animator = nullptr;
    AnimationClips* clips = nullptr;
    Posture rest;
};

TEST_F(Clips, FindsEveryPartByNameBelowTheObject) {
    for (int part = 0; part < AnimationClips::kPartCount; ++part) {
        const GameObject* object = clips->PartObject(static_cast<AnimationClips::Part>(part));
        // An assertion rather than an expectation, because the next line reads the object's name.
        ASSERT_NE(object, nullptr) << AnimationClips::kPartNames[part];
        EXPECT_EQ(object->name, AnimationClips::kPartNames[part]);
    }
}

TEST_F(Clips, TheWalkSwingsTheLegsOnlyWhileRunIsSet) {
    EXPECT_LT(LargestTurn(AnimationClips::kLegL, 60), 0.01f) << "idle leaves the legs at rest";

    animator->SetBool("Run", true);
    animator->SetFloat("RunMultiplier", 1.0f);
    // Still Idle: the parameters are set but no frame has run since.
    EXPECT_EQ(clips->CurrentClip(), Clip::Idle);
    EXPECT_GT(LargestTurn(AnimationClips::kLegL, 60), 20.0f);
    EXPECT_EQ(clips->CurrentClip(), Clip::Walk);
    // The legs swing against each other.
    const float left = glm::eulerAngles(clips->PartObject(AnimationClips::kLegL)->localRotation()).x;
    // Read in the same frame as the left leg. Equal angles of opposite sign mean the legs are
    // exactly half a swing apart.
    const float right = glm::eulerAngles(clips->PartObject(AnimationClips::kLegR)->localRotation()).x;
    EXPECT_NEAR(left, -right, 1e-4f);

    animator->SetBool("Run", false);
    // Half a second. CurrentClip changes at once, but the pose needs the cross-fade to finish
    // before the legs are back at rest.
    Frames(30);  // past the cross-fade
    EXPECT_EQ(clips->CurrentClip(), Clip::Idle);
    EXPECT_LT(Turned(AnimationClips::kLegL), 0.01f) << "back at the rest pose";
    EXPECT_LT(Turned(AnimationClips::kLegR), 0.01f);
}

TEST_F(Clips, ClipSpeedFollowsItsMultiplier) {
    struct Case {
        const char* trigger;  // null: walking
        const char* multiplier;
    };
    const Case cases[] = {{nullptr, "RunMultiplier"}, {"Welding", "BuildMultiplier"},
                          {"Dig", "BuildMultiplier"}, {"Asphalting", "BuildMultiplier"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multiplier + std::string(" ") + (c.trigger ? c.trigger : "Run"));
        // Clip time gained in the same number of frames, at speed 1 in the first slot and at speed
        // 2 in the second.
        float advance[2] = {};
        for (int speed = 1; speed <= 2; ++speed) {
            animator->SetBool("Run", c.trigger == nullptr);
            animator->SetFloat(c.multiplier, static_cast<float>(speed));
            if (c.trigger) animator->SetTrigger(c.trigger);
            // Reading clipTime after this frame keeps the time of the clip that played before out
            // of the difference.
            Frame(kFrame);  // the clip starts at its beginning
            const float before = clips->clipTime;
            Frames(6);  // a tenth of a second: well under one cycle
            advance[speed - 1] = clips->clipTime - before;
        }
        // Without this lower bound a clip that stands still would pass the next check, since 0 is
        // twice 0.
        EXPECT_GT(advance[0], 0.05f);
        EXPECT_NEAR(advance[1], 2.0f * advance[0], 1e-4f);
        animator->SetBool("Run", false);
        // 200 frames are over three seconds, so the next case starts from idle and not from a
        // build clip still being held.
        Frames(200);  // any build clip runs out
    }
}

TEST_F(Clips, ATriggerSwitchesToItsBuildClipUntilRunIsSetAgain) {
    struct Case {
        const char* trigger;
        Clip clip;
        AnimationClips::Part moved;
    };
    const Case cases[] = {{"Welding", Clip::Weld, AnimationClips::kArmR},
                          {"Dig", Clip::Pour, AnimationClips::kTool},
                          {"Asphalting", Clip::Rake, AnimationClips::kArmL}};
    animator->SetFloat("BuildMultiplier", 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        animator->SetTrigger(c.trigger);
        // Also supplies the frames, two thirds of a second, in which the trigger is taken and the
        // clip changes, so it must come before the checks below.
        EXPECT_GT(LargestTurn(c.moved, 40), 30.0f);
        EXPECT_EQ(clips->CurrentClip(), c.clip);
        EXPECT_FALSE(animator->IsTriggerSet(c.trigger)) << "the clip consumes its trigger";

        // Run cuts the build clip short within one frame. When Run is cleared, the old build clip
        // must not come back.
        animator->SetBool("Run", true);
        Frame(kFrame);
        EXPECT_EQ(clips->CurrentClip(), Clip::Walk);
        animator->SetBool("Run", false);
        Frame(kFrame);
        EXPECT_EQ(clips->CurrentClip(), Clip::Idle) << "leaving the walk without a trigger";
    }
}

TEST_F(Clips, ABuildClipLoopsWhileTriggersComeAndEndsWhenTheyStop) {
    animator->SetFloat("BuildMultiplier", 1.0f);
    for (int cycle = 0; cycle < 5; ++cycle) {
        animator->SetTrigger("Dig");  // a new build cycle every second
        // The check below falls a full second after the trigger, just before the next one, so the
        // clip has to be held across the gap.
        Frames(60);
        EXPECT_EQ(clips->CurrentClip(), Clip::Pour) << "cycle " << cycle;
    }
    // The cast drops any fraction of a frame, and two more frames make up for that and for
    // rounding. A hold of 1.5 seconds would give 92 frames.
    Frames(static_cast<int>(clips->buildHoldSeconds * 60.0f) + 2);
    EXPECT_EQ(clips->CurrentClip(), Clip::Idle) << "a worker left waiting stops pouring";
}

TEST_F(Clips, WithoutAnAnimatorTheDefaultClipPlays) {
    GameObject* walker = GameObject::Create("Walker");
    GameObject::Create("LegL", walker);
    auto* own = walker->AddComponent<AnimationClips>();
    own->defaultClip = Clip::Walk;
    Frames(20);
    EXPECT_EQ(own->CurrentClip(), Clip::Walk);
    // This leg was created without a rotation, so its rest is identity, written with w first.
    EXPECT_GT(AngleBetween(own->PartObject(AnimationClips::kLegL)->localRotation(), glm::quat(1, 0, 0, 0)), 1.0f);
    EXPECT_EQ(own->PartObject(AnimationClips::kArmR), nullptr) << "missing parts are left out";
}

}  // namespace
}  // namespace bw::scene_testing
