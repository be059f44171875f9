#pragma once
// ParticleEffect: one particle emitter and its particles. It emits from its object's position
// into a cone around the object's up axis (or in every direction), moves its particles under
// gravity in Update, and lets them die at their lifetime. ParticleRenderer draws them.
//
//   effect->startSpeed = ParticleRange::Between(1.0f, 2.0f);   // new particles only
//   effect->SetEmissionEnabled(false);       // keeps playing, emits nothing new
//   effect->Stop();                          // emits no more; the particles live out
//   effect->Clear();                         // removes the particles at once
//
// Ranges are [min, max] in scene files, or one number for a constant; colours are sRGB
// "#RRGGBB" or "#RRGGBBAA". Every start value (lifetime, speed, size, colour, direction) is
// drawn from bw::Random when a particle is born and kept by it, so changing a parameter
// mid-play changes new particles only. Gravity and simulation speed act on the living
// particles; the colour and size over lifetime are curves over each particle's own life.
//
// The particles sit in a fixed pool of maxParticles, reserved when the effect wakes (and again
// only when maxParticles grows): a playing effect does not allocate from frame to frame.

#include <cstdint>
#include <span>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/component.h"

namespace bw {

// A value drawn per particle from [min, max]; min == max is a constant.
struct ParticleRange {
    float min = 0.0f;
    float max = 0.0f;

    static ParticleRange Constant(float value) { return {value, value}; }
    static ParticleRange Between(float low, float high) { return {low, high}; }
    bool IsConstant() const { return min == max; }
    // A uniform draw from bw::Random (min itself when constant, drawing nothing).
    float Draw() const;
};

// Where new particles start and which way they fly.
enum class ParticleShape {
    Cone,    // from a disc of `radius` across the up axis, within coneAngle of up
    Sphere,  // from a ball of `radius`, in every direction (outwards)
};

// One live particle. position and velocity are in the world, or in the effect's frame (its
// position and rotation, not its scale) when the effect simulates in local space.
struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec4 color{1.0f};  // sRGB start colour
    float age = 0.0f;       // seconds of effect time
    float lifetime = 1.0f;
    float size = 0.1f;      // diameter at birth, world units
};

class ParticleEffect : public Component {
public:
    ~ParticleEffect() override;

    // ---- set by the scene ----
    ParticleRange startLifetime = ParticleRange::Constant(1.0f);  // seconds
    ParticleRange startSpeed = ParticleRange::Constant(1.0f);     // units per second
    ParticleRange startSize = ParticleRange::Constant(0.1f);      // diameter, units
    float gravityModifier = 0.0f;   // times 9.81 units/s² down the world's -Y
    float simulationSpeed = 1.0f;   // times the game clock
    float emissionRate = 10.0f;     // particles per second
    float coneAngle = 25.0f;        // degrees around the object's up axis (shape cone)
    bool emissionEnabled = true;
    bool playOnAwake = true;

    glm::vec4 startColor{1.0f};     // "startColor", sRGB
    glm::vec4 endColor{1.0f};       // "endColor": the colour at death, when colorOverLifetime
    bool colorOverLifetime = false; // "colorOverLifetime": blend startColor -> endColor
    bool fadeOut = false;           // "fadeOut": alpha falls to 0 over the life
    float endSizeScale = 1.0f;      // "endSizeScale": size at death over size at birth (0 shrinks away)
    bool additive = false;          // "additive": adds light (sparks) instead of covering
    int maxParticles = 100;         // "maxParticles": the pool; births beyond it are dropped
    bool looping = true;            // "looping": false emits for `duration`, then stops
    float duration = 5.0f;          // "duration": seconds of effect time, when not looping
    bool worldSpace = true;         // "worldSpace": false moves the particles with the object
    int burstCount = 0;             // "burstCount": particles born at once by Play
    ParticleShape shape = ParticleShape::Cone;  // "shape": "cone" | "sphere"
    float radius = 0.0f;            // "radius": of the emitting disc or ball

    // ---- kept ----
    bool playing = false;

    // ---- called by other components ----
    // Starts emitting (and fires the burst) when not already playing. Effects on the objects
    // below this one play with it: an effect is often a group (sparks with their smoke).
    void Play();
    // Stops emitting, this effect and those below it; living particles live out.
    void Stop();
    // Removes every particle at once (whether playing or not).
    void Clear();
    bool IsPlaying() const { return playing; }
    void SetEmissionEnabled(bool enabled) { emissionEnabled = enabled; }
    bool IsEmitting() const { return playing && emissionEnabled; }
    // Births count particles now (at age 0), as a burst does.
    void Emit(int count);

    // ---- read by the renderer and tests ----
    std::span<const Particle> Particles() const { return particles; }
    int ParticleCount() const { return static_cast<int>(particles.size()); }
    // A particle's colour and diameter now, after the curves over its life.
    glm::vec4 ColorOf(const Particle& particle) const;
    float SizeOf(const Particle& particle) const;
    // Where a particle is in the world now (local-space particles follow their object).
    glm::vec3 WorldPositionOf(const Particle& particle) const;
    // Seconds of effect time since Play.
    float PlayTime() const { return playTime; }

    // Every effect on an active object that is playing or still has particles, in no fixed order.
    static const std::vector<ParticleEffect*>& Active();

    // ---- lifecycle ----
    const char* TypeName() const override { return "ParticleEffect"; }
    void Reflect(FieldVisitor& visitor) override;
    bool CopyFieldsFrom(const Component& original) override;
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    void PlaySelf();
    void StopSelf();
    // Reads the object's position and rotation and the gravity in the particles' frame.
    void ReadFrame();
    void ReservePool();
    void Simulate(float seconds);
    // Births what the rate owes for `window` seconds at the start of a frame of frameSeconds.
    void EmitOver(float window, float frameSeconds);
    // Births one particle that has already lived `age` seconds (of this frame).
    void Birth(float age, const glm::vec3& gravity);
    // Joins or leaves Active() to match the effect's state.
    void RefreshActiveEntry();

    std::vector<Particle> particles;
    float emissionDebt = 0.0f;  // fraction of a particle owed to the next frame
    float playTime = 0.0f;
    bool burstPending = false;
    // The object's frame and the gravity in the particles' frame, read once per frame.
    glm::vec3 framePosition{0.0f};
    glm::quat frameRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 frameGravity{0.0f};
    int activeSlot = -1;
};

}  // namespace bw
