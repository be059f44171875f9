#pragma once
// BridgeWetCement: the concrete pour's answer to the tap speed-up (see bridge_weld_sparks.h):
// a faster, wider pour while the player taps.

#include "engine/core/component.h"

namespace bw {

class ParticleEffect;

class BridgeWetCement : public Component {
public:
    // ---- set by the scene ----
    ParticleEffect* mainPS = nullptr;

    // ---- kept ----
    bool speedupFlagCache = false;

    // ---- lifecycle ----
    const char* TypeName() const override { return "BridgeWetCement"; }
    void Reflect(FieldVisitor& visitor) override;
    void Update() override;
};

}  // namespace bw
