/*
 * Makes the scene's path objects available by team colour: Awake registers this component as the
 * static instance, and the two lookups then map a colour to one of the six pointers.
 */
#include "construction/bridge_workers_paths.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/render/render_components.h"

namespace bw {

void BridgeWorkersPaths::Reflect(FieldVisitor& visitor) {
    visitor.Field("spawnParentRed", spawnParentRed);
    visitor.Field("spawnParentBlue", spawnParentBlue);
    visitor.Field("spawnParentYellow", spawnParentYellow);
    visitor.Field("surfacePathParentRed", surfacePathParentRed);
    visitor.Field("surfacePathParentBlue", surfacePathParentBlue);
    visitor.Field("surfacePathParentYellow", surfacePathParentYellow);
}

void BridgeWorkersPaths::Awake() {
    instance = this;
    // Only the renderers are switched off; the marker objects themselves remain, so their
    // positions can still be read as path points.
    for (MeshRenderer* marker : gameObject()->GetComponentsInChildren<MeshRenderer>(true)) {
        marker->SetEnabled(false);
    }
}

void BridgeWorkersPaths::OnDestroy() {
    // Leaves the pointer alone if another paths object has registered itself since.
    if (instance == this) {
        instance = nullptr;
    }
}

// A missing path does not fall back to another team's: BLUE with no spawnParentBlue gives null, so
// callers must check the result.
GameObject* BridgeWorkersPaths::SpawnPath(WorkerColor color) const {
    switch (color) {
        case WorkerColor::BLUE: return spawnParentBlue;
        case WorkerColor::YELLOW: return spawnParentYellow;
        default: return spawnParentRed;
    }
}

GameObject* BridgeWorkersPaths::SurfacePath(WorkerColor color) const {
    switch (color) {
        case WorkerColor::BLUE: return surfacePathParentBlue;
        case WorkerColor::YELLOW: return surfacePathParentYellow;
        default: return surfacePathParentRed;
    }
}

}  // namespace bw
