#pragma once
// AudioListener: the ears of the scene, on the main camera's object. Sounds are panned by their
// direction from the object, so what lies to the right on screen is heard on the right. Their
// distances are measured from a point earDistance ahead along the object's forward axis: a
// camera that looks at the ground from afar hears the ground it shows, as if standing there.

#include "engine/core/component.h"

namespace bw {

class AudioListener : public Component {
public:
    // ---- set by the scene ----
    float earDistance = 0.0f;  // world units along the view axis

    // The first enabled listener on an active object, or null.
    static AudioListener* Main();

    // ---- lifecycle ----
    const char* TypeName() const override { return "AudioListener"; }
    void Reflect(FieldVisitor& visitor) override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace bw
