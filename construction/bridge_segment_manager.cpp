#include "construction/bridge_segment_manager.h"

#include "core/bridge_save_load_manager.h"
#include "engine/field_visitor.h"

namespace bw {

namespace {

// The last complete row of a prefix of complete rows, searched from the end; row 0 is never
// reported. -1 when no row past 0 is complete; lastRow then keeps its value.
int LastDoneRow(const std::vector<bool>& layerDone, int& lastRow) {
    for (int row = static_cast<int>(layerDone.size()) - 1; row >= 1; --row) {
        if (layerDone[row]) {
            lastRow = row;
            return row;
        }
    }
    return -1;
}

}  // namespace

void BridgeSegmentManager::Reflect(FieldVisitor& visitor) {
    visitor.Field("bridgeLength", bridgeLength);
    visitor.Field("bridgeWidth", bridgeWidth);
}

void BridgeSegmentManager::Awake() {
    instance = this;
    const size_t rows = bridgeLength > 0 ? static_cast<size_t>(bridgeLength) : 0;
    asphaltLayerDone.assign(rows, false);
    girderLayerDone.assign(rows, false);
    concreteLayerDone.assign(rows, false);
}

void BridgeSegmentManager::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

int BridgeSegmentManager::GetLastRowGirder() {
    return LastDoneRow(girderLayerDone, lastRowIndexGirder);
}

int BridgeSegmentManager::GetLastRowConcrete() {
    return LastDoneRow(concreteLayerDone, lastRowIndexConcrete);
}

int BridgeSegmentManager::GetLastRowAsphalt() {
    return LastDoneRow(asphaltLayerDone, lastRowIndexAsphalt);
}

float BridgeSegmentManager::GetPercentageDoneForBridge(const std::string& bridgeName) {
    return BridgeSaveLoadManager::LoadFloat(
        BridgeSaveLoadManager::BridgeKey(BridgeSaveLoadManager::PROGRESS_PERCENTAGE, bridgeName), 0.0f);
}

}  // namespace bw
