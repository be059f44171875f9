/*
 * Watches the tap speed-up each frame and switches the gravel between two sets of particle values
 * when it starts or ends.
 */
#include "world/bridge_asfalt_spray.h"

#include "engine/core/field_visitor.h"
#include "world/bridge_weld_sparks.h"

namespace bw {

namespace {

constexpr ParticleSetting kGravelSettings[] = {
    {ParticleParameter::StartSpeed, ParticleRange{30.0f, 30.0f}, ParticleRange{50.0f, 50.0f}},
    {ParticleParameter::EmissionRate, ParticleRange{20.0f, 20.0f}, ParticleRange{100.0f, 100.0f}},
    {ParticleParameter::SimulationSpeed, ParticleRange{1.0f, 1.0f}, ParticleRange{2.0f, 2.0f}},
};

}  // namespace

void BridgeAsfaltSpray::Reflect(FieldVisitor& visitor) { visitor.Field("gravelPS", gravelPS); }

void BridgeAsfaltSpray::Update() {
    const bool active = IsTapSpeedupActive();
    // Settings are written on a change only; the cache starts false, so nothing is applied until
    // the first speed-up.
    if (active == speedupFlagCache) {
        return;
    }
    speedupFlagCache = active;
    ApplyParticleSettings(gravelPS, kGravelSettings, active);
}

}  // namespace bw
