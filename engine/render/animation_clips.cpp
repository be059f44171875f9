/*
 * Moves a model's named parts by adding sine offsets to the transforms recorded in Start. Each
 * presented frame, Update picks a clip from the Animator's parameters, advances a phase counted in
 * cycles, computes that clip's offsets, blends them during a fade and writes them to the parts.
 * The offsets last written are kept, because the next clip change fades from them. Update does
 * nothing until Start has run.
 */
#include "engine/render/animation_clips.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/animator.h"
#include "engine/render/presentation.h"

namespace bw {

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kIdleRate = 0.35f;  // breaths per second

// Takes cycles, not radians: Wave(0.25) is 1 and Wave(0.75) is -1.
float Wave(float cycles) { return std::sin(kTwoPi * cycles); }

// 0 at the start and end of a stroke, 1 in its middle.
float Stroke(float cycles) { return 0.5f - 0.5f * std::cos(kTwoPi * cycles); }

bool IsBuildClip(AnimationClips::Clip clip) {
    return clip == AnimationClips::Clip::Weld || clip == AnimationClips::Clip::Pour ||
           clip == AnimationClips::Clip::Rake;
}

// The object itself is not tested. A child is tested before its descendants, and those before its
// next sibling, which settles duplicate names.
GameObject* FindBelow(const GameObject& object, const char* name) {
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        GameObject* child = object.Child(i);
        if (child->name == name) {
            return child;
        }
        if (GameObject* found = FindBelow(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

void AnimationClips::Reflect(FieldVisitor& visitor) {
    visitor.FieldEnum("defaultClip", defaultClip, kClipNames);
    visitor.Field("walkRate", walkRate);
    visitor.Field("buildRate", buildRate);
    visitor.Field("maxRate", maxRate);
    visitor.Field("buildHoldSeconds", buildHoldSeconds);
    visitor.Field("fadeSeconds", fadeSeconds);
}

void AnimationClips::Start() {
    animator = GetComponent<Animator>();
    for (int part = 0; part < kPartCount; ++part) {
        PartSlot& slot = parts[part];
        slot.object = FindBelow(*gameObject(), kPartNames[part]);
        if (slot.object) {
            slot.restPosition = slot.object->localPosition();
            slot.restRotation = slot.object->localRotation();
        }
    }
    // With an Animator the first clip is Idle whatever defaultClip says; ChooseClip falls back on
    // defaultClip only without one.
    clip = animator ? Clip::Idle : defaultClip;
    clipTime = 0.0f;
    // A finished fade, so the first frame does not blend from fadeFrom, which holds no real pose
    // yet.
    fade = 1.0f;
    sinceTrigger = buildHoldSeconds;
    ready = true;
}

void AnimationClips::Update() {
    // Returning before ChooseClip leaves the triggers unconsumed, so one set meanwhile still
    // starts its clip on the first presented frame.
    if (!ready || !Presentation::Presents()) {
        return;  // nothing is drawn: no clip needs to run
    }
    const float dt = Time::deltaTime;
    const Clip next = ChooseClip();
    if (next != clip) {
        SwitchTo(next);
    }
    // Taken after a possible SwitchTo, so the step uses the new clip's rate.
    lastRate = Rate(clip);
    clipTime += lastRate * dt;
    // Keeps the fraction only: 0.95 plus a step of 0.10 becomes 0.05, not 0, so no time is lost at
    // the wrap.
    clipTime -= std::floor(clipTime);  // every clip repeats after one cycle
    // At 0.15 fadeSeconds a frame of 0.03 s adds 0.2, so the fade takes five frames. Zero or less
    // switches at once and avoids the division.
    fade = fadeSeconds > 0.0f ? std::min(1.0f, fade + dt / fadeSeconds) : 1.0f;

    Pose target{};
    PoseOf(clip, clipTime, target);
    if (fade < 1.0f) {
        // Eases the blend in and out: a fade of 0.25 gives a weight of about 0.16, 0.5 gives 0.5.
        const float w = fade * fade * (3.0f - 2.0f * fade);
        for (int part = 0; part < kPartCount; ++part) {
            target[part].degrees = fadeFrom[part].degrees + (target[part].degrees - fadeFrom[part].degrees) * w;
            target[part].position = fadeFrom[part].position + (target[part].position - fadeFrom[part].position) * w;
        }
    }
    Apply(target);
}

AnimationClips::Clip AnimationClips::ChooseClip() {
    if (!animator) {
        return defaultClip;
    }
    // Consume all three, so a stale trigger cannot restart a build clip later.
    const bool weld = animator->ConsumeTrigger("Welding");
    const bool dig = animator->ConsumeTrigger("Dig");
    const bool rake = animator->ConsumeTrigger("Asphalting");
    if (animator->GetBool("Run")) {
        // "Run" outranks the triggers, which are already consumed and so lost. The hold is marked
        // as spent too.
        sinceTrigger = buildHoldSeconds;
        return Clip::Walk;
    }
    if (weld || dig || rake) {
        sinceTrigger = 0.0f;
        // When several triggers arrive in one frame, Weld wins over Pour and Pour over Rake. A
        // trigger for the clip already playing only renews the hold; Update sees no change and the
        // stroke goes on.
        return weld ? Clip::Weld : dig ? Clip::Pour : Clip::Rake;
    }
    sinceTrigger += Time::deltaTime;
    // Here clip is still last frame's choice, so the hold can only prolong a build clip, not start
    // one. With 2 seconds of hold, triggers 1.5 seconds apart keep the clip looping.
    if (IsBuildClip(clip) && sinceTrigger <= buildHoldSeconds) {
        return clip;
    }
    return Clip::Idle;
}

void AnimationClips::SwitchTo(Clip next) {
    // Copies what the parts show now, even halfway through another fade, so a quick second change
    // does not make them jump.
    fadeFrom = applied;
    fade = 0.0f;
    clip = next;
    clipTime = 0.0f;
}

float AnimationClips::Rate(Clip which) const {
    float rate = kIdleRate;
    switch (which) {
        case Clip::Idle:
            return kIdleRate;
        case Clip::Walk:
            rate = walkRate * (animator ? animator->GetFloat("RunMultiplier") : 1.0f);
            break;
        case Clip::Weld:
        case Clip::Pour:
        case Clip::Rake:
            rate = buildRate * (animator ? animator->GetFloat("BuildMultiplier") : 1.0f);
            break;
    }
    // At walkRate 1.6 a multiplier of 5 asks for 8 cycles per second and gets maxRate, 6 by
    // default. A multiplier never set reads as 0 and stops the phase; a negative one is cut to 0,
    // so clips do not run backwards.
    return std::clamp(rate, 0.0f, maxRate);
}

// The clips. Angles in degrees about the part's local axes, positions in the parent's units.
// Sub-rhythms use whole multiples of the cycle, so every clip repeats after one cycle.
void AnimationClips::PoseOf(Clip which, float c, Pose& out) {
    // Parts that a clip leaves out keep zero offsets and so return to their rest pose.
    out = Pose{};
    switch (which) {
        case Clip::Idle: {
            const float breath = Wave(c);
            out[kBody].position.y = 0.012f * breath;
            out[kHead].degrees.x = 2.0f * Wave(c + 0.2f);
            out[kArmL].degrees.z = -3.0f - 1.5f * breath;
            out[kArmR].degrees.z = 3.0f + 1.5f * breath;
            break;
        }
        case Clip::Walk: {
            const float swing = Wave(c);
            out[kLegL].degrees.x = 30.0f * swing;
            out[kLegR].degrees.x = -30.0f * swing;
            // Each arm swings against the leg on its own side.
            out[kArmL].degrees.x = -24.0f * swing;
            out[kArmR].degrees.x = 24.0f * swing;
            // Twice the phase gives two rises per cycle, one for each leg's swing, and Stroke
            // keeps them above the rest height.
            out[kBody].position.y = 0.035f * Stroke(2.0f * c);
            out[kBody].degrees.y = 5.0f * swing;
            out[kBody].degrees.x = 4.0f;
            out[kHead].degrees.x = -2.0f * Wave(2.0f * c);
            break;
        }
        case Clip::Weld: {
            // Crouched over the seam, torch held forward, a small fast shake.
            const float shake = Wave(9.0f * c);
            out[kBody].degrees.x = 14.0f + 2.0f * Wave(c);
            out[kBody].position.y = -0.05f;
            out[kHead].degrees.x = 12.0f;
            out[kArmR].degrees.x = -58.0f + 3.0f * shake;
            out[kArmR].degrees.z = 2.0f * Wave(7.0f * c);
            out[kArmL].degrees.x = -45.0f + 2.0f * Wave(c);
            out[kTool].degrees.x = 4.0f * Wave(13.0f * c);
            out[kLegL].degrees.x = -12.0f;
            out[kLegR].degrees.x = 8.0f;
            break;
        }
        case Clip::Pour: {
            // Lift the bucket, tip it forward, set it back.
            const float tilt = Stroke(c);
            out[kBody].degrees.x = 6.0f + 8.0f * tilt;
            out[kHead].degrees.x = 8.0f * tilt;
            // Over one cycle the arms go from -45 to -70 degrees and back while the tool tips from
            // 0 to 75 and returns.
            out[kArmR].degrees.x = -45.0f - 25.0f * tilt;
            out[kArmL].degrees.x = -45.0f - 25.0f * tilt;
            out[kTool].degrees.x = 75.0f * tilt;
            break;
        }
        case Clip::Rake: {
            // Push the rake out and pull it back, sweeping a little to the side.
            const float push = Wave(c);
            // The tool turns back what the arms and the lean lift, so the rake stays on the ground.
            out[kBody].degrees.x = 10.0f + 6.0f * push;
            // A quarter cycle ahead of the push: the turn is widest as the push passes zero and
            // nil at full reach.
            out[kBody].degrees.y = 10.0f * Wave(c + 0.25f);
            out[kArmR].degrees.x = -30.0f - 15.0f * push;
            out[kArmL].degrees.x = -30.0f - 15.0f * push;
            out[kTool].degrees.x = 40.0f + 21.0f * push;
            out[kLegL].degrees.x = -8.0f;
            out[kLegR].degrees.x = 8.0f;
            break;
        }
    }
}

void AnimationClips::Apply(const Pose& pose) {
    // Stored for all parts, found or not, as the start of the next fade.
    applied = pose;
    for (int part = 0; part < kPartCount; ++part) {
        const PartSlot& slot = parts[part];
        if (!slot.object) {
            continue;
        }
        slot.object->SetLocalPosition(slot.restPosition + pose[part].position);
        // Built from the rest transform, not the current one, so offsets do not pile up from frame
        // to frame. With the rest rotation on the left, the clip's angles turn about the part's
        // own rested axes.
        slot.object->SetLocalRotation(slot.restRotation * QuaternionFromEuler(pose[part].degrees));
    }
}

void RegisterAnimationComponents() {
    ComponentRegistry::Register<AnimationClips>("AnimationClips");
}

}  // namespace bw
