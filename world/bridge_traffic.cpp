/*
 * Sends copies of vehicle templates along marked paths at timed intervals. Paths are read from the
 * scene as text and become usable once ResolvePaths has turned their names into objects, which
 * both Awake and ValidateScene do. Update then advances one timer per kind and, when one is due,
 * SpawnVehicle draws a path and a template of that kind at random. Ships go at any time, while the
 * other kinds wait for the finished bridge or the test switch.
 */
#include "world/bridge_traffic.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "construction/bridge_segment_manager.h"
#include "engine/core/field_visitor.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_loader.h"
#include "engine/core/time.h"
#include "engine/runtime/engine.h"
#include "world/bridge_vehicle.h"

namespace bw {

namespace {

constexpr PathType kPathTypes[] = {PathType::Car, PathType::Ship, PathType::Train, PathType::Pedestrian};

// The enum value is the index, so the order of kPathTypeNames must follow the order of PathType.
const char* PathTypeName(PathType type) { return kPathTypeNames[static_cast<int>(type)]; }

// A resolved marker is written with its current path; an unresolved one keeps the text it was read
// with, so saving before resolution loses nothing.
nlohmann::json MarkerToJson(const GameObject* marker, const std::string& path) {
    if (marker) {
        return ReferencePath(*marker);
    }
    return path.empty() ? nlohmann::json(nullptr) : nlohmann::json(path);
}

nlohmann::json PathsToJson(const std::vector<Path>& paths) {
    nlohmann::json out = nlohmann::json::array();
    for (const Path& path : paths) {
        out.push_back({{"pathType", PathTypeName(path.pathType)},
                       {"start", MarkerToJson(path.start, path.startPath)},
                       {"end", MarkerToJson(path.end, path.endPath)}});
    }
    return out;
}

std::vector<Path> PathsFromJson(const nlohmann::json& in) {
    constexpr const char* kExpected =
        "{\"pathType\": \"Car\" | \"Ship\" | \"Train\" | \"Pedestrian\", \"start\": a path, \"end\": a path}";
    if (!in.is_array()) {
        throw FieldError::Expected(fmt::format("an array of {}", kExpected), in);
    }
    std::vector<Path> paths;
    for (const nlohmann::json& entry : in) {
        // Exactly these three keys are accepted, so a misspelt or additional one is refused. The
        // contains tests must come before the indexing, because operator[] on a const JSON object
        // must not be given an absent key.
        const bool shaped = entry.is_object() && entry.size() == 3 && entry.contains("pathType") &&
                            entry["pathType"].is_string() && entry.contains("start") && entry["start"].is_string() &&
                            entry.contains("end") && entry["end"].is_string();
        if (!shaped) {
            throw FieldError::Expected(kExpected, entry);
        }
        Path path;
        const std::string& typeName = entry["pathType"].get_ref<const std::string&>();
        bool known = false;
        for (const PathType type : kPathTypes) {
            if (typeName == PathTypeName(type)) {
                path.pathType = type;
                known = true;
            }
        }
        if (!known) {
            throw FieldError::Expected(kExpected, entry);
        }
        path.startPath = entry["start"].get<std::string>();
        path.endPath = entry["end"].get<std::string>();
        // The list is built apart and handed back whole, so an error in a later entry leaves the
        // component's earlier paths untouched.
        paths.push_back(std::move(path));
    }
    return paths;
}

// The timer of a kind has passed its threshold: it starts again and one vehicle goes.
void SpawnWhenDue(BridgeTraffic& traffic, float& timer, float threshold, PathType type) {
    // The timer returns to 0 rather than keeping the excess: with a threshold of 3, a timer at 3.4
    // loses the 0.4. A long frame therefore sends one vehicle, not several. The reset also happens
    // when SpawnVehicle makes no copy.
    if (timer > threshold) {
        timer = 0.0f;
        traffic.SpawnVehicle(type);
    }
}

}  // namespace

void BridgeTraffic::Reflect(FieldVisitor& visitor) {
    visitor.Field("cars", cars);
    visitor.Field("ships", ships);
    visitor.Field("trains", trains);
    visitor.Field("pedestrians", pedestrians);
    visitor.Custom(
        "paths", [this](nlohmann::json& out) { out = PathsToJson(paths); },
        [this](const nlohmann::json& in) { paths = PathsFromJson(in); });
    visitor.Field("testTraffic", testTraffic);
    visitor.Field("timeSpawnCarOffset", timeSpawnCarOffset);
    visitor.Field("timeSpawnShipOffset", timeSpawnShipOffset);
    visitor.Field("timeSpawnTrainOffset", timeSpawnTrainOffset);
    visitor.Field("timeSpawnPedestrianOffset", timeSpawnPedestrianOffset);
}

void BridgeTraffic::Awake() {
    if (const Scene* scene = gameObject()->scene()) {
        ResolvePaths(*scene);
    }
}

void BridgeTraffic::Start() {
    spawnerCarTimer = 0.0f;
    spawnerShipTimer = 0.0f;
    spawnerTrainTimer = 0.0f;
    spawnerPedestrianTimer = 0.0f;
}

void BridgeTraffic::Update() {
    const float frame = Time::deltaTime;
    // All the timers run even while land traffic is held back. A car timer that has reached 60
    // against an offset of 2 is already due, so the first car leaves in the very frame the bridge
    // is finished.
    spawnerCarTimer += frame;
    spawnerShipTimer += frame;
    spawnerTrainTimer += frame;
    spawnerPedestrianTimer += frame;

    const bool landTraffic = testTraffic || IsBridgeFinished();
    if (landTraffic) {
        // The random part is drawn anew each frame, not once per vehicle. With an offset of 2, a
        // car may go as soon as its timer passes 2 and goes at the latest just after 2.5; the
        // repeated draws favour the early end.
        SpawnWhenDue(*this, spawnerCarTimer, timeSpawnCarOffset + Random::Range(0.0f, 0.5f), PathType::Car);
    }
    SpawnWhenDue(*this, spawnerShipTimer, timeSpawnShipOffset, PathType::Ship);
    if (landTraffic) {
        SpawnWhenDue(*this, spawnerTrainTimer, timeSpawnTrainOffset, PathType::Train);
        // The range reaches below zero, so pedestrians may come early: an offset of 5 gives
        // thresholds between 4.8 and 6. The draw is made every frame with land traffic, due or
        // not, so moving it shifts the later results of a seeded run.
        SpawnWhenDue(*this, spawnerPedestrianTimer, timeSpawnPedestrianOffset + Random::Range(-0.2f, 1.0f),
                     PathType::Pedestrian);
    }
}

bool BridgeTraffic::IsBridgeFinished() {
    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    // Without a segment manager the bridge counts as unfinished, which leaves only ships unless
    // testTraffic is set.
    return segments && segments->areaDoneFlagRed && segments->areaDoneFlagBlue && segments->areaDoneFlagYellow;
}

const std::vector<GameObject*>& BridgeTraffic::TemplatesOf(PathType pathType) const {
    switch (pathType) {
        case PathType::Car: return cars;
        case PathType::Ship: return ships;
        case PathType::Train: return trains;
        case PathType::Pedestrian: return pedestrians;
    }
    // Reached only by a value outside the enumerators, for which the car list stands in.
    return cars;
}

// The pointers lead into the paths vector itself and become invalid once it is reassigned or
// resized, so use them at once and do not store them.
std::vector<const Path*> BridgeTraffic::FindPathsOfType(PathType pathType) const {
    std::vector<const Path*> found;
    for (const Path& path : paths) {
        if (path.pathType == pathType) {
            found.push_back(&path);
        }
    }
    return found;
}

GameObject* BridgeTraffic::SpawnVehicle(PathType pathType) {
    const std::vector<GameObject*>& templates = TemplatesOf(pathType);
    const std::vector<const Path*> candidates = FindPathsOfType(pathType);
    // Tested before the draws, since a random index needs at least one element. A kind without
    // paths or templates therefore uses up no random numbers.
    if (candidates.empty() || templates.empty()) {
        return nullptr;
    }
    // Range is called with the element count as its upper bound, so the code relies on that bound
    // being excluded. The path is drawn before the template; swapping the two would change what a
    // seed replays.
    const Path& path = *candidates[static_cast<size_t>(Random::Range(0, static_cast<int>(candidates.size())))];
    GameObject* source = templates[static_cast<size_t>(Random::Range(0, static_cast<int>(templates.size())))];
    // Vehicles are scenery: with nothing drawn no copy is made, but the draws above are, so a
    // seed replays the same game whether it is drawn or not.
    if (!source || !path.start || !path.end || !Engine::Presents()) {
        return nullptr;
    }
    GameObject* copy = Instantiate(*source, path.start->Position(), path.start->Rotation());
    // The copy already stands at the start marker, turned as the marker is; Init gives the vehicle
    // both ends as positions, not as the marker objects.
    if (BridgeVehicle* vehicle = copy->GetComponent<BridgeVehicle>()) {
        vehicle->Init(path.start->Position(), path.end->Position());
    }
    return copy;
}

void BridgeTraffic::ResolvePaths(const Scene& scene) {
    for (Path& path : paths) {
        // Markers already found are left alone, which makes repeated calls harmless. A name that
        // matches nothing leaves the marker null, and SpawnVehicle then makes no copy for that
        // path.
        if (!path.start && !path.startPath.empty()) {
            path.start = scene.FindPath(path.startPath);
        }
        if (!path.end && !path.endPath.empty()) {
            path.end = scene.FindPath(path.endPath);
        }
    }
}

void BridgeTraffic::ValidateScene(const Scene& scene) {
    for (BridgeTraffic* traffic : scene.FindObjectsOfType<BridgeTraffic>()) {
        // Resolving here means the check does not depend on Awake having run.
        traffic->ResolvePaths(scene);
        const std::string where = fmt::format("object \"{}\" component \"BridgeTraffic\" field \"paths\"",
                                              traffic->gameObject()->Path());
        for (size_t i = 0; i < traffic->paths.size(); ++i) {
            const Path& path = traffic->paths[i];
            if (!path.start || !path.end) {
                // When both ends are absent, the start is the one reported. The first problem
                // found throws, so later ones show up only after it is mended.
                const std::string& missing = path.start ? path.endPath : path.startPath;
                throw SceneError(fmt::format("{}: path {} names no object \"{}\"", where, i, missing));
            }
        }
        for (const PathType type : kPathTypes) {
            // Templates are demanded only for kinds that have paths; a bridge without trains may
            // leave that list empty.
            if (traffic->FindPathsOfType(type).empty()) {
                continue;
            }
            const std::vector<GameObject*>& templates = traffic->TemplatesOf(type);
            if (templates.empty()) {
                throw SceneError(fmt::format("{}: there are {} paths but no {} templates", where, PathTypeName(type),
                                             PathTypeName(type)));
            }
            for (const GameObject* source : templates) {
                // Every template of a kind in use is checked, since SpawnVehicle may draw any of
                // them. One without a BridgeVehicle would be copied but never given its route.
                if (!source || !source->GetComponent<BridgeVehicle>()) {
                    throw SceneError(fmt::format("{}: a {} template without a BridgeVehicle ({})", where,
                                                 PathTypeName(type), source ? ReferencePath(*source) : "null"));
                }
            }
        }
    }
}

}  // namespace bw
