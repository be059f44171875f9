#include "engine/render/particle_effect.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <glm/common.hpp>
#include <glm/trigonometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/presentation.h"
#include "engine/render/render_components.h"

namespace bw {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kTwoPi = 6.28318530718f;
// No scene needs more; it keeps a typo from reserving gigabytes.
constexpr int kPoolLimit = 100000;

constexpr const char* kShapeNames[] = {"cone", "sphere"};

// Never destroyed: effects owned by static scene state may still leave it at exit.
std::vector<ParticleEffect*>& ActiveEffects() {
    static auto* effects = new std::vector<ParticleEffect*>();
    return *effects;
}

// A range in scene files: one number (a constant) or [min, max] with min <= max.
void RangeField(FieldVisitor& visitor, const char* name, ParticleRange& range) {
    visitor.Custom(
        name,
        [&range](nlohmann::json& out) {
            out = range.IsConstant() ? nlohmann::json(range.min) : nlohmann::json::array({range.min, range.max});
        },
        [&range](const nlohmann::json& in) {
            if (in.is_number()) {
                range = ParticleRange::Constant(in.get<float>());
                return;
            }
            if (in.is_array() && in.size() == 2 && in[0].is_number() && in[1].is_number() &&
                in[0].get<float>() <= in[1].get<float>()) {
                range = ParticleRange::Between(in[0].get<float>(), in[1].get<float>());
                return;
            }
            throw FieldError::Expected("a number or [min, max] with min <= max", in);
        });
}

// A unit direction within angleDegrees of +Y, uniform over that cap of the sphere.
glm::vec3 DirectionInCap(float angleDegrees) {
    const float angle = glm::radians(std::clamp(angleDegrees, 0.0f, 180.0f));
    const float cosTheta = 1.0f - Random::Value() * (1.0f - std::cos(angle));
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = kTwoPi * Random::Value();
    return {sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
}

}  // namespace

float ParticleRange::Draw() const { return IsConstant() ? min : Random::Range(min, max); }

const std::vector<ParticleEffect*>& ParticleEffect::Active() { return ActiveEffects(); }

void ParticleEffect::Reflect(FieldVisitor& visitor) {
    RangeField(visitor, "startLifetime", startLifetime);
    RangeField(visitor, "startSpeed", startSpeed);
    RangeField(visitor, "startSize", startSize);
    visitor.Field("gravityModifier", gravityModifier);
    visitor.Field("simulationSpeed", simulationSpeed);
    visitor.Field("emissionRate", emissionRate);
    visitor.Field("coneAngle", coneAngle);
    visitor.Field("emissionEnabled", emissionEnabled);
    visitor.Field("playOnAwake", playOnAwake);
    ColorField(visitor, "startColor", startColor);
    ColorField(visitor, "endColor", endColor);
    visitor.Field("colorOverLifetime", colorOverLifetime);
    visitor.Field("fadeOut", fadeOut);
    visitor.Field("endSizeScale", endSizeScale);
    visitor.Field("additive", additive);
    visitor.Field("maxParticles", maxParticles);
    visitor.Field("looping", looping);
    visitor.Field("duration", duration);
    visitor.Field("worldSpace", worldSpace);
    visitor.Field("burstCount", burstCount);
    visitor.FieldEnum("shape", shape, kShapeNames);
    visitor.Field("radius", radius);
}

bool ParticleEffect::CopyFieldsFrom(const Component& original) {
    const auto* from = dynamic_cast<const ParticleEffect*>(&original);
    // What Reflect cannot write and read back (a range with a NaN or its ends swapped, a shape
    // without a name) takes Reflect's path, which reports it.
    const auto readable = [](const ParticleRange& range) { return range.IsConstant() || range.min <= range.max; };
    const auto shapeIndex = from ? static_cast<size_t>(from->shape) : 0;
    if (!from || !readable(from->startLifetime) || !readable(from->startSpeed) || !readable(from->startSize) ||
        shapeIndex >= std::size(kShapeNames)) {
        return false;
    }
    // Every field Reflect lists, in its order.
    startLifetime = from->startLifetime;
    startSpeed = from->startSpeed;
    startSize = from->startSize;
    gravityModifier = from->gravityModifier;
    simulationSpeed = from->simulationSpeed;
    emissionRate = from->emissionRate;
    coneAngle = from->coneAngle;
    emissionEnabled = from->emissionEnabled;
    playOnAwake = from->playOnAwake;
    startColor = from->startColor;
    endColor = from->endColor;
    colorOverLifetime = from->colorOverLifetime;
    fadeOut = from->fadeOut;
    endSizeScale = from->endSizeScale;
    additive = from->additive;
    maxParticles = from->maxParticles;
    looping = from->looping;
    duration = from->duration;
    worldSpace = from->worldSpace;
    burstCount = from->burstCount;
    shape = from->shape;
    radius = from->radius;
    return true;
}

// ---- control ------------------------------------------------------------------------------

namespace {

// Calls apply on the effects of every object below object, depth-first.
template <class Apply>
void ForEffectsBelow(const GameObject& object, Apply apply) {
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        const GameObject* child = object.Child(i);
        if (ParticleEffect* effect = child->GetComponent<ParticleEffect>()) {
            apply(*effect);
        }
        ForEffectsBelow(*child, apply);
    }
}

}  // namespace

void ParticleEffect::Play() {
    PlaySelf();
    if (gameObject()) {
        ForEffectsBelow(*gameObject(), [](ParticleEffect& effect) { effect.PlaySelf(); });
    }
}

void ParticleEffect::Stop() {
    StopSelf();
    if (gameObject()) {
        ForEffectsBelow(*gameObject(), [](ParticleEffect& effect) { effect.StopSelf(); });
    }
}

void ParticleEffect::PlaySelf() {
    if (playing) {
        return;
    }
    playing = true;
    playTime = 0.0f;
    emissionDebt = 0.0f;
    // The burst waits for the next Update, so a copy placed after it woke bursts where it was put.
    burstPending = burstCount > 0;
    RefreshActiveEntry();
}

void ParticleEffect::StopSelf() {
    playing = false;
    burstPending = false;
    RefreshActiveEntry();
}

void ParticleEffect::Clear() {
    particles.clear();
    emissionDebt = 0.0f;
    RefreshActiveEntry();
}

void ParticleEffect::Emit(int count) {
    ReadFrame();
    ReservePool();
    for (int i = 0; i < count; ++i) {
        Birth(0.0f, frameGravity);
    }
    RefreshActiveEntry();
}

// ---- what the renderer reads ----------------------------------------------------------------

glm::vec4 ParticleEffect::ColorOf(const Particle& particle) const {
    const float t = particle.lifetime > 0.0f ? std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f) : 1.0f;
    glm::vec4 color = colorOverLifetime ? glm::mix(particle.color, endColor, t) : particle.color;
    if (fadeOut) {
        color.a *= 1.0f - t;
    }
    return color;
}

float ParticleEffect::SizeOf(const Particle& particle) const {
    const float t = particle.lifetime > 0.0f ? std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f) : 1.0f;
    return particle.size * glm::mix(1.0f, std::max(endSizeScale, 0.0f), t);
}

glm::vec3 ParticleEffect::WorldPositionOf(const Particle& particle) const {
    if (worldSpace || !gameObject()) {
        return particle.position;
    }
    return gameObject()->Position() + gameObject()->Rotation() * particle.position;
}

// ---- lifecycle ------------------------------------------------------------------------------

ParticleEffect::~ParticleEffect() {
    // Normally OnDisable has left the list already; this covers a component deleted unhooked.
    if (activeSlot >= 0) {
        particles.clear();
        playing = false;
        RefreshActiveEntry();
    }
}

void ParticleEffect::Awake() {
    ReservePool();
    if (playOnAwake) {
        Play();
    }
}

void ParticleEffect::OnEnable() { RefreshActiveEntry(); }

void ParticleEffect::OnDisable() {
    // A hidden effect leaves nothing frozen in the air behind it.
    particles.clear();
    emissionDebt = 0.0f;
    RefreshActiveEntry();
}

void ParticleEffect::Update() {
    const float seconds = Time::deltaTime * std::max(simulationSpeed, 0.0f);
    if (seconds <= 0.0f || (!playing && particles.empty())) {
        return;
    }
    if (!Presentation::Presents()) {
        // Nothing is drawn: keep the effect's clock, make no particles.
        playTime += seconds;
        if (playing && !looping && playTime >= duration) {
            playing = false;
            RefreshActiveEntry();
        }
        return;
    }
    ReadFrame();
    ReservePool();
    Simulate(seconds);

    if (burstPending) {
        burstPending = false;
        for (int i = 0; i < burstCount; ++i) {
            Birth(0.0f, frameGravity);
        }
    }
    if (IsEmitting()) {
        // A one-shot effect emits only for what is left of its duration.
        const float window = looping ? seconds : std::clamp(duration - playTime, 0.0f, seconds);
        EmitOver(window, seconds);
    }
    playTime += seconds;
    if (playing && !looping && playTime >= duration) {
        playing = false;
    }
    RefreshActiveEntry();
}

// ---- simulation -----------------------------------------------------------------------------

void ParticleEffect::ReadFrame() {
    if (const GameObject* object = gameObject()) {
        framePosition = object->Position();
        frameRotation = object->Rotation();
    }
    // Gravity pulls down the world's -Y, wherever the particles' own frame points.
    const glm::vec3 down(0.0f, -kGravity * gravityModifier, 0.0f);
    frameGravity = worldSpace ? down : glm::inverse(frameRotation) * down;
}

void ParticleEffect::ReservePool() {
    const size_t wanted = static_cast<size_t>(std::clamp(maxParticles, 0, kPoolLimit));
    if (particles.capacity() < wanted) {
        particles.reserve(wanted);
    }
}

void ParticleEffect::Simulate(float seconds) {
    // Constant acceleration integrates exactly: the path does not depend on the frame time.
    const glm::vec3 gravity = frameGravity;
    const glm::vec3 halfGravityStep = 0.5f * gravity * seconds * seconds;
    const glm::vec3 gravityStep = gravity * seconds;
    size_t i = 0;
    while (i < particles.size()) {
        Particle& particle = particles[i];
        particle.age += seconds;
        if (particle.age >= particle.lifetime) {
            particle = particles.back();
            particles.pop_back();
            continue;
        }
        particle.position += particle.velocity * seconds + halfGravityStep;
        particle.velocity += gravityStep;
        ++i;
    }
}

void ParticleEffect::EmitOver(float window, float frameSeconds) {
    const float rate = std::max(emissionRate, 0.0f);
    if (rate <= 0.0f || window <= 0.0f) {
        return;
    }
    const float owedBefore = emissionDebt;
    const float owed = owedBefore + rate * window;
    const float whole = std::floor(owed);
    emissionDebt = owed - whole;

    // Particle k is due when the debt crosses k, (k - owedBefore) / rate into the frame; it has
    // lived the rest of the frame since, so a stream is even whatever the frame rate.
    const int births = static_cast<int>(std::min(whole, static_cast<float>(std::clamp(maxParticles, 0, kPoolLimit))));
    for (int k = 1; k <= births; ++k) {
        const float bornAt = (static_cast<float>(k) - owedBefore) / rate;
        Birth(std::max(frameSeconds - bornAt, 0.0f), frameGravity);
    }
}

void ParticleEffect::Birth(float age, const glm::vec3& gravity) {
    if (static_cast<int>(particles.size()) >= std::clamp(maxParticles, 0, kPoolLimit)) {
        return;
    }
    // Always the same draws in the same order, so a seeded run replays; from the effects'
    // stream, so the game draws the same whether particles are made or not.
    const Random::EffectDraws effectDraws;
    Particle particle;
    particle.lifetime = startLifetime.Draw();
    const float speed = startSpeed.Draw();
    particle.size = startSize.Draw();
    particle.color = startColor;

    glm::vec3 direction;
    glm::vec3 offset(0.0f);
    if (shape == ParticleShape::Sphere) {
        direction = DirectionInCap(180.0f);
        if (radius > 0.0f) {
            offset = direction * (radius * std::cbrt(Random::Value()));
        }
    } else {
        direction = DirectionInCap(coneAngle);
        if (radius > 0.0f) {
            const glm::vec2 disc = Random::InsideUnitCircle() * radius;
            offset = {disc.x, 0.0f, disc.y};
        }
    }
    if (age >= particle.lifetime) {
        return;  // born and gone within the frame
    }

    if (worldSpace) {
        particle.position = framePosition + frameRotation * offset;
        particle.velocity = frameRotation * direction * speed;
    } else {
        particle.position = offset;
        particle.velocity = direction * speed;
    }
    if (age > 0.0f) {
        particle.position += particle.velocity * age + 0.5f * gravity * age * age;
        particle.velocity += gravity * age;
        particle.age = age;
    }
    particles.push_back(particle);
}

void ParticleEffect::RefreshActiveEntry() {
    auto& effects = ActiveEffects();
    const bool wanted = isActiveAndEnabled() && (playing || !particles.empty());
    if (wanted == (activeSlot >= 0)) {
        return;
    }
    if (wanted) {
        activeSlot = static_cast<int>(effects.size());
        effects.push_back(this);
        return;
    }
    // Swap-remove: the last effect takes this one's slot.
    ParticleEffect* last = effects.back();
    effects[static_cast<size_t>(activeSlot)] = last;
    last->activeSlot = activeSlot;
    effects.pop_back();
    activeSlot = -1;
}

}  // namespace bw
