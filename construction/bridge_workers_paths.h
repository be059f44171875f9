#pragma once
// BridgeWorkersPaths: the six walking paths of a bridge scene. Per team a spawn path, from
// where its workers appear to the foot of the bridge, and a surface path onto the deck. Each
// path is an object whose children, in order, are the path's points. The markers are for the
// scene's author only: at creation every mesh renderer under this object is switched off.

#include "construction/worker_types.h"
#include "engine/core/component.h"

namespace bw {

class BridgeWorkersPaths : public Component {
public:
    // ---- set by the scene ----
    GameObject* spawnParentRed = nullptr;
    GameObject* spawnParentBlue = nullptr;
    GameObject* spawnParentYellow = nullptr;
    GameObject* surfacePathParentRed = nullptr;
    GameObject* surfacePathParentBlue = nullptr;
    GameObject* surfacePathParentYellow = nullptr;

    // The paths of the running bridge scene, or null.
    static inline BridgeWorkersPaths* instance = nullptr;

    // ---- called by other components ----
    // The team's path objects; null when the scene leaves them out (RED for unknown colours).
    GameObject* SpawnPath(WorkerColor color) const;
    GameObject* SurfacePath(WorkerColor color) const;

    // ---- lifecycle ----
    const char* TypeName() const override { return "BridgeWorkersPaths"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace bw
