// The segment manager's building: build hits on girders, concrete and asphalt, their
// criticals and payouts, and the merging of a lane's finished segments into its first one.

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "construction/bridge_segment_manager.h"
#include "construction/bridge_workers_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"

namespace bw {

namespace {

using Keys = BridgeSaveLoadManager;

// With no game manager the power is 0 and the critical chance below is 0 too, so hits then add no
// progress.
float TeamPower(WorkerColor color) {
    const BridgeGameManager* game = BridgeGameManager::instance;
    return game ? game->GetWorkerPowerValue(color) : 0.0f;
}

// A draw from 0 to 100 below the team's critical chance.
bool IsCriticalHit(WorkerColor color) {
    const BridgeGameManager* game = BridgeGameManager::instance;
    const float chance = game ? game->GetWorkerCriticalValue(color) : 0.0f;
    return Random::Range(0.0f, 100.0f) < chance;
}

// The payout itself is worked out by the game manager; without one the hit still builds but pays
// nothing.
void PaySegment(const glm::vec3& workerPosition, float multiplier, bool show, float levelUpMultiplier) {
    if (BridgeGameManager* game = BridgeGameManager::instance) {
        game->OnSegmentBuilt(workerPosition, multiplier, show, levelUpMultiplier);
    }
}

void WakeWorkers() {
    if (BridgeWorkersManager* workers = BridgeWorkersManager::instance) {
        workers->OnSomeSegmentDone();
    }
}

// Changes only the x scale and writes y and z back as they were.
void SetScaleX(GameObject& object, float x) {
    glm::vec3 scale = object.localScale();
    scale.x = x;
    object.SetLocalScale(scale);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Strength

float BridgeSegmentManager::Strength(int lastRow) const {
    const BridgeDataManager* data = BridgeDataManager::instance;
    if (!data || bridgeLength <= 0) {
        return 1.0f;  // no economy tables: every hit lands the team's full power
    }
    // The strength moves in a straight line from start to end as the layer's last row advances.
    // With start 10, end 30, L = 80 and last row 20, t is 0.25 and the strength 15.
    const float t = std::clamp(static_cast<float>(lastRow) / static_cast<float>(bridgeLength), 0.0f, 1.0f);
    const auto [start, end] = data->segmentStrengthValuePerBridge;
    return glm::mix(static_cast<float>(start), static_cast<float>(end), t);
}

// The layer's last row sets the strength, not the row being hit, so a gap behind the front costs
// as much as a segment at it.
float BridgeSegmentManager::GetSegmentPowerValueGirder() const { return Strength(lastRowIndexGirder); }

float BridgeSegmentManager::GetSegmentPowerValueConcrete() const { return Strength(lastRowIndexConcrete); }

float BridgeSegmentManager::GetSegmentPowerValueAsphalt() const { return Strength(lastRowIndexAsphalt); }

// ---------------------------------------------------------------------------------------------
// Hits

void BridgeSegmentManager::GirderSegmentBuild(SegmentIndex index, const glm::vec3& workerPosition) {
    SegmentData* segment = GetSegmentData(index, WorkerColor::RED);
    // A finished segment ignores further hits, so it is paid and counted once even when several
    // workers aim at it.
    if (!segment || !segment->segmentGO || segment->segmentDone) {
        return;
    }
    GameObject& object = *segment->segmentGO;
    // Power over strength is the share of the segment one hit builds: power 5 against strength 20
    // adds 0.25, so four hits finish a girder without a critical.
    segment->segmentSize += TeamPower(WorkerColor::RED) / GetSegmentPowerValueGirder();
    if (IsCriticalHit(WorkerColor::RED)) {
        segment->segmentSize = 1.0f;
    }
    if (!object.activeSelf() && segment->segmentSize > 0.0f) {
        object.SetActive(true);
    }
    const std::string& bridgeName = BridgeName();
    if (segment->segmentSize >= 1.0f) {
        // The done flag and the change count are set before the payout and the wake-up, so
        // whatever those calls read already sees this segment as finished.
        segment->segmentDone = true;
        ++segmentChanges;
        segment->segmentSize = 1.0f;
        PaySegment(workerPosition, 1.0f, true, 1.0f);
        WakeWorkers();
        Keys::SaveBool(Keys::SegmentKey(Keys::SEGMENT_DATA_DONE_GIRDER, bridgeName, index.coordX, index.coordZ), true);
    }
    // Must come before the merge: when this is the lane's first girder, OptimizeGirders replaces
    // this x scale with the lane's stretched length.
    object.SetLocalScale({segment->segmentSize, 1.0f, 1.0f});
    Keys::SaveFloat(Keys::SegmentKey(Keys::SEGMENT_DATA_SIZE_GIRDER, bridgeName, index.coordX, index.coordZ),
                    segment->segmentSize);
    // Both layers share the change count, so concrete finished since the last merge also triggers
    // one here; it gives the same lengths again.
    if (girdersOptimizedAt != segmentChanges) {
        OptimizeGirders();
    }
}

void BridgeSegmentManager::ConcreteSegmentBuild(SegmentIndex index, const glm::vec3& workerPosition) {
    SegmentData* segment = GetSegmentData(index, WorkerColor::BLUE);
    if (!segment || !segment->segmentGO || segment->segmentDone) {
        return;
    }
    GameObject& object = *segment->segmentGO;
    // Concrete takes twice the hits of a girder of the same strength.
    segment->segmentSize += TeamPower(WorkerColor::BLUE) / GetSegmentPowerValueConcrete() * 0.5f;
    if (IsCriticalHit(WorkerColor::BLUE)) {
        segment->segmentSize = 1.0f;
        object.SetActive(true);
    } else if (segment->segmentSize > 0.0f) {
        object.SetActive(true);
    }
    const std::string& bridgeName = BridgeName();
    if (segment->segmentSize >= 1.0f) {
        segment->segmentDone = true;
        ++segmentChanges;
        segment->segmentSize = 1.0f;
        WakeWorkers();
        PaySegment(workerPosition, 1.0f, true, 1.0f);
        // Called for its effect, the refreshed and saved percentage; it relies on the count having
        // been raised above.
        GetPercentageDone();
        Keys::SaveBool(Keys::SegmentKey(Keys::SEGMENT_DATA_DONE_CONCRETE, bridgeName, index.coordX, index.coordZ),
                       true);
    }
    // Concrete grows along z while girders grow along x; its x scale is what the merge stretches
    // later.
    object.SetLocalScale({1.0f, 1.0f, segment->segmentSize});
    Keys::SaveFloat(Keys::SegmentKey(Keys::SEGMENT_DATA_SIZE_CONCRETE, bridgeName, index.coordX, index.coordZ),
                    segment->segmentSize);
    if (concreteOptimizedAt != segmentChanges) {
        OptimizeConcrete();
    }
}

void BridgeSegmentManager::AsphaltSegmentBuild(const glm::vec3& workerPosition) {
    const float frame = kAsphaltHitSeconds;
    const float gain = TeamPower(WorkerColor::YELLOW) / GetSegmentPowerValueAsphalt();
    // With power 10 and strength 5 the gain is 2, so a hit lays 2 / 60 * 3 = 0.1 rows; a critical
    // adds another 0.2.
    asphaltSize += gain * frame * 3.0f;
    if (IsCriticalHit(WorkerColor::YELLOW)) {
        asphaltSize += frame * (2.0f * gain) * 3.0f;  // a critical hit lays three times the length
    }
    const float length = static_cast<float>(bridgeLength);
    if (asphaltSize >= length) {
        asphaltSize = length;
    }
    WakeWorkers();
    // The upper bound is exclusive, so about one hit in ten shows its payout.
    const bool show = Random::Range(0, 10) == 5;
    // Asphalt has no segments to finish, so each hit pays a share of one: 1/9 on a bridge nine
    // lanes wide.
    PaySegment(workerPosition, bridgeWidth > 0 ? 1.0f / static_cast<float>(bridgeWidth) : 1.0f, show, 0.5f);
    if (asphaltSegment) {
        asphaltSegment->SetLocalScale({asphaltSize, 1.0f, 1.0f});
    }
    // A length of 12.7 rows gives row 12; the modulo keeps the index inside the grid.
    lastRowIndexAsphalt = bridgeLength > 0 ? static_cast<int>(std::floor(asphaltSize)) % bridgeLength : 0;
    for (int row = 0; row < static_cast<int>(asphaltLayerDone.size()); ++row) {
        asphaltLayerDone[row] = row <= lastRowIndexAsphalt;
    }
    Keys::SaveFloat(Keys::AsphaltKey(BridgeName()), asphaltSize);
    Keys::Flush();
}

// ---------------------------------------------------------------------------------------------
// Merging

void BridgeSegmentManager::OptimizeGirders() {
    SegmentType* girders = Girders();
    // Noted before the early return, so a missing grid is not tried again on each hit.
    girdersOptimizedAt = segmentChanges;
    if (!girders) {
        return;
    }
    for (auto& lane : girders->segments) {
        if (lane.empty() || !lane[0].segmentDone || !lane[0].segmentGO) {
            continue;
        }
        // The length is summed afresh from the done flags, 0.95 per finished girder, so hidden
        // ones still count and repeating the merge changes nothing. The first girder plus three
        // others give 3.8.
        float stretch = 0.95f;
        for (size_t z = 1; z < lane.size(); ++z) {
            if (lane[z].segmentDone && lane[z].segmentGO) {
                lane[z].segmentGO->SetActive(false);
                stretch += 0.95f;
            }
        }
        SetScaleX(*lane[0].segmentGO, stretch);
    }
}

void BridgeSegmentManager::OptimizeConcrete() {
    SegmentType* concrete = Concrete();
    concreteOptimizedAt = segmentChanges;
    if (!concrete || bridgeLength <= 1) {
        return;
    }
    // Unlike the girders, this merge adds to the scale already there. A finished segment that is
    // still active is one not yet merged, and hiding it marks it as merged; showing it again would
    // stretch the lane twice for it.
    for (auto& lane : concrete->segments) {
        if (lane.empty() || !lane[0].segmentDone || !lane[0].segmentGO) {
            continue;
        }
        GameObject& first = *lane[0].segmentGO;
        for (size_t z = 1; z < lane.size(); ++z) {
            GameObject* object = lane[z].segmentGO;
            if (!lane[z].segmentDone || !object || !object->activeSelf()) {
                continue;
            }
            SetScaleX(first, first.localScale().x + 1.0f);
            // Half a unit of shift per unit of scale keeps the near edge in place for a mesh
            // scaled about its centre: three merged segments give scale 4 and a shift of -1.5.
            first.SetPosition(first.Position() + glm::vec3(-0.5f, 0.0f, 0.0f));
            object->SetActive(false);
        }
    }
}

void BridgeSegmentManager::MakeCurrentRow() {
    const int row = lastRowIndexAsphalt;
    for (SegmentType* type : {Girders(), Concrete()}) {
        if (!type) {
            continue;
        }
        for (auto& lane : type->segments) {
            if (row < 0 || row >= static_cast<int>(lane.size())) {
                continue;
            }
            SegmentData& segment = lane[row];
            // Skipping finished segments also protects the merge: a stretched first segment keeps
            // its scale and hidden ones stay hidden.
            if (segment.segmentDone) {
                continue;
            }
            segment.segmentDone = true;
            // The raised count makes the next hit on either layer merge these segments.
            ++segmentChanges;
            segment.segmentSize = 1.0f;
            if (segment.segmentGO) {
                segment.segmentGO->SetLocalScale({1.0f, 1.0f, 1.0f});
                segment.segmentGO->SetActive(true);
            }
        }
    }
    // One payout covers the whole row, placed at the manager's own position since no worker made
    // the hit.
    PaySegment(gameObject()->Position(), 1.0f, true, 1.0f);
    WakeWorkers();
}

}  // namespace bw
