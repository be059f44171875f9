#pragma once
// BridgeSegmentManager: the bridge's construction state. It discovers the girder and concrete
// grids from the names of the scene's segment objects, restores their saved progress, keeps the
// per-row completion records, the teams' area flags, the completion percentage and the
// construction milestones; it chooses the next segment a worker builds, turns build hits into
// progress and merges the finished segments of a lane into one stretched object.
//
// Segment object names (prefix = segmentNamePrefix):
//   girders   prefix + "GirderSegment" + lane + "." + row
//   concrete  prefix + "ConcreteSegment" + a + "." + row   lane a on "Park Bridge", a + 1 elsewhere
//             prefix + "ConcreteEdge." + row               the last lane
//             prefix + "ConcreteEdgeAlt." + row            lane 0
// A scene whose names break this grammar, point outside the grid or leave a grid cell empty
// does not start: ValidateScene, run by the scene loader, throws SceneError naming the object
// and the rule it broke.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "construction/segment_data.h"
#include "construction/worker_types.h"
#include "engine/core/component.h"

namespace bw {

class GameObject;
class Scene;

class BridgeSegmentManager : public Component {
public:
    // ---- set by the scene ----
    std::vector<Segments> segmentParentTypes;  // layers to discover
    std::vector<SegmentType> segmentTypes;     // 0 girders, 1 concrete (names set by the scene)
    GameObject* asphaltSegment = nullptr;      // local scale (asphaltSize, 1, 1)
    std::string segmentNamePrefix;
    GameObject* separationSegmentParent = nullptr;  // optional; its children are hidden at start
    GameObject* workerAreaParent = nullptr;         // hidden when the bridge is done
    GameObject* separationObj = nullptr;            // optional; hidden at start
    int bridgeLength = 80;  // rows (L)
    int bridgeWidth = 9;    // lanes (W)

    // ---- kept ----
    bool isBridgeDone = false;
    int lastRowIndexGirder = 0;
    int lastRowIndexConcrete = 0;
    int lastRowIndexAsphalt = 0;  // floor(asphaltSize) modulo L
    float asphaltSize = 0.0f;     // asphalt length in rows, 0..L
    bool areaDoneFlagRed = false;
    bool areaDoneFlagBlue = false;
    bool areaDoneFlagYellow = false;
    // Per row: that layer's row is complete; the complete rows always form a prefix.
    std::vector<bool> asphaltLayerDone;
    std::vector<bool> girderLayerDone;
    std::vector<bool> concreteLayerDone;
    std::vector<GameObject*> separationSegments;
    float currentPercentage = 0.0f;
    float savedPercentage = -1.0f;  // the last percentage written to the store
    // Counts changes of any segment's done state; each per-frame reader remembers the count it
    // last worked from and redoes its sums only when it moved.
    uint64_t segmentChanges = 1;
    uint64_t percentageChangesSeen = 0;
    float percentageAsphaltSize = -1.0f;
    uint64_t flagsChangesSeen = 0;
    uint64_t countsChangesSeen = 0;  // the cells and done segments GetPercentageDone counted
    int countedCells = 0;
    int countedDone = 0;
    bool girderLayerComplete = false;
    bool concreteLayerComplete = false;
    // The team sliders' values by WorkerColor: the fraction of leading complete rows of the
    // team's layer, set by CalcFlags while the team's area is unfinished.
    std::array<float, 3> completionSliderValues{0.0f, 0.0f, 0.0f};
    float percentageTrackingTarget = 25.0f;  // next milestone: 25, 50, 75, 100; 1000 when none
    // Where a layer's lanes and rows lie, measured from its objects when the grid is discovered
    // (before any merge moves a lane's first segment): segment [0, 0]'s world position and the
    // world steps from one lane to the next (along z) and from one row to the next (along x).
    struct GridAxes {
        glm::vec3 origin{0.0f};
        float laneStepZ = 1.0f;
        float rowStepX = -1.0f;
    };
    GridAxes girderAxes;
    GridAxes concreteAxes;

    // The segment manager of the running bridge scene, or null.
    static inline BridgeSegmentManager* instance = nullptr;

    // ---- layout, rows, flags, percentage (bridge_segment_manager.cpp) ----

    // The segment at the index of the team's layer: RED girders, BLUE concrete; null for YELLOW
    // and outside the grid.
    SegmentData* GetSegmentData(SegmentIndex index, WorkerColor color);
    SegmentData* GetSegmentDataByIndex(int x, int z, WorkerColor color);
    // Refresh the row records and return the last completed row (searched from L - 1 down to 1),
    // or -1; row 0 is never reported and the kept index is then left as it was.
    int GetLastRowGirder();
    int GetLastRowConcrete();
    int GetLastRowAsphalt();
    // Every segment of grid 0 (girders) / grid 1 (concrete) is done; true for an empty grid.
    bool IsGirderDone() const;
    bool IsConcreteDone() const;
    // Sets the area flags, or the canvas's team sliders while an area is unfinished.
    void CalcFlags();
    void HideUpgradesPanel();
    // (done segments + asphaltSize) / (cells + L) * 100; saved under "PROGRESS_PERCENTAGE".
    float GetPercentageDone();
    // Code that marks segments done by hand (tests, tools) says so, so the frame's share is
    // taken again; the manager's own operations do it themselves.
    void MarkSegmentsChanged() { ++segmentChanges; }
    // The completion percentage saved last for any bridge; 0 when none is saved.
    static float GetPercentageDoneForBridge(const std::string& bridgeName);
    // The fraction of leading true rows, k / (length - 1), by binary search.
    static float GetBoolArrayCompletionPercentage(const std::vector<bool>& rows);
    // Layers x W x L.
    int GetTotalCubes() const;
    // The walking height on that layer at a world position: the height + 1 of the segment whose
    // lane (read from z) and row (read from x) the position is closest to, the edge lane or row
    // beyond the grid. The layer's height under the worker, not that of its target segment.
    float GetLayerPosYGirder(const glm::vec3& position) const;
    float GetLayerPosYConcrete(const glm::vec3& position) const;
    // Asks the machines manager to place its machines.
    void PlaceMachines();
    // One log line per grid cell: "SEGMENT: x,z = name".
    void DebugSegments() const;

    // ---- work assignment (bridge_segment_manager_assignment.cpp) ----

    // Replace the worker's target list by one entry, the next segment for it; found or not.
    bool GetNextDigCubeListGirder(const glm::vec3& workerPosition, std::vector<SegmentIndex>& targetList);
    bool GetNextDigCubeListConcrete(const glm::vec3& workerPosition, std::vector<SegmentIndex>& targetList);
    // The closest open unclaimed segment near the building front, with the gap rule applied;
    // result is (0, 0) when nothing was found.
    bool GetNextDigSegmentGirder(const glm::vec3& workerPosition, SegmentIndex& result);
    bool GetNextDigSegmentConcrete(const glm::vec3& workerPosition, SegmentIndex& result);
    bool IsPreviousRowDoneGirder(int row);
    SegmentIndex GetClosestSegmentInSameRowGirder(int row, const glm::vec3& workerPosition);
    bool IsAllPreviousRowDoneConcrete(int row);
    SegmentIndex GetSegmentInPrevRowsConcrete(int row, const glm::vec3& workerPosition);
    // Whether the row (clamped to the grid) is finished in girders and concrete; when it is,
    // a girder of a random lane of that row as the spot.
    std::pair<bool, SegmentData*> CheckIfRowIsDoneForAsphalt(int row);

    // ---- building and merging (bridge_segment_manager_building.cpp) ----

    // One hit of a worker at workerPosition.
    void GirderSegmentBuild(SegmentIndex index, const glm::vec3& workerPosition);
    void ConcreteSegmentBuild(SegmentIndex index, const glm::vec3& workerPosition);
    void AsphaltSegmentBuild(const glm::vec3& workerPosition);
    // The asphalt a hit lays is what one frame of this length lays at 60 frames a second,
    // whatever the frame actually lasts: the hits come once per build cycle, so a length that
    // followed the frame would make the asphalt faster on slower devices and at higher speeds.
    static constexpr float kAsphaltHitSeconds = 1.0f / 60.0f;
    // Strength of the current segment of the layer, from segmentStrengthValuePerBridge.
    float GetSegmentPowerValueGirder() const;
    float GetSegmentPowerValueConcrete() const;
    float GetSegmentPowerValueAsphalt() const;
    // Draw the finished segments of each lane as its stretched first segment. A hit that
    // finished no segment leaves nothing new to draw this way, so the builds skip them then.
    void OptimizeGirders();
    void OptimizeConcrete();
    // Debug: finish the girders and concrete of row lastRowIndexAsphalt (nothing is saved).
    void MakeCurrentRow();

    // ---- discovery ----

    // Every fault of the layers' object names and grid coverage, one message per fault naming
    // the object and the rule it broke; empty when the grids are complete. bridgeName decides
    // the lane of "ConcreteSegment" names.
    std::vector<std::string> FindLayoutFaults(const std::string& bridgeName) const;
    // Scene check run by the loader: throws SceneError listing the faults of every segment
    // manager of the scene.
    static void ValidateScene(const Scene& scene);

    // ---- lifecycle ----
    const char* TypeName() const override { return "BridgeSegmentManager"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // At creation: the grids from the object names, with the saved progress of every segment,
    // so every component finds them from its first frame on whatever the order.
    void DiscoverGrids();
    // On the first frame: asphalt, visibility, flags, machines, percentage, merging, rows.
    void Restore();
    // Finds the segmentsParent of every layer read from a scene path.
    void ResolveParents(const Scene& scene);
    void BuildGrid(const Segments& parent, SegmentType& type, const std::string& bridgeName);
    const std::string& BridgeName() const;  // the suffix of this bridge's save keys
    // The segment of the team's layer, found by layer name; null outside the grid.
    const SegmentData* FindSegment(int x, int z, WorkerColor color) const;
    SegmentType* Girders();
    SegmentType* Concrete();
    const SegmentType* Girders() const;
    const SegmentType* Concrete() const;
    // Row j of the grid is complete.
    bool IsRowDone(const SegmentType& type, int row) const;
    // What a layer's row records held after the last refresh: a frame that changed no segment
    // and no record gets the same answer without the scan. The records' hash notices edits
    // made to them by hand.
    struct RowsSeen {
        bool valid = false;
        const SegmentType* type = nullptr;
        uint64_t segmentChanges = 0;
        size_t rowCount = 0;
        size_t recordsHash = 0;
        int result = -1;
    };
    int RefreshRows(const SegmentType* type, std::vector<bool>& layerDone, int& lastRow, RowsSeen& seen);
    // Whether both grids' row was complete when the asphalt last asked, and what it held then.
    struct RowDoneSeen {
        bool valid = false;
        uint64_t segmentChanges = 0;
        int row = 0;
        const SegmentType* girders = nullptr;
        const SegmentType* concrete = nullptr;
        bool done = false;
    };
    RowDoneSeen asphaltRowDoneSeen;
    // segmentChanges when each layer was last drawn as stretched first segments.
    uint64_t girdersOptimizedAt = 0;
    uint64_t concreteOptimizedAt = 0;
    RowsSeen girderRowsSeen;
    RowsSeen concreteRowsSeen;
    RowsSeen asphaltRowsSeen;
    bool SegmentClaimed(WorkerColor color, int x, int z) const;
    // The lanes and rows of a discovered layer, read from its objects' positions.
    GridAxes MeasureAxes(const SegmentType& type) const;
    // The segment of the layer under a world position (Walking height); null without a grid.
    const SegmentData* SegmentUnder(const glm::vec3& position, WorkerColor color, const GridAxes& axes) const;
    float Strength(int lastRow) const;

    // The game manager's bridgeName in this scene (the scene's name when it has none).
    std::string sceneBridgeName;
};

}  // namespace bw
