// The segment manager's work assignment: the next girder or concrete segment a worker builds,
// the gap rules that fill the rows behind the building front, and the asphalt readiness of a
// row.

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "construction/bridge_segment_manager.h"
#include "construction/bridge_workers_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "game/bridge_game_manager.h"
#include "world/bridge_tutorial_manager.h"

namespace bw {

namespace {

// No selection has chosen anything while best is still this.
constexpr float kNoDistance = 1000.0f;

bool IsOpen(const SegmentData& segment) { return !segment.segmentDone && !segment.isObstacle; }

float DistanceTo(const glm::vec3& position, const SegmentData& segment) {
    return glm::distance(position, segment.segmentGO->Position());
}

}  // namespace

bool BridgeSegmentManager::SegmentClaimed(WorkerColor color, int x, int z) const {
    const BridgeWorkersManager* workers = BridgeWorkersManager::instance;
    if (!workers) {
        return false;
    }
    return color == WorkerColor::RED ? workers->AnyDiggerOnCubeGirder(x, z) : workers->AnyDiggerOnCubeConcrete(x, z);
}

// ---------------------------------------------------------------------------------------------
// Girders

bool BridgeSegmentManager::GetNextDigSegmentGirder(const glm::vec3& workerPosition, SegmentIndex& result) {
    result = SegmentIndex{};
    const SegmentType* girders = Girders();
    if (!girders) {
        return false;
    }
    float best = kNoDistance;
    const int firstRow = std::max(0, lastRowIndexGirder - 1);
    for (int x = 0; x < bridgeWidth; ++x) {
        float previous = 10000.0f;
        for (int z = firstRow; z < bridgeLength; ++z) {
            const SegmentData& segment = girders->segments[x][z];
            if (!segment.segmentGO) {
                continue;
            }
            const float distance = DistanceTo(workerPosition, segment);
            const bool open = IsOpen(segment);
            if (open && distance < best && !SegmentClaimed(WorkerColor::RED, x, z)) {
                result = SegmentIndex{x, z};
                best = distance;
            }
            if (open && previous < distance) {
                break;
            }
            previous = distance;
        }
    }

    // Gap rule: a worker standing behind the chosen girder's row (toward higher x, the start)
    // while the row before it is unfinished fills that row first, so rows fill in order. The
    // test counts whole units of x and expects girders on whole numbers; ours stand at the near
    // edge of their row (-z + 0.5), where a worker at its girder of the row before floors to the
    // very unit the chosen girder ceils to. Both are therefore read in the girder grid's own
    // units, which for a grid on whole numbers are the world's.
    if (const SegmentData& chosen = girders->segments[result.coordX][result.coordZ]; chosen.segmentGO) {
        const float gridOffset = girderAxes.origin.x - std::floor(girderAxes.origin.x);
        const float workerX = workerPosition.x - gridOffset;
        const float chosenX = chosen.segmentGO->Position().x - gridOffset;
        if (std::floor(workerX) > std::ceil(chosenX) && !IsPreviousRowDoneGirder(result.coordZ)) {
            result = GetClosestSegmentInSameRowGirder(result.coordZ, workerPosition);
        }
    }
    return best != kNoDistance;
}

bool BridgeSegmentManager::IsPreviousRowDoneGirder(int row) {
    if (row <= 1) {
        return true;
    }
    const SegmentType* girders = Girders();
    return !girders || IsRowDone(*girders, row - 1);
}

SegmentIndex BridgeSegmentManager::GetClosestSegmentInSameRowGirder(int row, const glm::vec3& workerPosition) {
    SegmentIndex result;
    const SegmentType* girders = Girders();
    const int previousRow = row - 1;
    if (!girders || previousRow < 0 || previousRow >= bridgeLength) {
        return result;
    }
    float best = kNoDistance;
    for (int x = 0; x < bridgeWidth; ++x) {
        const SegmentData& segment = girders->segments[x][previousRow];
        if (!segment.segmentGO) {
            continue;
        }
        const float distance = DistanceTo(workerPosition, segment);
        if (distance < best && IsOpen(segment) && !SegmentClaimed(WorkerColor::RED, x, previousRow)) {
            result = SegmentIndex{x, previousRow};
            best = distance;
        }
    }
    if (result == SegmentIndex{}) {
        result = SegmentIndex{Random::Range(0, bridgeWidth), previousRow};
    }
    return result;
}

bool BridgeSegmentManager::GetNextDigCubeListGirder(const glm::vec3& workerPosition,
                                                    std::vector<SegmentIndex>& targetList) {
    SegmentIndex index;
    const bool found = GetNextDigSegmentGirder(workerPosition, index);
    targetList = {index};
    return found;
}

// ---------------------------------------------------------------------------------------------
// Concrete

bool BridgeSegmentManager::GetNextDigSegmentConcrete(const glm::vec3& workerPosition, SegmentIndex& result) {
    result = SegmentIndex{};
    const SegmentType* girders = Girders();
    const SegmentType* concrete = Concrete();
    if (!girders || !concrete) {
        return false;
    }
    float best = kNoDistance;
    const int firstRow = std::max(0, lastRowIndexConcrete - 1);
    for (int x = 0; x < bridgeWidth; ++x) {
        float previous = 10000.0f;
        for (int z = firstRow; z < bridgeLength; ++z) {
            const SegmentData& segment = concrete->segments[x][z];
            if (!segment.segmentGO) {
                continue;
            }
            const float distance = DistanceTo(workerPosition, segment);
            const bool open = IsOpen(segment);
            if (open && girders->segments[x][z].segmentDone && distance < best &&
                !SegmentClaimed(WorkerColor::BLUE, x, z)) {
                result = SegmentIndex{x, z};
                best = distance;
            }
            if (open && previous < distance) {
                break;
            }
            previous = distance;
        }
    }

    // Gap rule: the rows behind the chosen one are finished first. (0, 0) is also the answer
    // when nothing behind qualifies; the scan's choice then stays when concrete [0, 0] is done
    // or may not be poured yet.
    if (!IsAllPreviousRowDoneConcrete(result.coordZ)) {
        const SegmentIndex behind = GetSegmentInPrevRowsConcrete(result.coordZ, workerPosition);
        const bool cornerClosed = concrete->segments[0][0].segmentDone || !girders->segments[0][0].segmentDone;
        if (!(behind == SegmentIndex{} && cornerClosed)) {
            result = behind;
        }
    }
    return best != kNoDistance;
}

bool BridgeSegmentManager::IsAllPreviousRowDoneConcrete(int row) {
    if (row <= 1) {
        return true;
    }
    const SegmentType* concrete = Concrete();
    if (!concrete) {
        return true;
    }
    for (int z = 0; z < row && z < bridgeLength; ++z) {
        if (!IsRowDone(*concrete, z)) {
            return false;
        }
    }
    return true;
}

SegmentIndex BridgeSegmentManager::GetSegmentInPrevRowsConcrete(int row, const glm::vec3& workerPosition) {
    SegmentIndex result;
    const SegmentType* girders = Girders();
    const SegmentType* concrete = Concrete();
    if (!girders || !concrete) {
        return result;
    }
    float best = kNoDistance;
    const int rows = std::min(row, bridgeLength);
    for (int x = 0; x < bridgeWidth; ++x) {
        for (int z = 0; z < rows; ++z) {
            const SegmentData& segment = concrete->segments[x][z];
            // Concrete is poured only on a finished girder, behind the front as at it.
            if (segment.segmentDone || !segment.segmentGO || !girders->segments[x][z].segmentDone) {
                continue;
            }
            const float distance = DistanceTo(workerPosition, segment);
            if (distance < best && !segment.isObstacle && !SegmentClaimed(WorkerColor::BLUE, x, z)) {
                result = SegmentIndex{x, z};
                best = distance;
            }
        }
    }
    return result;
}

bool BridgeSegmentManager::GetNextDigCubeListConcrete(const glm::vec3& workerPosition,
                                                      std::vector<SegmentIndex>& targetList) {
    SegmentIndex index;
    const bool found = GetNextDigSegmentConcrete(workerPosition, index);
    targetList = {index};
    return found;
}

// ---------------------------------------------------------------------------------------------
// Asphalt

std::pair<bool, SegmentData*> BridgeSegmentManager::CheckIfRowIsDoneForAsphalt(int row) {
    SegmentType* girders = Girders();
    const SegmentType* concrete = Concrete();
    if (!girders || !concrete || bridgeLength <= 0) {
        return {false, nullptr};
    }
    const int r = std::clamp(row, 0, bridgeLength - 1);
    // The asphalt machine asks every frame; the answer holds while no segment changes.
    RowDoneSeen& seen = asphaltRowDoneSeen;
    if (!seen.valid || seen.segmentChanges != segmentChanges || seen.row != r || seen.girders != girders ||
        seen.concrete != concrete) {
        seen = RowDoneSeen{true, segmentChanges, r, girders, concrete, IsRowDone(*girders, r) && IsRowDone(*concrete, r)};
    }
    if (!seen.done) {
        return {false, nullptr};
    }

    BridgeTutorialManager* tutorial = BridgeTutorialManager::instance;
    const std::string& bridgeName = BridgeName();
    if (tutorial && !tutorial->isTutorialDone && !tutorial->isFirstRowDone &&
        (bridgeName == "Park Bridge" || bridgeName == "M_Bridge")) {
        tutorial->isFirstRowDone = true;
        BridgeSaveLoadManager::SaveBool(BridgeSaveLoadManager::TUTORIAL_FIRST_ROW, true);
    }
    return {true, &girders->segments[Random::Range(0, bridgeWidth)][r]};
}

}  // namespace bw
