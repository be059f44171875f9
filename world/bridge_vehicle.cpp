/*
 * Moves its object in a straight line to an end point and destroys it on arrival, holding it back
 * behind others on the same path. Enabled vehicles stand in the shared live list, which
 * AllowedStep reads to cap each frame's step. Init sets the two ends, which steer Update and also
 * tell which vehicles share a path.
 */
#include "world/bridge_vehicle.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/field_visitor.h"
#include "engine/core/time.h"

namespace bw {

void BridgeVehicle::Reflect(FieldVisitor& visitor) {
    visitor.Field("speed", speed);
    visitor.Field("minimumGap", minimumGap);
}

void BridgeVehicle::OnEnable() {
    live.push_back(this);
}

void BridgeVehicle::OnDisable() {
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

float BridgeVehicle::AllowedStep(float distanceToEnd, float step) const {
    if (minimumGap <= 0.0f) {
        return step;
    }
    constexpr float kSamePath = 0.01f;
    float allowed = step;
    for (const BridgeVehicle* other : live) {
        if (other == this || glm::distance(other->endPosition, endPosition) > kSamePath ||
            glm::distance(other->startPosition, startPosition) > kSamePath) {
            continue;
        }
        const float otherToEnd = glm::distance(other->gameObject()->Position(), endPosition);
        if (otherToEnd >= distanceToEnd) {
            continue;  // behind or beside: not in the way
        }
        // With 10 to go, another vehicle at 7 and a gap of 2, the step is at most 1. A gap already
        // too small gives 0, so the vehicle waits and never backs up.
        allowed = std::min(allowed, std::max(0.0f, distanceToEnd - otherToEnd - minimumGap));
    }
    return allowed;
}

void BridgeVehicle::Init(const glm::vec3& startPos, const glm::vec3& endPos) {
    startPosition = startPos;
    endPosition = endPos;
}

void BridgeVehicle::Update() {
    GameObject* self = gameObject();
    const glm::vec3 position = self->Position();
    const glm::vec3 toEnd = endPosition - position;
    const float distance = glm::length(toEnd);
    const float step = AllowedStep(distance, Time::deltaTime * speed);
    // Landing exactly on the end prevents overshoot and avoids dividing by a distance of zero.
    const glm::vec3 moved = distance <= step ? endPosition : position + toEnd / distance * step;
    self->SetPosition(moved);
    if (glm::distance(moved, endPosition) < kArrivalDistance) {
        Destroy(self);
    }
}

}  // namespace bw
