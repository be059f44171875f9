#pragma once
// BridgeTraffic: the life around the site. Ships pass under the bridge from the start; once the
// bridge is finished (all three teams' areas done) cars and trains cross it and pedestrians walk
// it. Each kind has its own spawn timer; a spawn copies a random template of the kind at the
// start marker of a random path of that kind, facing the marker's rotation, and sends it to the
// path's end marker. A run that draws nothing (headless) keeps the timers and the random
// draws of every spawn and only makes no copies, so one seed gives the same game in every mode.
//
// Scene form of a path: {"pathType": "Ship", "start": "World/Paths/ShipA", "end": "World/Paths/ShipB"}.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace bw {

class Scene;

enum class PathType : int32_t { Car = 0, Ship = 1, Train = 2, Pedestrian = 3 };

// "Car", "Ship", "Train", "Pedestrian".
inline constexpr const char* kPathTypeNames[] = {"Car", "Ship", "Train", "Pedestrian"};

struct Path {
    PathType pathType = PathType::Car;
    GameObject* start = nullptr;  // the vehicle takes its position and rotation
    GameObject* end = nullptr;    // the vehicle drives to its position
    // The scene file's paths of the two markers, until they are resolved.
    std::string startPath;
    std::string endPath;
};

class BridgeTraffic : public Component {
public:
    // ---- set by the scene ----
    // Vehicle templates by kind ("@Name"); each carries a BridgeVehicle.
    std::vector<GameObject*> cars;
    std::vector<GameObject*> ships;
    std::vector<GameObject*> trains;
    std::vector<GameObject*> pedestrians;
    std::vector<Path> paths;
    bool testTraffic = false;  // cars, trains and pedestrians run before the bridge is finished
    float timeSpawnCarOffset = 1.0f;
    float timeSpawnShipOffset = 10.0f;
    float timeSpawnTrainOffset = 17.0f;
    float timeSpawnPedestrianOffset = 1.5f;

    // ---- kept ----
    // Seconds since the last spawn of each kind.
    float spawnerCarTimer = 0.0f;
    float spawnerShipTimer = 0.0f;
    float spawnerTrainTimer = 0.0f;
    float spawnerPedestrianTimer = 0.0f;

    // ---- called by other components ----

    // Spawns one vehicle of the kind; the copy, or null when the kind has no path or template
    // or nothing is drawn (the path and template are drawn all the same).
    GameObject* SpawnVehicle(PathType pathType);
    // The paths of that kind, in their array order.
    std::vector<const Path*> FindPathsOfType(PathType pathType) const;
    // True when all three teams' areas are done.
    static bool IsBridgeFinished();

    // A scene check: every path's markers name objects of the scene, and every kind with a
    // path has a template carrying a BridgeVehicle. Throws SceneError.
    static void ValidateScene(const Scene& scene);

    // ---- lifecycle ----
    const char* TypeName() const override { return "BridgeTraffic"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    const std::vector<GameObject*>& TemplatesOf(PathType pathType) const;
    // Fills start / end from their scene paths where they are not set yet.
    void ResolvePaths(const Scene& scene);
};

}  // namespace bw
