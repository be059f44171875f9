#pragma once
// BridgeVehicle: one car, ship, train or pedestrian of the traffic. It travels in a straight line
// from where it was made to endPosition at speed and removes itself on arrival.

#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace bw {

class BridgeVehicle : public Component {
public:
    // ---- set by the template ----
    float speed = 5.0f;  // world units per second

    // ---- kept ----
    glm::vec3 startPosition{0.0f};
    glm::vec3 endPosition{0.0f};

    // Closer than this to endPosition, the vehicle has arrived.
    static constexpr float kArrivalDistance = 0.05f;

    // ---- called by other components ----

    // Stores the two ends; the traffic calls it right after making the copy.
    void Init(const glm::vec3& startPos, const glm::vec3& endPos);

    // ---- lifecycle ----
    const char* TypeName() const override { return "BridgeVehicle"; }
    void Reflect(FieldVisitor& visitor) override;
    void Update() override;
};

}  // namespace bw
