/*
 * Turns the base fixture's JSON scene into a small bridge whose timing and hits a test can
 * predict. SetUp registers the component types and rewrites the scene template; a test then stores
 * worker levels and flags in the save data and calls LoadBridge, which builds the live scene from
 * both. After that the helpers work on the live managers: FinishRows writes progress straight into
 * the segments, Team picks workers by colour, and RunUntil advances game time until a condition
 * holds. Extra edits to the template therefore belong between SetUp and LoadBridge.
 */
#pragma once
// A small bridge for the worker tests, on top of the game-state fixture: 3 lanes x 12 rows,
// girders at height 0 and concrete at 0.5, row z at world x = -z and lane x at world z = x
// (rows follow each other toward lower x). The three worker templates (RED with its three
// welding effects), the six two-point paths just off the bridge start, and both machines far
// apart. Power equals the segment strength and criticals are off, so a girder takes one hit and
// a concrete segment two.
//
//     class Spawning : public WorkersSceneTest {};
//     TEST_F(Spawning, ...) {
//         SetWorkerLevels(1, 0, 0);
//         LoadBridge(1);
//         Frame();
//     }

#include <string>
#include <vector>

#include "construction/bridge_machines_manager.h"
#include "construction/bridge_workers_controller.h"
#include "construction/bridge_workers_paths.h"
#include "engine/core/component_registry.h"
#include "engine/render/animator.h"
#include "engine/render/particle_effect.h"
#include "tests/scene/game_fixture.h"

namespace bw::testing {

using Keys = BridgeSaveLoadManager;

class WorkersSceneTest : public GameSceneTest {
protected:
    // Both sizes place the segments and also fill bridgeWidth and bridgeLength of the segment
    // manager, so the objects and the manager's grid agree. Valid indices are x 0 to 2 and z 0 to
    // 11.
    static constexpr int kWidth = 3;
    static constexpr int kLength = 12;

    // The base SetUp has to come first because BuildScene edits entries already present in
    // sceneTemplate. The three types are registered under the same strings the template uses in
    // its "type" fields, before any test can load the scene.
    void SetUp() override {
        GameSceneTest::SetUp();
        ComponentRegistry::Register<BridgeWorkersController>("BridgeWorkersController");
        ComponentRegistry::Register<BridgeWorkersPaths>("BridgeWorkersPaths");
        ComponentRegistry::Register<BridgeMachinesManager>("BridgeMachinesManager");
        BuildScene();
    }

    // The saved worker-count levels of a bridge, read by the game manager at load.
    void SetWorkerLevels(int red, int blue, int yellow, const std::string& bridge = "Park Bridge") {
        // Each level is stored under a key that includes the bridge name, so it affects that
        // bridge alone. The default name is the one LoadBridge(1) loads. Call this before loading;
        // a later call comes too late for the teams that spawn at start.
        Keys::SaveInt(Keys::BridgeKey(Keys::WORKER_LEVEL_WORKERNUMBER_RED, bridge), red);
        Keys::SaveInt(Keys::BridgeKey(Keys::WORKER_LEVEL_WORKERNUMBER_BLUE, bridge), blue);
        Keys::SaveInt(Keys::BridgeKey(Keys::WORKER_LEVEL_WORKERNUMBER_YELLOW, bridge), yellow);
    }

    // A bridge played before: the workers spawned at start are placed at work at once.
    void MarkPlayedBefore(const std::string& bridge = "Park Bridge") {
        // The flag has the opposite sense to the helper's name: false means the bridge is no
        // longer being played for the first time.
        Keys::SaveBool(Keys::BridgeKey(Keys::FIRST_TIME_THIS_LEVEL, bridge), false);
    }

    // Stored without a bridge name, so it holds for whichever bridge is loaded next. The
    // lunch-break tests need it, because no break comes while the tutorial runs.
    void MarkTutorialDone() { Keys::SaveBool(Keys::TUTORIAL_DONE, true); }

    // Dereferences the live instance, so this and the helpers built on it need a loaded scene.
    BridgeSegmentManager& segments() { return *BridgeSegmentManager::instance; }
    // The colour selects the layer: RED returns the girder of a cell and BLUE the concrete above
    // it. The pointer is dereferenced unchecked, so x and z must lie inside the 3 x 12 grid.
    SegmentData& Girder(int x, int z) { return *segments().GetSegmentDataByIndex(x, z, WorkerColor::RED); }
    SegmentData& Concrete(int x, int z) { return *segments().GetSegmentDataByIndex(x, z, WorkerColor::BLUE); }

    // Marks a girder (and optionally the concrete on it) done without paying.
    void FinishRows(int rows, bool concreteToo) {
        // A fatal assertion leaves only this helper, not the calling test, and needs a void return
        // type. Zero rows is allowed and marks nothing.
        ASSERT_LE(rows, kLength);
        for (int z = 0; z < rows; ++z) {
            for (int x = 0; x < kWidth; ++x) {
                // Flag and size are set together, since a done segment has size 1. FinishRows(2,
                // false) touches six girders, (0,0) to (2,1), and leaves their concrete alone.
                Girder(x, z).segmentDone = true;
                Girder(x, z).segmentSize = 1.0f;
                if (concreteToo) {
                    Concrete(x, z).segmentDone = true;
                    Concrete(x, z).segmentSize = 1.0f;
                }
            }
        }
        // The fields were written behind the manager's back, so it is told about the change before
        // the last rows are asked for. The results of the two calls below are dropped; they are
        // made for their effect on the manager. No worker is woken here.
        segments().MarkSegmentsChanged();
        segments().GetLastRowGirder();
        segments().GetLastRowConcrete();
    }

    // Returns a snapshot in the order of the manager's list. Workers that arrive later are missing
    // from it, so tests call it again rather than keep it. The pointers are not owned.
    std::vector<BridgeWorkersController*> Team(WorkerColor color) {
        std::vector<BridgeWorkersController*> team;
        for (BridgeWorkersController* worker : workers().workers) {
            if (worker->workerColor == color) {
                team.push_back(worker);
            }
        }
        return team;
    }

    // Runs frames until the condition holds or the game seconds run out; true when it held.
    template <class Condition>
    bool RunUntil(Condition condition, float seconds) {
        // The limit is counted in game time from the moment of the call, so it depends on the
        // frame steps and not on how fast the test machine is.
        const float end = Time::time + seconds;
        while (Time::time < end) {
            // Testing before the frame means a condition that already holds returns true without
            // advancing the game at all.
            if (condition()) {
                return true;
            }
            Frame();
        }
        // The last frame may have crossed the limit and met the condition at once, so it is tested
        // one more time instead of returning false.
        return condition();
    }

private:
    void BuildScene() {
        using nlohmann::json;
        // Small builders for named JSON objects. A path is a parent with the children P0 and P1,
        // in walking order.
        auto point = [](const char* name, json position) { return json{{"name", name}, {"position", position}}; };
        auto path = [&](const char* name, json a, json b) {
            return json{{"name", name}, {"children", json::array({point("P0", a), point("P1", b)})}};
        };

        json girders = json::array();
        json concrete = json::array();
        for (int x = 0; x < kWidth; ++x) {
            for (int z = 0; z < kLength; ++z) {
                // Row and lane swap places between name and position: lane 2, row 5 is named
                // B_GirderSegment2.5 and stands at (-5, 0, 2).
                girders.push_back({{"name", "B_GirderSegment" + std::to_string(x) + "." + std::to_string(z)},
                                   {"position", {-z, 0.0, x}}});
                // The last lane uses the edge name, which carries the row only: lane 2, row 7 is
                // B_ConcreteEdge.7, while lane 1, row 7 is B_ConcreteSegment1.7.
                const std::string concreteName = x == kWidth - 1
                                                     ? "B_ConcreteEdge." + std::to_string(z)
                                                     : "B_ConcreteSegment" + std::to_string(x) + "." + std::to_string(z);
                concrete.push_back({{"name", concreteName}, {"position", {-z, 0.5, x}}});
            }
        }

        json& objects = sceneTemplate["objects"];
        // The loop changes objects in place and must be over before the push_back calls below,
        // since growing the array can move the elements being iterated.
        for (json& object : objects) {
            if (object["name"] == "SegmentManager") {
                // The components are replaced as a whole, so nothing from the base template's list
                // remains. json::array forces a list, because a brace list of pairs that start
                // with a string would become an object.
                object["components"] = json::array({{{"type", "BridgeSegmentManager"},
                                                     {"bridgeLength", kLength},
                                                     {"bridgeWidth", kWidth},
                                                     {"segmentNamePrefix", "B_"},
                                                     {"segmentParentTypes",
                                                      {{{"segmentName", "Girder"}, {"segmentsParent", "SegmentManager/Girders"}},
                                                       {{"segmentName", "Concrete"}, {"segmentsParent", "SegmentManager/Concrete"}}}},
                                                     {"segmentTypes", {{{"segmentTypeName", "Girder"}}, {{"segmentTypeName", "Concrete"}}}},
                                                     {"asphaltSegment", "SegmentManager/Asphalt"},
                                                     {"workerAreaParent", "SegmentManager/WorkerArea"}}});
                // The names under this object have to match the "SegmentManager/..." paths given
                // to the component above.
                object["children"] = json::array({{{"name", "Girders"}, {"children", girders}},
                                                  {{"name", "Concrete"}, {"children", concrete}},
                                                  {{"name", "Asphalt"}, {"position", {0.5, 1.0, 1.0}}},
                                                  {{"name", "WorkerArea"}}});
            }
            if (object["name"] == "WorkersManager") {
                // The "@" names refer to entries of sceneTemplate["templates"], filled at the end
                // of this method, and are listed in the order red, blue, yellow.
                object["components"] = json::array({{{"type", "BridgeWorkersManager"},
                                                     {"workersTemplates", {"@WorkerRed", "@WorkerBlue", "@WorkerYellow"}}}});
            }
            if (object["name"] == "DataManager") {
                // Here single fields are overwritten and the rest of the component is kept. The
                // data must be the first component in the list. Power is 10 at level 0 and in all
                // six upgrade entries, so a different upgrade level would not change the number of
                // hits.
                json& data = object["components"][0];
                data["segmentStrengthValuePerBridge"] = {10, 10};
                data["workerUpgradePowerValueLv0"] = 10;
                data["workerUpgradePowerValue"] = {10, 10, 10, 10, 10, 10};
                data["workerUpgradeCriticalValue"] = {0, 0, 0, 0, 0, 0};
            }
        }
        // Each colour keeps to its own lane, z = 0, 1 or 2. A BLUE worker starts at (4, 0, 1),
        // goes to (3, 0, 1), and its surface path runs at height 1 from x = 2 to x = 1, just
        // before row 0 at x = 0.
        objects.push_back({{"name", "Paths"},
                           {"components",
                            {{{"type", "BridgeWorkersPaths"},
                              {"spawnParentRed", "Paths/SpawnRed"},
                              {"spawnParentBlue", "Paths/SpawnBlue"},
                              {"spawnParentYellow", "Paths/SpawnYellow"},
                              {"surfacePathParentRed", "Paths/SurfaceRed"},
                              {"surfacePathParentBlue", "Paths/SurfaceBlue"},
                              {"surfacePathParentYellow", "Paths/SurfaceYellow"}}}},
                           {"children", json::array({path("SpawnRed", {4, 0, 0}, {3, 0, 0}),
                                                     path("SpawnBlue", {4, 0, 1}, {3, 0, 1}),
                                                     path("SpawnYellow", {4, 0, 2}, {3, 0, 2}),
                                                     path("SurfaceRed", {2, 1, 0}, {1, 1, 0}),
                                                     path("SurfaceBlue", {2, 1, 1}, {1, 1, 1}),
                                                     path("SurfaceYellow", {2, 1, 2}, {1, 1, 2})})}});
        // The machines and particlesRoot lists run in parallel, asphalt first and concrete second,
        // so a change to one order needs the same change in the other. Everything stands at z =
        // -4, outside the lanes 0 to 2.
        objects.push_back({{"name", "Machines"},
                           {"components",
                            {{{"type", "BridgeMachinesManager"},
                              {"machines", {"Machines/AsphaltMachine", "Machines/ConcreteMachine"}},
                              {"particlesRoot", {"Machines/AsphaltMachine/Effects", "Machines/ConcreteMachine/Effects"}},
                              {"machineAsphaltEndPos", "Machines/AsphaltEnd"},
                              {"machineConcreteEndPos", "Machines/ConcreteEnd"}}}},
                           {"children",
                            json::array({{{"name", "AsphaltMachine"},
                                          {"position", {8, 0, -4}},
                                          {"children", json::array({{{"name", "Effects"},
                                                                     {"children", json::array({{{"name", "Smoke"},
                                                                                                {"components", {{{"type", "ParticleEffect"}}}}}})}}})}},
                                         {{"name", "ConcreteMachine"},
                                          {"position", {-20, 0, -4}},
                                          {"children", json::array({{{"name", "Effects"},
                                                                     {"children", json::array({{{"name", "Dust"},
                                                                                                {"components", {{{"type", "ParticleEffect"}}}}}})}}})}},
                                         {{"name", "AsphaltEnd"}, {"position", {-30, 0, -4}}},
                                         {{"name", "ConcreteEnd"}, {"position", {-32, 0, -4}}}})}});

        // With playOnAwake off, an effect stays silent until something plays it, so a test can
        // tell that welding started it.
        auto effect = [](const char* name) {
            return json{{"name", name},
                        {"components", {{{"type", "ParticleEffect"}, {"playOnAwake", false}, {"startSpeed", {1.0, 2.0}}}}}};
        };
        // The controller has to stay the first component: the red template below adds its field
        // through components[0].
        auto worker = [](const char* color) {
            return json{{"components",
                         {{{"type", "BridgeWorkersController"}, {"workerColor", color}}, {{"type", "Animator"}}}}};
        };
        json red = worker("RED");
        // The path is relative to the worker itself, so each spawned copy finds its own Sparks
        // child and not that of another worker.
        red["components"][0]["weldSparksParticleHolder"] = "./Sparks";
        red["children"] = json::array({{{"name", "Sparks"},
                                        {"children", json::array({effect("Glow"), effect("Sparks"), effect("Smoke")})}}});
        sceneTemplate["templates"]["WorkerRed"] = red;
        sceneTemplate["templates"]["WorkerBlue"] = worker("BLUE");
        sceneTemplate["templates"]["WorkerYellow"] = worker("YELLOW");
    }
};

}  // namespace bw::testing
