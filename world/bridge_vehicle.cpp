#include "world/bridge_vehicle.h"

#include <glm/geometric.hpp>

#include "engine/core/field_visitor.h"
#include "engine/core/time.h"

namespace bw {

void BridgeVehicle::Reflect(FieldVisitor& visitor) { visitor.Field("speed", speed); }

void BridgeVehicle::Init(const glm::vec3& startPos, const glm::vec3& endPos) {
    startPosition = startPos;
    endPosition = endPos;
}

void BridgeVehicle::Update() {
    GameObject* self = gameObject();
    const glm::vec3 position = self->Position();
    const glm::vec3 toEnd = endPosition - position;
    const float distance = glm::length(toEnd);
    const float step = Time::deltaTime * speed;
    const glm::vec3 moved = distance <= step ? endPosition : position + toEnd / distance * step;
    self->SetPosition(moved);
    if (glm::distance(moved, endPosition) < kArrivalDistance) {
        Destroy(self);
    }
}

}  // namespace bw
