#pragma once
// A small bridge for the segment manager's tests: the game fixture's scene with a girder and a
// concrete grid of W lanes x L rows named with the prefix "B_", an asphalt object and a worker
// area. Segment [x, z] stands at world (-z, 0, x): rows follow each other toward lower x.
//
//     class Rows : public SegmentSceneTest {};
//     TEST_F(Rows, ...) {
//         StartBridge(1, 4, 6);   // "Park Bridge", 4 lanes, 6 rows, first frame run
//         segments().GirderSegmentBuild({0, 0}, {});
//     }

#include <string>

#include <nlohmann/json.hpp>

#include "construction/bridge_workers_controller.h"
#include "tests/scene/game_fixture.h"

namespace bw::testing {

// The objects of one layer, named as the bridge's grammar wants them; girders may stand
// girderOffsetX toward +x of their row (the generated scenes put them at its near edge, + 0.5).
inline nlohmann::json SegmentObjectsJson(bool girders, bool parkBridge, int width, int length,
                                         float girderOffsetX = 0.0f) {
    nlohmann::json children = nlohmann::json::array();
    for (int x = 0; x < width; ++x) {
        for (int z = 0; z < length; ++z) {
            std::string name;
            if (girders) {
                name = "B_GirderSegment" + std::to_string(x) + "." + std::to_string(z);
            } else if (x == width - 1) {
                name = "B_ConcreteEdge." + std::to_string(z);
            } else if (parkBridge) {
                name = "B_ConcreteSegment" + std::to_string(x) + "." + std::to_string(z);
            } else if (x == 0) {
                name = "B_ConcreteEdgeAlt." + std::to_string(z);
            } else {
                name = "B_ConcreteSegment" + std::to_string(x - 1) + "." + std::to_string(z);
            }
            const float rowX = -static_cast<float>(z) + (girders ? girderOffsetX : 0.0f);
            children.push_back({{"name", name}, {"position", {rowX, girders ? 0.0f : 0.5f, static_cast<float>(x)}}});
        }
    }
    return children;
}

// The game fixture's scene with a full segment manager and its bridge objects.
inline nlohmann::json SegmentSceneJson(bool parkBridge, int width, int length, float girderOffsetX = 0.0f) {
    nlohmann::json scene = BridgeSceneJson();
    scene["objects"][2] = {
        {"name", "SegmentManager"},
        {"components",
         {{{"type", "BridgeSegmentManager"},
           {"segmentParentTypes",
            {{{"segmentName", "Girder"}, {"segmentsParent", "Bridge/Girders"}},
             {{"segmentName", "Concrete"}, {"segmentsParent", "Bridge/Concrete"}}}},
           {"segmentTypes", {{{"segmentTypeName", "Girder"}}, {{"segmentTypeName", "Concrete"}}}},
           {"asphaltSegment", "Bridge/Asphalt"},
           {"workerAreaParent", "Bridge/WorkerArea"},
           {"segmentNamePrefix", "B_"},
           {"bridgeLength", length},
           {"bridgeWidth", width}}}}};
    scene["objects"].push_back(
        {{"name", "Bridge"},
         {"children",
          {{{"name", "Girders"}, {"children", SegmentObjectsJson(true, parkBridge, width, length, girderOffsetX)}},
           {{"name", "Concrete"}, {"children", SegmentObjectsJson(false, parkBridge, width, length)}},
           {{"name", "Asphalt"}},
           {{"name", "WorkerArea"}}}}});
    return scene;
}

class SegmentSceneTest : public GameSceneTest {
protected:
    // Loads bridge index (1 "Park Bridge", 2 "M_Bridge") with a width x length grid, without
    // criticals and with power 10 = strength 10, and runs its first frame.
    void StartBridge(int index, int width, int length, float girderOffsetX = 0.0f) {
        LoadOnly(index, width, length, girderOffsetX);
        Frame();
    }

    // Loads the bridge; its first frame is still to come.
    void LoadOnly(int index, int width, int length, float girderOffsetX = 0.0f) {
        sceneTemplate = SegmentSceneJson(index == 1, width, length, girderOffsetX);
        LoadBridge(index);
        ASSERT_NE(BridgeSegmentManager::instance, nullptr) << "the bridge scene did not load";
        data().workerUpgradePowerValueLv0 = 10;
        data().workerUpgradePowerValue.assign(6, 10);
        data().workerUpgradeCriticalValue.assign(6, 0.0f);
        data().segmentStrengthValuePerBridge = {10, 10};
    }

    BridgeSegmentManager& segments() { return *BridgeSegmentManager::instance; }
    SegmentData& Girder(int x, int z) { return *segments().GetSegmentDataByIndex(x, z, WorkerColor::RED); }
    SegmentData& Concrete(int x, int z) { return *segments().GetSegmentDataByIndex(x, z, WorkerColor::BLUE); }

    // Marks segments done by hand, as finished hits leave them.
    void FinishGirders(int firstRow, int endRow) {
        for (int x = 0; x < segments().bridgeWidth; ++x) {
            for (int z = firstRow; z < endRow; ++z) {
                Girder(x, z).segmentDone = true;
                Girder(x, z).segmentSize = 1.0f;
            }
        }
        segments().MarkSegmentsChanged();
    }
    void FinishConcrete(int firstRow, int endRow) {
        for (int x = 0; x < segments().bridgeWidth; ++x) {
            for (int z = firstRow; z < endRow; ++z) {
                Concrete(x, z).segmentDone = true;
                Concrete(x, z).segmentSize = 1.0f;
            }
        }
        segments().MarkSegmentsChanged();
    }

    // A worker of the team that claims [x, z] (walking to it), kept still: its controller is
    // disabled so only its claim counts.
    BridgeWorkersController* AddClaim(WorkerColor color, int x, int z,
                                      WorkerState state = WorkerState::WalkToBuildSegment) {
        GameObject* object = GameObject::Create("Claimer");
        auto* worker = object->AddComponent<BridgeWorkersController>();
        worker->SetEnabled(false);
        worker->workerColor = color;
        worker->workerState = state;
        (color == WorkerColor::RED ? worker->targetSegmentIndicesListGirder : worker->targetSegmentIndicesListConcrete) =
            {SegmentIndex{x, z}};
        workers().workers.push_back(worker);
        return worker;
    }
};

}  // namespace bw::testing
