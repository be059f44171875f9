#pragma once
// BridgeAsfaltSpray: the asphalt gravel spray's answer to the tap speed-up (see
// bridge_weld_sparks.h): faster, denser gravel while the player taps.

#include "engine/core/component.h"

namespace bw {

class ParticleEffect;

class BridgeAsfaltSpray : public Component {
public:
    // ---- set by the scene ----
    ParticleEffect* gravelPS = nullptr;

    // ---- kept ----
    bool speedupFlagCache = false;

    // ---- lifecycle ----
    const char* TypeName() const override { return "BridgeAsfaltSpray"; }
    void Reflect(FieldVisitor& visitor) override;
    void Update() override;
};

}  // namespace bw
