#pragma once
// BridgeDecorationManager: the decorations of one bridge scene. The buyable ones (upgradeData)
// unlock as the asphalt is laid and are bought in the decoration panel (one
// BridgeDecorationButton each); a bought one is saved per bridge and stays shown. Two kinds
// follow rules every frame instead: the objects shown once the bridge is finished
// (autoUpgradeData) and the stand-ins shown only while their decoration is not (hiddersData,
// such as a construction fence on the plot of a fountain not bought yet).
//
//   const BridgeDecorationManager* decorations = BridgeDecorationManager::instance;
//   decorations->upgradeData[2].costBigNum;          // the third decoration's price
//   decorations->IsUnlocked(2);                      // the asphalt has reached it
//
// Scene form: "upgradeData" is a list of records {"name", "localizationId", "sprite",
// "isFree", "availableFromLayerIndex", "cost"}; "upgradeGOs" lists their objects in the same
// order. "autoUpgradeGOs" with "autoUpgradeAtTheEnd" (0 / 1), and "hidderUpgradeGOs" with
// "hidderGOs", are parallel lists likewise.

#include <cstdint>
#include <string>
#include <vector>

#include "core/big_number.h"
#include "engine/core/component.h"

namespace bw {

class BridgeDecorationManager : public Component {
public:
    // One buyable decoration.
    struct UpgradeData {
        std::string name;                 // a last digit is shown after the title
        int32_t localizationId = 0;       // the title's text
        std::string sprite;               // the panel's icon
        bool isFree = false;              // taken without payment
        GameObject* upgradeGO = nullptr;  // the decoration in the scene
        int32_t availableFromLayerIndex = 0;  // unlocks once asphaltSize reaches it
        int32_t cost = 0;
        BigNumber costBigNum;             // cost, made at creation
    };

    // An object shown once the bridge is finished (when upgradeAtTheEnd is set).
    struct AutoUpgradeData {
        GameObject* upgradeGO = nullptr;
        bool upgradeAtTheEnd = false;
    };

    // hidderGO stands while upgradeGO is not shown.
    struct HiddersData {
        GameObject* upgradeGO = nullptr;
        GameObject* hidderGO = nullptr;
    };

    // ---- set by the scene ----
    std::vector<UpgradeData> upgradeData;
    std::vector<AutoUpgradeData> autoUpgradeData;
    std::vector<HiddersData> hiddersData;

    // The decorations of the running bridge scene, or null.
    static inline BridgeDecorationManager* instance = nullptr;

    // ---- called by other components ----

    // The decoration's saved value is 1.
    static bool IsSavedBought(int index);
    // The segment manager's asphalt has reached the decoration's availableFromLayerIndex.
    bool IsUnlocked(int index) const;
    // The bridge is finished: all three teams' areas are done.
    static bool IsBridgeFinished();
    int Count() const { return static_cast<int>(upgradeData.size()); }

    // ---- lifecycle ----
    const char* TypeName() const override { return "BridgeDecorationManager"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool shownFromSave = false;
};

}  // namespace bw
