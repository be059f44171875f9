#pragma once
// AnimationClips: procedural clips that pose a model's named parts every frame from the
// parameters of its object's Animator. No keyframes: each clip is a few sine curves added to
// the rest pose the parts had at Start.
//
//   Animator parameter                 clip
//   "Run" true                         Walk: legs and arms swing, the body bobs;
//                                      rate × "RunMultiplier"
//   trigger "Welding"                  Weld: arms forward, the tool shakes
//   trigger "Dig"                      Pour: arms raised, the bucket tilts and rights itself
//   trigger "Asphalting"               Rake: arms push and pull, the tool sweeps
//   otherwise                          Idle: a slow breathing bob
//
// A build clip (Weld, Pour, Rake) loops at buildRate × "BuildMultiplier" until "Run" is set
// again, or until buildHoldSeconds pass without a new trigger (a worker left waiting stops
// working and breathes). The clip consumes the three triggers. Clips change with a short
// cross-fade. An object without an Animator plays defaultClip for ever (walking pedestrians).
//
// Part names. The clips move these objects, found by name anywhere below the component's
// object (the first match depth-first); a model may leave any of them out:
//   "Body"   the torso; everything that rides on it (head, arms) is best its child
//   "Head"   nods
//   "ArmL", "ArmR"   swing about their local x; their origin is the shoulder, so the arm's
//                    mesh hangs in a child below it
//   "LegL", "LegR"   likewise, origin at the hip
//   "Tool"   the hand tool (torch, bucket, rake), usually a child of "ArmR"; tilts about x
// The model faces +z and its arms and legs hang along -y: a negative x angle lifts an arm
// forward.
//
// Per frame it does a handful of sines and sets at most seven local transforms; nothing is
// allocated after Start.

#include <array>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace bw {

class Animator;
class GameObject;

class AnimationClips : public Component {
public:
    enum class Clip { Idle, Walk, Weld, Pour, Rake };
    static constexpr const char* kClipNames[] = {"Idle", "Walk", "Weld", "Pour", "Rake"};

    enum Part { kBody, kHead, kArmL, kArmR, kLegL, kLegR, kTool, kPartCount };
    static constexpr const char* kPartNames[kPartCount] = {"Body", "Head", "ArmL", "ArmR", "LegL", "LegR", "Tool"};

    // ---- set by the scene ----
    Clip defaultClip = Clip::Idle;  // played when the object has no Animator
    float walkRate = 1.6f;          // steps pairs per second at "RunMultiplier" 1
    float buildRate = 1.0f;         // strokes per second at "BuildMultiplier" 1
    float maxRate = 6.0f;           // cycles per second at most, so fast boosts do not flicker
    float buildHoldSeconds = 2.0f;  // a build clip ends this long after its last trigger
    float fadeSeconds = 0.15f;      // cross-fade between clips

    // ---- kept ----
    Clip clip = Clip::Idle;
    float clipTime = 0.0f;   // cycles played in the current clip (grows by rate × dt)
    float lastRate = 0.0f;   // the current clip's cycles per second in the last frame
    float sinceTrigger = 0.0f;
    float fade = 1.0f;       // 0 at a clip change, 1 when the new clip has taken over

    // ---- called by other components ----
    Clip CurrentClip() const { return clip; }
    // The part's object, or null when the model has no such part (valid after Start).
    GameObject* PartObject(Part part) const { return parts[part].object; }

    // ---- lifecycle ----
    const char* TypeName() const override { return "AnimationClips"; }
    void Reflect(FieldVisitor& visitor) override;
    void Start() override;
    void Update() override;

private:
    // What a clip adds to one part's rest pose.
    struct PartOffset {
        glm::vec3 degrees{0.0f};
        glm::vec3 position{0.0f};
    };
    using Pose = std::array<PartOffset, kPartCount>;

    struct PartSlot {
        GameObject* object = nullptr;
        glm::vec3 restPosition{0.0f};
        glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    // The clip the Animator asks for this frame (consumes its triggers).
    Clip ChooseClip();
    void SwitchTo(Clip next);
    float Rate(Clip which) const;
    static void PoseOf(Clip which, float cycles, Pose& out);
    void Apply(const Pose& pose);

    Animator* animator = nullptr;
    std::array<PartSlot, kPartCount> parts{};
    Pose applied{};   // the pose set last frame
    Pose fadeFrom{};  // the pose at the last clip change
    bool ready = false;
};

// Registers AnimationClips with the component registry.
void RegisterAnimationComponents();

}  // namespace bw
