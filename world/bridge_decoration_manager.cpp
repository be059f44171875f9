#include "world/bridge_decoration_manager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "construction/bridge_segment_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "game/bridge_game_manager.h"

namespace bw {

namespace {

using Keys = BridgeSaveLoadManager;

// Compares the object's own active flag, not that of its parents, and skips the call when nothing
// changes, which matters because Update comes here every frame.
void Show(GameObject* object, bool shown) {
    if (object && object->activeSelf() != shown) {
        object->SetActive(shown);
    }
}

// An absent field gives the fallback, while a present one of the wrong type, null included, is an
// error. The JSON library converts between kinds of number, so 2.5 read as an integer becomes 2
// without an error.
template <class Value>
Value Read(const nlohmann::json& record, const char* field, Value fallback) {
    if (!record.contains(field)) {
        return fallback;
    }
    try {
        return record.at(field).get<Value>();
    } catch (const nlohmann::json::exception&) {
        throw FieldError(std::string("decoration field \"") + field + "\" has the wrong type", "upgradeData");
    }
}

}  // namespace

void BridgeDecorationManager::Reflect(FieldVisitor& visitor) {
    visitor.Custom(
        "upgradeData",
        [this](nlohmann::json& out) {
            out = nlohmann::json::array();
            for (const UpgradeData& data : upgradeData) {
                out.push_back({{"name", data.name},
                               {"localizationId", data.localizationId},
                               {"sprite", data.sprite},
                               {"isFree", data.isFree},
                               {"availableFromLayerIndex", data.availableFromLayerIndex},
                               {"cost", data.cost}});
            }
        },
        [this](const nlohmann::json& in) {
            if (!in.is_array()) {
                throw FieldError::Expected("an array of decoration records", in);
            }
            // Resizing keeps the upgradeGO of records that stay, as the loop below fills only the
            // fields stored in the record.
            upgradeData.resize(in.size());
            for (size_t i = 0; i < in.size(); ++i) {
                const nlohmann::json& record = in[i];
                if (!record.is_object()) {
                    throw FieldError::Expected("a decoration record", record);
                }
                UpgradeData& data = upgradeData[i];
                data.name = Read<std::string>(record, "name", "");
                data.localizationId = Read<int32_t>(record, "localizationId", 0);
                data.sprite = Read<std::string>(record, "sprite", "");
                data.isFree = Read<bool>(record, "isFree", false);
                data.availableFromLayerIndex = Read<int32_t>(record, "availableFromLayerIndex", 0);
                data.cost = Read<int32_t>(record, "cost", 0);
            }
        });

    // The objects, parallel to the records (references resolve once the whole scene exists).
    std::vector<GameObject*> objects;
    for (const UpgradeData& data : upgradeData) objects.push_back(data.upgradeGO);
    visitor.Field("upgradeGOs", objects);
    // The list grows to fit extra objects but never shrinks to fit fewer, so no record is lost.
    // With three records and two objects, the third record gets a null object.
    if (upgradeData.size() < objects.size()) upgradeData.resize(objects.size());
    for (size_t i = 0; i < upgradeData.size(); ++i) upgradeData[i].upgradeGO = i < objects.size() ? objects[i] : nullptr;

    std::vector<GameObject*> autoObjects;
    // The flags travel as 0 or 1 integers; when read back, any value other than 0 counts as set.
    std::vector<int> atTheEnd;
    for (const AutoUpgradeData& data : autoUpgradeData) {
        autoObjects.push_back(data.upgradeGO);
        atTheEnd.push_back(data.upgradeAtTheEnd ? 1 : 0);
    }
    visitor.Field("autoUpgradeGOs", autoObjects);
    visitor.Field("autoUpgradeAtTheEnd", atTheEnd);
    // The longer list decides the size, and the gaps become null or false. Three objects with the
    // flags 1 and 0 leave the third object unset, so Update keeps it hidden.
    autoUpgradeData.resize(std::max(autoObjects.size(), atTheEnd.size()));
    for (size_t i = 0; i < autoUpgradeData.size(); ++i) {
        autoUpgradeData[i].upgradeGO = i < autoObjects.size() ? autoObjects[i] : nullptr;
        autoUpgradeData[i].upgradeAtTheEnd = i < atTheEnd.size() && atTheEnd[i] != 0;
    }

    std::vector<GameObject*> hidden;
    std::vector<GameObject*> hidders;
    for (const HiddersData& data : hiddersData) {
        hidden.push_back(data.upgradeGO);
        hidders.push_back(data.hidderGO);
    }
    visitor.Field("hidderUpgradeGOs", hidden);
    visitor.Field("hidderGOs", hidders);
    hiddersData.resize(std::max(hidden.size(), hidders.size()));
    for (size_t i = 0; i < hiddersData.size(); ++i) {
        hiddersData[i].upgradeGO = i < hidden.size() ? hidden[i] : nullptr;
        hiddersData[i].hidderGO = i < hidders.size() ? hidders[i] : nullptr;
    }
}

void BridgeDecorationManager::Awake() {
    instance = this;
    for (UpgradeData& data : upgradeData) {
        // A negative cost counts as 0. Entries read costBigNum for the price and the payment, so
        // their Init has to come after this.
        data.costBigNum = BigNumber(std::max(data.cost, 0));
    }
}

void BridgeDecorationManager::OnEnable() {
    // A decoration bought in an earlier session stands from the start, with no reveal.
    if (shownFromSave) {
        return;
    }
    shownFromSave = true;
    for (int i = 0; i < Count(); ++i) {
        Show(upgradeData[i].upgradeGO, IsSavedBought(i));
    }
}

void BridgeDecorationManager::Update() {
    for (const HiddersData& data : hiddersData) {
        Show(data.hidderGO, !(data.upgradeGO && data.upgradeGO->activeInHierarchy()));
    }
    const bool finished = IsBridgeFinished();
    for (const AutoUpgradeData& data : autoUpgradeData) {
        Show(data.upgradeGO, finished && data.upgradeAtTheEnd);
    }
}

void BridgeDecorationManager::OnDestroy() {
    // Another manager may have taken over the instance in its Awake, and destroying this one must
    // not clear that.
    if (instance == this) {
        instance = nullptr;
    }
}

bool BridgeDecorationManager::IsSavedBought(int index) {
    // The conditional produces a temporary string in both cases, and binding it to a const
    // reference keeps it alive until the function ends.
    const std::string& bridge = BridgeGameManager::instance ? BridgeGameManager::instance->bridgeName : std::string();
    return Keys::LoadInt(Keys::DecorationKey(bridge, index), 0) == 1;
}

bool BridgeDecorationManager::IsUnlocked(int index) const {
    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    if (index < 0 || index >= Count() || !segments) {
        return false;
    }
    // asphaltSize is a float, so partly laid layers count: an index of 5 stays locked at 4.9 and
    // unlocks at exactly 5.0.
    return segments->asphaltSize >= static_cast<float>(upgradeData[index].availableFromLayerIndex);
}

bool BridgeDecorationManager::IsBridgeFinished() {
    const BridgeSegmentManager* segments = BridgeSegmentManager::instance;
    return segments && segments->areaDoneFlagRed && segments->areaDoneFlagBlue && segments->areaDoneFlagYellow;
}

}  // namespace bw
