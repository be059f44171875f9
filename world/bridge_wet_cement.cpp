/*
 * Doubles the simulation speed of one particle effect and widens its cone from 7 to 30 when the
 * tap speed-up starts, then puts both back when it ends, through the shared table routine.
 */
#include "world/bridge_wet_cement.h"

#include "engine/core/field_visitor.h"
#include "world/bridge_weld_sparks.h"

namespace bw {

namespace {

constexpr ParticleSetting kMainSettings[] = {
    {ParticleParameter::SimulationSpeed, ParticleRange{1.0f, 1.0f}, ParticleRange{2.0f, 2.0f}},
    {ParticleParameter::ConeAngle, ParticleRange{7.0f, 7.0f}, ParticleRange{30.0f, 30.0f}},
};

}  // namespace

void BridgeWetCement::Reflect(FieldVisitor& visitor) { visitor.Field("mainPS", mainPS); }

void BridgeWetCement::Update() {
    const bool active = IsTapSpeedupActive();
    if (active == speedupFlagCache) {
        return;
    }
    speedupFlagCache = active;
    ApplyParticleSettings(mainPS, kMainSettings, active);
}

}  // namespace bw
