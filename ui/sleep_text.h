#pragma once
// SleepText: a floating "z" over a worker with nothing to do. It sits on an interface label
// that follows a point of the world: at its first enable the point moves by a random offset
// within half a unit, then it rises at (r1 × 0.3, 1, r2 × 0.3) × 2 units a second (r1, r2
// uniform in -1..1); the label stays opaque for 0.7 seconds, fades out over the last 0.3 and
// removes itself after one second. The canvas makes them (sleepTextTemplate).
//
//     GameObject* z = Instantiate(*canvas->sleepTextTemplate, canvas->gameObject());
//     z->GetComponent<SleepText>()->worldPosition = worker->Position() + glm::vec3(0, 1.6f, 0);
//     z->SetActive(true);

#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace bw {

class SleepText : public Component {
public:
    // ---- set by whoever makes it ----
    glm::vec3 worldPosition{0.0f};  // the point of the world the label shows at

    // ---- kept ----
    glm::vec3 movement{0.0f, 1.0f, 0.0f};
    float life = 1.0f;              // seconds left

    // The label's opacity with `life` seconds left: 1 down to 0.3 s, then fading to 0.
    static float OpacityAt(float lifeLeft);
    static constexpr float kLifeSeconds = 1.0f;
    static constexpr float kFadeSeconds = 0.3f;

    // ---- lifecycle ----
    const char* TypeName() const override { return "SleepText"; }
    void Reflect(FieldVisitor& visitor) override;
    void OnEnable() override;
    void Update() override;

private:
    bool started = false;
};

}  // namespace bw
