/*
 * Connects an emitter's settings to scene fields through a FieldVisitor and switches its playing
 * flag. Reflect handles each range as a custom field with its own writer and reader and the other
 * settings as plain fields; Awake then starts the effect if playOnAwake is set.
 */
#include "engine/particle_effect.h"

#include <nlohmann/json.hpp>

#include "engine/field_visitor.h"

namespace bw {

namespace {

// A range in scene files: one number (a constant) or [min, max] with min <= max.
void RangeField(FieldVisitor& visitor, const char* name, ParticleRange& range) {
    visitor.Custom(
        name,
        [&range](nlohmann::json& out) {
            // A pair with equal ends is written back as one number, so [2, 2] becomes 2.
            out = range.IsConstant() ? nlohmann::json(range.min) : nlohmann::json::array({range.min, range.max});
        },
        [&range](const nlohmann::json& in) {
            if (in.is_number()) {
                range = ParticleRange::Constant(in.get<float>());
                return;
            }
            // Checked in full before the assignment, so a rejected value such as [3, 1] throws and
            // leaves the range as it was.
            if (in.is_array() && in.size() == 2 && in[0].is_number() && in[1].is_number() &&
                in[0].get<float>() <= in[1].get<float>()) {
                range = ParticleRange::Between(in[0].get<float>(), in[1].get<float>());
                return;
            }
            throw FieldError::Expected("a number or [min, max] with min <= max", in);
        });
}

}  // namespace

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
}

void ParticleEffect::Awake() {
    if (playOnAwake) {
        Play();
    }
}

// Leaves emissionEnabled alone, so an effect can be playing and still emit nothing.
void ParticleEffect::Play() {
    playing = true;
}

void ParticleEffect::Stop() {
    playing = false;
}

}  // namespace bw
