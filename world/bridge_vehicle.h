#pragma once
// BridgeVehicle: one car, ship, train or pedestrian of the traffic. It travels in a straight line
// from where it was made to endPosition at speed and removes itself on arrival. With a
// minimumGap it keeps at least that distance behind the next vehicle ahead on the same path
// (same ends), slowing to the leader's pace rather than driving through it.

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace bw {

class BridgeVehicle : public Component {
public:
    // ---- set by the template ----
    float speed = 5.0f;       // world units per second
    float minimumGap = 0.0f;  // centre to centre behind the vehicle ahead; 0: none kept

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
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // The vehicles on the road now, for the gap check.
    static inline std::vector<BridgeVehicle*> live;
    // How far it may move this frame: step, shortened to keep minimumGap behind the nearest
    // vehicle ahead on its path.
    float AllowedStep(float distanceToEnd, float step) const;
};

}  // namespace bw
