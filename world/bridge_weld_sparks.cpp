/*
 * Switches three particle effects between normal and sped-up values when the tap speed-up flag
 * flips. Update compares IsTapSpeedupActive with speedupFlagCache and, on a difference, passes
 * each constant table with its effect to ApplyParticleSettings. Both free functions serve other
 * components that bring their own tables.
 */
#include "world/bridge_weld_sparks.h"

#include "engine/core/field_visitor.h"
#include "game/bridge_game_manager.h"

namespace bw {

namespace {

using P = ParticleParameter;
using R = ParticleRange;

constexpr ParticleSetting kMainSettings[] = {
    {P::StartLifetime, R{0.15f, 0.15f}, R{0.2f, 0.2f}},
    {P::StartSpeed, R{1.5f, 1.5f}, R{2.0f, 2.0f}},
    {P::StartSize, R{0.67f, 0.67f}, R{1.2f, 1.2f}},
};

constexpr ParticleSetting kFlyOffSettings[] = {
    {P::StartSpeed, R{1.86f, 1.86f}, R{3.0f, 3.0f}},
    {P::StartSize, R{0.2f, 0.2f}, R{0.4f, 0.4f}},
};

constexpr ParticleSetting kSmokeSettings[] = {
    {P::StartSpeed, R{4.0f, 7.0f}, R{6.0f, 9.0f}},
    {P::StartSize, R{0.2f, 0.5f}, R{0.35f, 0.7f}},
    {P::StartLifetime, R{1.2f, 1.3f}, R{2.0f, 2.5f}},
    {P::GravityModifier, R{-0.89f, -0.89f}, R{-2.0f, -2.0f}},
    {P::SimulationSpeed, R{0.75f, 0.75f}, R{1.5f, 1.5f}},
};

}  // namespace

void ApplyParticleSettings(ParticleEffect* effect, std::span<const ParticleSetting> settings, bool spedUp) {
    if (!effect) {
        return;
    }
    for (const ParticleSetting& setting : settings) {
        // The flag picks one column for the whole table, so an effect never ends up with a mix of
        // normal and sped-up rows.
        const ParticleRange value = spedUp ? setting.spedUp : setting.normal;
        switch (setting.parameter) {
            case P::StartLifetime: effect->startLifetime = value; break;
            case P::StartSpeed: effect->startSpeed = value; break;
            case P::StartSize: effect->startSize = value; break;
            // This parameter and those below take one number, so max is ignored: the smoke table's
            // sped-up gravity row writes -2.0.
            case P::GravityModifier: effect->gravityModifier = value.min; break;
            case P::SimulationSpeed: effect->simulationSpeed = value.min; break;
            case P::EmissionRate: effect->emissionRate = value.min; break;
            case P::ConeAngle: effect->coneAngle = value.min; break;
        }
    }
}

bool IsTapSpeedupActive() {
    const BridgeGameManager* game = BridgeGameManager::instance;
    // A missing manager reads as not sped up, so if it goes away during a speed-up, the next
    // Update restores the normal values.
    return game && game->tapSpeedupActive;
}

void BridgeWeldSparks::Reflect(FieldVisitor& visitor) {
    visitor.Field("mainPS", mainPS);
    visitor.Field("flyOffPS", flyOffPS);
    visitor.Field("smokePS", smokePS);
}

void BridgeWeldSparks::Update() {
    const bool active = IsTapSpeedupActive();
    if (active == speedupFlagCache) {
        return;
    }
    // Stored before the tables run, so each flip is applied once; an effect that is null at that
    // moment is skipped.
    speedupFlagCache = active;
    ApplyParticleSettings(mainPS, kMainSettings, active);
    ApplyParticleSettings(flyOffPS, kFlyOffSettings, active);
    ApplyParticleSettings(smokePS, kSmokeSettings, active);
}

}  // namespace bw
