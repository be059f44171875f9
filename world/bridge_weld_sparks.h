#pragma once
// The construction effects' answer to the tap speed-up. BridgeWeldSparks sits on a girder
// worker's welding effect, BridgeWetCement on the concrete pour, BridgeAsfaltSpray on the
// asphalt gravel spray. Each remembers the game manager's tapSpeedupActive as it last saw it
// and, only when the flag changes, switches its particle effects between their normal and
// sped-up settings. Until the first speed-up the effects keep the values of the scene.
//
// This header also holds the table form the three share: a ParticleSetting names one
// parameter of an effect with its normal and sped-up value.

#include <span>

#include "engine/core/component.h"
#include "engine/render/particle_effect.h"

namespace bw {

enum class ParticleParameter {
    StartLifetime,
    StartSpeed,
    StartSize,
    GravityModifier,
    SimulationSpeed,
    EmissionRate,
    ConeAngle,
};

struct ParticleSetting {
    ParticleParameter parameter;
    ParticleRange normal;  // plain numbers use min
    ParticleRange spedUp;
};

// Sets every parameter of the table on the effect (null: nothing), sped-up or normal values.
void ApplyParticleSettings(ParticleEffect* effect, std::span<const ParticleSetting> settings, bool spedUp);
// The game manager's tapSpeedupActive, false without a game manager.
bool IsTapSpeedupActive();

class BridgeWeldSparks : public Component {
public:
    // ---- set by the scene ----
    ParticleEffect* mainPS = nullptr;
    ParticleEffect* flyOffPS = nullptr;
    ParticleEffect* smokePS = nullptr;

    // ---- kept ----
    bool speedupFlagCache = false;

    // ---- lifecycle ----
    const char* TypeName() const override { return "BridgeWeldSparks"; }
    void Reflect(FieldVisitor& visitor) override;
    void Update() override;
};

}  // namespace bw
