#pragma once
// BridgeSegmentManager: the bridge's construction state: its size in rows and lanes, the
// per-row completion records of the girder, concrete and asphalt layers, the last completed
// row of each layer and the teams' area flags. Discovery of the segment grids, building and
// work assignment arrive with the construction subsystem.

#include <string>
#include <vector>

#include "engine/component.h"

namespace bw {

class BridgeSegmentManager : public Component {
public:
    // ---- set by the scene ----
    int bridgeLength = 80;  // rows (L)
    int bridgeWidth = 9;    // lanes (W)

    // ---- kept ----
    bool isBridgeDone = false;
    int lastRowIndexGirder = 0;
    int lastRowIndexConcrete = 0;
    int lastRowIndexAsphalt = 0;
    float asphaltSize = 0.0f;  // asphalt length in rows, 0..L
    bool areaDoneFlagRed = false;
    bool areaDoneFlagBlue = false;
    bool areaDoneFlagYellow = false;
    // Per row: that layer's row is complete; the complete rows always form a prefix.
    std::vector<bool> asphaltLayerDone;
    std::vector<bool> girderLayerDone;
    std::vector<bool> concreteLayerDone;
    float currentPercentage = 0.0f;

    // The segment manager of the running bridge scene, or null.
    static inline BridgeSegmentManager* instance = nullptr;

    // ---- called by other components ----

    // The last completed row of the layer, searched from L - 1 down to 1; -1 when none is
    // (row 0 is never reported, and the kept index is left as it was).
    int GetLastRowGirder();
    int GetLastRowConcrete();
    int GetLastRowAsphalt();
    // The completion percentage saved last for any bridge; 0 when none is saved.
    static float GetPercentageDoneForBridge(const std::string& bridgeName);

    // ---- lifecycle ----
    const char* TypeName() const override { return "BridgeSegmentManager"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace bw
