#pragma once
// The records of the bridge grid: one segment of the girder or concrete layer, its index in the
// grid, and the scene's description of the layers to discover.

#include <string>
#include <vector>

namespace bw {

class GameObject;

// A lane (coordX, across the bridge) and a row (coordZ, along it). (0, 0) also stands for
// "nothing found" in the work-assignment rules.
struct SegmentIndex {
    int coordX = 0;
    int coordZ = 0;

    bool operator==(const SegmentIndex&) const = default;
};

// One buildable piece of a layer.
struct SegmentData {
    GameObject* segmentGO = nullptr;  // the segment's scene object
    float segmentSize = 0.0f;         // progress: 0 (hidden) .. 1 (done)
    bool segmentDone = false;
    bool isObstacle = false;  // never chosen as a target
};

// A layer whose objects are discovered: the direct children of segmentsParent.
// In scene files: {"segmentName": "Girder", "segmentsParent": "Bridge/Girders"}.
struct Segments {
    std::string segmentName;
    GameObject* segmentsParent = nullptr;
    std::string segmentsParentPath;  // the scene path segmentsParent was read from
};

// A layer's grid, segments[x][z], built at the first frame. In scene files:
// {"segmentTypeName": "Girder"}.
struct SegmentType {
    std::string segmentTypeName;
    std::vector<std::vector<SegmentData>> segments;
};

}  // namespace bw
