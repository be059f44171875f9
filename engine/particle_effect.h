#pragma once
// ParticleEffect: the settings of one particle emitter and whether it plays and emits. It is
// data for now: the game sets and reads it, the drawing side arrives later.
//
//   effect->startSpeed = ParticleRange::Between(1.0f, 2.0f);
//   effect->SetEmissionEnabled(false);       // keeps playing, emits nothing new
//   effect->Stop();
//
// Ranges are [min, max] in scene files, or one number for a constant.

#include "engine/component.h"

namespace bw {

// A value drawn per particle from [min, max]; min == max is a constant.
struct ParticleRange {
    float min = 0.0f;
    float max = 0.0f;

    static ParticleRange Constant(float value) { return {value, value}; }
    static ParticleRange Between(float low, float high) { return {low, high}; }
    bool IsConstant() const { return min == max; }
};

class ParticleEffect : public Component {
public:
    // ---- set by the scene ----
    ParticleRange startLifetime = ParticleRange::Constant(1.0f);  // seconds
    ParticleRange startSpeed = ParticleRange::Constant(1.0f);     // units per second
    ParticleRange startSize = ParticleRange::Constant(0.1f);      // units
    float gravityModifier = 0.0f;   // times the world's gravity
    float simulationSpeed = 1.0f;   // times the game clock
    float emissionRate = 10.0f;     // particles per second
    float coneAngle = 25.0f;        // degrees around the object's up axis
    bool emissionEnabled = true;
    bool playOnAwake = true;

    // ---- kept ----
    bool playing = false;

    // ---- called by other components ----
    void Play();
    void Stop();
    bool IsPlaying() const { return playing; }
    void SetEmissionEnabled(bool enabled) { emissionEnabled = enabled; }
    bool IsEmitting() const { return playing && emissionEnabled; }

    // ---- lifecycle ----
    const char* TypeName() const override { return "ParticleEffect"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
};

}  // namespace bw
