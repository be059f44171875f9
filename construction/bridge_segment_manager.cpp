// The segment manager's layout: discovery of the grids from the object names, restore of the
// saved progress, the row records, the area flags, the completion percentage and the
// construction milestones.

#include "construction/bridge_segment_manager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <cmath>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "construction/bridge_machines_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_loader.h"
#include "game/bridge_game_manager.h"
#include "services/analytics.h"
#include "ui/bridge_canvas_main.h"

namespace bw {

namespace {

using Keys = BridgeSaveLoadManager;

// Compared by exact text. On this bridge the concrete lane numbers are taken as written in the
// object names, and Restore uses a stricter test for a fresh start.
constexpr const char* kParkBridge = "Park Bridge";
// Held as a 64-bit value because it is compared with width times length computed in 64 bits. With
// plain int, 65536 x 65536 would overflow before the comparison could reject it.
constexpr int64_t kMaxGridCells = 100000;
constexpr std::string_view kGirderWord = "GirderSegment";
constexpr std::string_view kConcreteWord = "ConcreteSegment";
// The closing dot is part of the word. It keeps "ConcreteEdgeAlt.7" from matching here and leaves
// just the row number as the remaining text.
constexpr std::string_view kEdgeWord = "ConcreteEdge.";
constexpr std::string_view kEdgeAltWord = "ConcreteEdgeAlt.";

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Succeeds only when the whole text is one number that fits an int. std::from_chars skips no
// blanks and takes no plus sign, but it does accept a minus, so callers still check the range.
// "07" gives 7. "12a" gives false although value has already become 12, so value must not be used
// after a failure.
bool ParseDecimal(std::string_view text, int& value) {
    if (text.empty()) {
        return false;
    }
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

// Where a segment object goes, read from its name; error says which rule the name broke.
struct ParsedName {
    int x = 0;
    int z = 0;
    bool edgeScale = false;  // the concrete names that get their scale at discovery
    bool edgeAlt = false;    // a "ConcreteEdgeAlt." name; rest is the text after the word
    // A view into the name that was parsed, so it is valid no longer than that string.
    std::string_view rest;
    // Empty means the name was understood. Callers test this first, because x and z can hold
    // partial results when it is set.
    std::string error;
};

// Turns an object name into a lane x and a row z. Say the width is 4 and the prefix is already
// removed: "GirderSegment2.5" gives [2, 5], "ConcreteEdge.7" gives [3, 7], "ConcreteEdgeAlt.7"
// gives [0, 7], and "ConcreteSegment0.7" gives [1, 7], or [0, 7] on the park bridge. The result is
// not checked against the grid; FindLayoutFaults and BuildGrid do that.
ParsedName ParseSegmentName(std::string_view name, std::string_view prefix, bool girderLayer,
                            bool parkBridge, int width) {
    ParsedName parsed;
    if (!name.starts_with(prefix)) {
        parsed.error = fmt::format("the name does not start with the prefix \"{}\"", prefix);
        return parsed;
    }
    const std::string_view afterPrefix = name.substr(prefix.size());
    // "a.b" after the fixed word.
    const auto readPair = [&](std::string_view word) {
        if (!afterPrefix.starts_with(word)) {
            parsed.error = fmt::format("expected \"{}{}<lane>.<row>\"", prefix, word);
            return;
        }
        const std::string_view rest = afterPrefix.substr(word.size());
        // The first dot splits the pair, so "2.5.1" fails: the row text becomes "5.1", which
        // ParseDecimal does not accept.
        const size_t dot = rest.find('.');
        if (dot == std::string_view::npos || !ParseDecimal(rest.substr(0, dot), parsed.x) ||
            !ParseDecimal(rest.substr(dot + 1), parsed.z)) {
            parsed.error = fmt::format("expected \"{}{}<lane>.<row>\" with decimal numbers", prefix, word);
        }
    };
    const auto readRow = [&](std::string_view word) {
        if (!afterPrefix.starts_with(word) || !ParseDecimal(afterPrefix.substr(word.size()), parsed.z)) {
            parsed.error = fmt::format("expected \"{}{}<row>\" with a decimal number", prefix, word);
        }
    };

    if (girderLayer) {
        readPair(kGirderWord);
        return parsed;
    }
    // The kind of concrete segment is chosen from the lowered full name, prefix included, while
    // the words read afterwards are matched with their exact case. A name such as "concreteedge.7"
    // therefore takes the edge branch and is then reported as an error there.
    const std::string lower = Lower(name);
    // Has to be tested before the plain edge case, since an alt name contains "edge" too.
    if (lower.find("edge") != std::string::npos && lower.find("alt") != std::string::npos) {
        readRow(kEdgeAltWord);
        parsed.x = 0;
        parsed.edgeAlt = true;
        // The minimum keeps substr in range. When readRow has failed, the text can be shorter than
        // the word, and substr throws for a start past the end.
        parsed.rest = afterPrefix.substr(std::min(kEdgeAltWord.size(), afterPrefix.size()));
    } else if (lower.find("edge") != std::string::npos) {
        readRow(kEdgeWord);
        // An edge name carries a row and no lane; the edge belongs to the last lane, which is 3
        // for a width of 4.
        parsed.x = width - 1;
        parsed.edgeScale = true;
    } else {
        readPair(kConcreteWord);
        if (!parkBridge) {
            // Outside the park bridge, lane 0 belongs to the alt edge pieces, so the numbered
            // segments start one lane further in.
            parsed.x += 1;
        }
        parsed.edgeScale = true;
    }
    return parsed;
}

// The first n (at most 8) bytes as one word, the rest zero; each size is a fixed-size copy the
// compiler turns into plain loads.
[[gnu::always_inline]] inline uint64_t LoadUpTo8(const char* bytes, size_t n) {
    uint64_t word = 0;
    switch (n) {
        case 8: std::memcpy(&word, bytes, 8); break;
        case 7: std::memcpy(&word, bytes, 7); break;
        case 6: std::memcpy(&word, bytes, 6); break;
        case 5: std::memcpy(&word, bytes, 5); break;
        case 4: std::memcpy(&word, bytes, 4); break;
        case 3: std::memcpy(&word, bytes, 3); break;
        case 2: std::memcpy(&word, bytes, 2); break;
        case 1: std::memcpy(&word, bytes, 1); break;
        default: break;
    }
    return word;
}

// layer is lower-case letters. Without building the lowered name: this runs for every segment
// lookup.
bool IsLayerName(std::string_view name, std::string_view layer) {
    // Equal lengths are required before the loads below: both sides then read the same number of
    // bytes, and the unread bytes are zero on either side.
    if (name.size() != layer.size()) {
        return false;
    }
    // Setting bit 5 of a byte lowers an upper-case letter and leaves a lower-case one; any
    // other byte does not become a letter it was not. So up to eight bytes compare at once.
    if (name.size() <= 8) {
        static constexpr char kLowerBits[8] = {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
        // Masking with the same length leaves the unused high bytes at zero. For example 'G' is
        // 0x47, and 0x47 | 0x20 is 0x67, which is 'g'. Both layer names that FindSegment asks for,
        // "girder" with 6 letters and "concrete" with 8, go through this branch.
        return (LoadUpTo8(name.data(), name.size()) | LoadUpTo8(kLowerBits, name.size())) ==
               LoadUpTo8(layer.data(), layer.size());
    }
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // ASCII lowering (the names are ASCII): no locale look-up for each letter.
        const unsigned char lowered = c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
        if (lowered != static_cast<unsigned char>(layer[i])) {
            return false;
        }
    }
    return true;
}

// The path of the resolved object wins over the stored text, so the output follows the object
// actually in use. The stored path is written while the parent is still unresolved, and null when
// there is neither.
nlohmann::json ParentsToJson(const std::vector<Segments>& parents) {
    nlohmann::json out = nlohmann::json::array();
    for (const Segments& parent : parents) {
        nlohmann::json path = nullptr;
        if (parent.segmentsParent) {
            path = ReferencePath(*parent.segmentsParent);
        } else if (!parent.segmentsParentPath.empty()) {
            path = parent.segmentsParentPath;
        }
        out.push_back({{"segmentName", parent.segmentName}, {"segmentsParent", path}});
    }
    return out;
}

// Reads names and paths; the object pointers are filled later by ResolveParents. The list is built
// aside and returned whole, so a bad entry throws before the manager's own list is replaced.
std::vector<Segments> ParentsFromJson(const nlohmann::json& in) {
    if (!in.is_array()) {
        throw FieldError::Expected("an array of {\"segmentName\", \"segmentsParent\"} objects", in);
    }
    std::vector<Segments> parents;
    for (const nlohmann::json& entry : in) {
        if (!entry.is_object() || !entry.contains("segmentName") || !entry["segmentName"].is_string() ||
            !entry.contains("segmentsParent") || !entry["segmentsParent"].is_string()) {
            throw FieldError::Expected("{\"segmentName\": text, \"segmentsParent\": a path}", entry);
        }
        Segments parent;
        parent.segmentName = entry["segmentName"].get<std::string>();
        parent.segmentsParentPath = entry["segmentsParent"].get<std::string>();
        parents.push_back(std::move(parent));
    }
    return parents;
}

// Writes the layer names and not the cells. The cells come from the scene objects and the saved
// progress, and BuildGrid creates them again.
nlohmann::json TypesToJson(const std::vector<SegmentType>& types) {
    nlohmann::json out = nlohmann::json::array();
    for (const SegmentType& type : types) {
        out.push_back({{"segmentTypeName", type.segmentTypeName}});
    }
    return out;
}

// The types come back without cells, so Girders and Concrete return null until BuildGrid has run.
std::vector<SegmentType> TypesFromJson(const nlohmann::json& in) {
    if (!in.is_array()) {
        throw FieldError::Expected("an array of {\"segmentTypeName\"} objects", in);
    }
    std::vector<SegmentType> types;
    for (const nlohmann::json& entry : in) {
        if (!entry.is_object() || !entry.contains("segmentTypeName") || !entry["segmentTypeName"].is_string()) {
            throw FieldError::Expected("{\"segmentTypeName\": text}", entry);
        }
        SegmentType type;
        type.segmentTypeName = entry["segmentTypeName"].get<std::string>();
        types.push_back(std::move(type));
    }
    return types;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lifecycle

void BridgeSegmentManager::Reflect(FieldVisitor& visitor) {
    visitor.Custom(
        "segmentParentTypes", [this](nlohmann::json& out) { out = ParentsToJson(segmentParentTypes); },
        [this](const nlohmann::json& in) { segmentParentTypes = ParentsFromJson(in); });
    visitor.Custom(
        "segmentTypes", [this](nlohmann::json& out) { out = TypesToJson(segmentTypes); },
        [this](const nlohmann::json& in) {
            segmentTypes = TypesFromJson(in);
            // Replacing the list drops the old grids, so the counter must move. CalcFlags,
            // RefreshRows and GetPercentageDone would otherwise go on using results worked out
            // from the previous cells.
            ++segmentChanges;
        });
    visitor.Field("asphaltSegment", asphaltSegment);
    visitor.Field("segmentNamePrefix", segmentNamePrefix);
    visitor.Field("separationSegmentParent", separationSegmentParent);
    visitor.Field("workerAreaParent", workerAreaParent);
    visitor.Field("separationObj", separationObj);
    visitor.Field("bridgeLength", bridgeLength);
    visitor.Field("bridgeWidth", bridgeWidth);
}

// Prepares what Restore needs: the row records, the bridge name and the grids with their saved
// sizes. The name has to be settled before DiscoverGrids, because it is part of each save key read
// there and decides how concrete lanes are numbered.
void BridgeSegmentManager::Awake() {
    instance = this;
    // A zero or negative length gives no rows; cast directly, a negative value would turn into a
    // huge size.
    const size_t rows = bridgeLength > 0 ? static_cast<size_t>(bridgeLength) : 0;
    asphaltLayerDone.assign(rows, false);
    girderLayerDone.assign(rows, false);
    concreteLayerDone.assign(rows, false);
    if (Scene* scene = gameObject()->scene()) {
        // The scene's name is the fallback, used when there is no game manager or its bridgeName
        // is empty.
        sceneBridgeName = scene->Name();
        if (BridgeGameManager* game = scene->FindObjectOfType<BridgeGameManager>(); game && !game->bridgeName.empty()) {
            sceneBridgeName = game->bridgeName;
        }
    }
    DiscoverGrids();
}

// Must follow Awake, because Restore hides and scales the segments by the sizes that DiscoverGrids
// loaded.
void BridgeSegmentManager::Start() { Restore(); }

void BridgeSegmentManager::OnDestroy() {
    // A manager that woke later may have taken over the instance already; destroying the older one
    // must not clear it.
    if (instance == this) {
        instance = nullptr;
    }
}

const std::string& BridgeSegmentManager::BridgeName() const { return sceneBridgeName; }

// ---------------------------------------------------------------------------------------------
// Discovery

void BridgeSegmentManager::ResolveParents(const Scene& scene) {
    for (Segments& parent : segmentParentTypes) {
        // Entries that already have an object are left alone, so calling this from both
        // ValidateScene and DiscoverGrids does not repeat a search that succeeded.
        if (!parent.segmentsParent && !parent.segmentsParentPath.empty()) {
            parent.segmentsParent = scene.FindPath(parent.segmentsParentPath);
        }
    }
}

// Lists what keeps the layout from filling each layer's grid exactly once, and changes nothing.
// The bridge name is a parameter because ValidateScene works it out from the scene itself instead
// of relying on Awake. No segment types means a scene without a bridge, which has no faults.
std::vector<std::string> BridgeSegmentManager::FindLayoutFaults(const std::string& bridgeName) const {
    std::vector<std::string> faults;
    if (segmentTypes.empty()) {
        return faults;
    }
    if (bridgeWidth <= 0 || bridgeLength <= 0 ||
        static_cast<int64_t>(bridgeWidth) * bridgeLength > kMaxGridCells) {
        faults.push_back(fmt::format("bridgeWidth {} x bridgeLength {}: a grid needs 1 to {} cells", bridgeWidth,
                                     bridgeLength, kMaxGridCells));
        // Stops here because the later checks allocate a table of this size and compare indices
        // with it.
        return faults;
    }
    const bool parkBridge = bridgeName == kParkBridge;
    for (const SegmentType& type : segmentTypes) {
        const Segments* parent = nullptr;
        for (const Segments& candidate : segmentParentTypes) {
            if (candidate.segmentName == type.segmentTypeName) {
                // There is no break, so the last entry with this name is the one checked.
                // DiscoverGrids agrees: it builds the type once per matching entry, and the last
                // build replaces the earlier ones.
                parent = &candidate;
            }
        }
        if (!parent) {
            faults.push_back(fmt::format("layer \"{}\": no entry of segmentParentTypes names it", type.segmentTypeName));
            continue;
        }
        if (!parent->segmentsParent) {
            faults.push_back(fmt::format("layer \"{}\": segmentsParent \"{}\" names no object", type.segmentTypeName,
                                         parent->segmentsParentPath));
            continue;
        }
        // An exact, case-sensitive match. A layer with another name has its children read by the
        // concrete naming rules.
        const bool girderLayer = parent->segmentName == "Girder";
        std::vector<std::vector<const GameObject*>> cells(
            static_cast<size_t>(std::max(bridgeWidth, 0)),
            std::vector<const GameObject*>(static_cast<size_t>(std::max(bridgeLength, 0)), nullptr));
        const GameObject& layer = *parent->segmentsParent;
        for (size_t i = 0; i < layer.ChildCount(); ++i) {
            const GameObject& child = *layer.Child(i);
            const ParsedName parsed =
                ParseSegmentName(child.name, segmentNamePrefix, girderLayer, parkBridge, bridgeWidth);
            if (!parsed.error.empty()) {
                faults.push_back(fmt::format("segment object \"{}\" of layer \"{}\": {}", child.Path(),
                                             type.segmentTypeName, parsed.error));
                continue;
            }
            if (parsed.x < 0 || parsed.x >= bridgeWidth || parsed.z < 0 || parsed.z >= bridgeLength) {
                faults.push_back(fmt::format(
                    "segment object \"{}\" of layer \"{}\": index [{}, {}] is outside the {} x {} grid", child.Path(),
                    type.segmentTypeName, parsed.x, parsed.z, bridgeWidth, bridgeLength));
                continue;
            }
            // A reference to the table's slot, so the assignment below claims the cell. The first
            // object keeps it, and a later one for the same cell is reported with the path of the
            // first.
            const GameObject*& cell = cells[parsed.x][parsed.z];
            if (cell) {
                faults.push_back(fmt::format("segment object \"{}\" of layer \"{}\": cell [{}, {}] is already filled by \"{}\"",
                                             child.Path(), type.segmentTypeName, parsed.x, parsed.z, cell->Path()));
                continue;
            }
            cell = &child;
        }
        // Reports each gap on its own. A 4 x 100 layer without children gives 400 faults, which is
        // why ValidateScene shortens its message.
        for (int x = 0; x < bridgeWidth; ++x) {
            for (int z = 0; z < bridgeLength; ++z) {
                if (!cells[x][z]) {
                    faults.push_back(fmt::format("layer \"{}\" under \"{}\": grid cell [{}, {}] is filled by no object",
                                                 type.segmentTypeName, layer.Path(), x, z));
                }
            }
        }
    }
    return faults;
}

// Checks the managers in the scene and throws at the first one with faults, so managers after it
// are not examined. Parents are resolved first, since an unresolved parent counts as a fault.
void BridgeSegmentManager::ValidateScene(const Scene& scene) {
    std::string bridgeName = scene.Name();
    if (BridgeGameManager* game = scene.FindObjectOfType<BridgeGameManager>(); game && !game->bridgeName.empty()) {
        bridgeName = game->bridgeName;
    }
    for (BridgeSegmentManager* manager : scene.FindObjectsOfType<BridgeSegmentManager>()) {
        manager->ResolveParents(scene);
        const std::vector<std::string> faults = manager->FindLayoutFaults(bridgeName);
        if (faults.empty()) {
            continue;
        }
        // Limits the lines in the message while the total stays in its heading: 12 faults give 10
        // lines and "... and 2 more".
        constexpr size_t kShown = 10;
        std::string message = fmt::format("object \"{}\" component \"BridgeSegmentManager\": the bridge layout has {} fault{}:",
                                          manager->gameObject()->Path(), faults.size(), faults.size() == 1 ? "" : "s");
        for (size_t i = 0; i < faults.size() && i < kShown; ++i) {
            message += "\n  " + faults[i];
        }
        if (faults.size() > kShown) {
            message += fmt::format("\n  ... and {} more", faults.size() - kShown);
        }
        throw SceneError(message);
    }
}

// Fills one layer's grid, indexed [lane][row], from the parent's children and the saved progress.
// Earlier cells are discarded, so pointers to them must not be kept across a call. A cell without
// a usable object stays at its default.
void BridgeSegmentManager::BuildGrid(const Segments& parent, SegmentType& type, const std::string& bridgeName) {
    const bool girderLayer = parent.segmentName == "Girder";
    const bool parkBridge = bridgeName == kParkBridge;
    const char* doneKey = girderLayer ? Keys::SEGMENT_DATA_DONE_GIRDER : Keys::SEGMENT_DATA_DONE_CONCRETE;
    const char* sizeKey = girderLayer ? Keys::SEGMENT_DATA_SIZE_GIRDER : Keys::SEGMENT_DATA_SIZE_CONCRETE;
    type.segments.assign(static_cast<size_t>(std::max(bridgeWidth, 0)),
                         std::vector<SegmentData>(static_cast<size_t>(std::max(bridgeLength, 0))));
    // Counted before the early return, because the grid has been replaced even when the layer has
    // no parent object.
    ++segmentChanges;
    if (!parent.segmentsParent) {
        return;
    }
    const GameObject& layer = *parent.segmentsParent;
    for (size_t i = 0; i < layer.ChildCount(); ++i) {
        GameObject* child = layer.Child(i);
        const ParsedName parsed = ParseSegmentName(child->name, segmentNamePrefix, girderLayer, parkBridge, bridgeWidth);
        if (!parsed.error.empty() || parsed.x < 0 || parsed.x >= bridgeWidth || parsed.z < 0 ||
            parsed.z >= bridgeLength) {
            continue;  // reported by ValidateScene before the scene starts
        }
        if (parsed.edgeAlt) {
            Log::Infof("SEG INFO 0: {} SEG INFO 1: {}", 0, parsed.rest);
        }
        SegmentData& data = type.segments[parsed.x][parsed.z];
        data = SegmentData{};
        data.segmentGO = child;
        // The save key uses the grid position, not the number in the name. Outside the park
        // bridge, "ConcreteSegment0.7" is therefore stored under lane 1. Changing the lane mapping
        // in ParseSegmentName would detach existing progress from its segments.
        data.segmentDone = Keys::LoadBool(Keys::SegmentKey(doneKey, bridgeName, parsed.x, parsed.z), false);
        ++segmentChanges;
        data.segmentSize = Keys::LoadFloat(Keys::SegmentKey(sizeKey, bridgeName, parsed.x, parsed.z), 0.0f);
        // Covers the plain concrete and edge names. Girders and alt edges get their length in
        // Restore, which scales the objects of both layers along z.
        if (parsed.edgeScale) {
            child->SetLocalScale({1.0f, 1.0f, data.segmentSize});
        }
    }
}

// Faults are logged here and not thrown, and whatever can still be placed is built.
void BridgeSegmentManager::DiscoverGrids() {
    if (Scene* scene = gameObject()->scene()) {
        ResolveParents(*scene);
    }
    const std::string& bridgeName = BridgeName();
    for (const std::string& fault : FindLayoutFaults(bridgeName)) {
        Log::Errorf("BridgeSegmentManager: {}", fault);
    }
    // Guards the allocation in BuildGrid against sizes that are unusable or too large.
    if (bridgeWidth <= 0 || bridgeLength <= 0 || static_cast<int64_t>(bridgeWidth) * bridgeLength > kMaxGridCells) {
        return;
    }
    for (const Segments& parent : segmentParentTypes) {
        for (SegmentType& type : segmentTypes) {
            if (type.segmentTypeName == parent.segmentName) {
                BuildGrid(parent, type, bridgeName);
            }
        }
    }
    // The axes are measured from placed objects, so this has to come after the grids are built.
    // Each layer gets its own, as the two may start at different positions.
    if (const SegmentType* girders = Girders()) {
        girderAxes = MeasureAxes(*girders);
    }
    if (const SegmentType* concrete = Concrete()) {
        concreteAxes = MeasureAxes(*concrete);
    }
}

// Takes cell [0, 0] as the origin and reads the spacing from its direct neighbours: lane 1 for z
// and row 1 for x. Without an object at [0, 0] the default axes are returned.
BridgeSegmentManager::GridAxes BridgeSegmentManager::MeasureAxes(const SegmentType& type) const {
    GridAxes axes;
    const auto at = [&type](size_t x, size_t z) -> const GameObject* {
        return x < type.segments.size() && z < type.segments[x].size() ? type.segments[x][z].segmentGO : nullptr;
    };
    const GameObject* origin = at(0, 0);
    if (!origin) {
        return axes;
    }
    axes.origin = origin->Position();
    // A single lane or row, or two objects on the same spot, keep the unit steps.
    if (const GameObject* nextLane = at(1, 0)) {
        // The sign is kept, so grids that run towards smaller coordinates work too. With lane 0 at
        // z 10 and lane 1 at z 8 the step is -2, and a position at z 6 gives -4 / -2 = lane 2.
        const float step = nextLane->Position().z - axes.origin.z;
        axes.laneStepZ = step != 0.0f ? step : axes.laneStepZ;
    }
    if (const GameObject* nextRow = at(0, 1)) {
        const float step = nextRow->Position().x - axes.origin.x;
        axes.rowStepX = step != 0.0f ? step : axes.rowStepX;
    }
    return axes;
}

// Brings the scene to the saved state. The order matters: the asphalt values come before
// CalcFlags, which reads them, and CalcFlags comes before the test for a finished bridge. That
// test in turn has to come before the milestone target is chosen.
void BridgeSegmentManager::Restore() {
    const std::string& bridgeName = BridgeName();
    // Separation segments.
    if (separationSegmentParent) {
        separationSegments.clear();
        for (size_t i = 0; i < separationSegmentParent->ChildCount(); ++i) {
            separationSegments.push_back(separationSegmentParent->Child(i));
        }
    }
    // The asphalt.
    asphaltSize = std::min(Keys::LoadFloat(Keys::AsphaltKey(bridgeName), 0.0f), static_cast<float>(bridgeLength));
    if (asphaltSegment) {
        asphaltSegment->SetLocalScale({asphaltSize, 1.0f, 1.0f});
    }
    // With 50 rows, a size of 12.4 gives row 12. The full size of 50 wraps to 0, and CalcFlags
    // relies on that: index 0 together with a size above 1 is its sign that the asphalt is
    // finished.
    lastRowIndexAsphalt = bridgeLength > 0 ? static_cast<int>(std::floor(asphaltSize)) % bridgeLength : 0;
    for (int row = 0; row < static_cast<int>(asphaltLayerDone.size()); ++row) {
        // The size test keeps row 0 unmarked when no asphalt has been laid, since the index is 0
        // in that case as well.
        asphaltLayerDone[row] = asphaltSize > 0.0f && row <= lastRowIndexAsphalt;
    }
    // Hide what is not built yet.
    if (separationObj) {
        separationObj->SetActive(false);
    }
    for (SegmentType& type : segmentTypes) {
        for (auto& lane : type.segments) {
            for (SegmentData& segment : lane) {
                // Tests the size and not segmentDone, so a segment that is partly built stays
                // visible.
                if (segment.segmentGO && segment.segmentSize == 0.0f) {
                    segment.segmentGO->SetActive(false);
                }
            }
        }
    }
    for (GameObject* separation : separationSegments) {
        separation->SetActive(false);
    }
    CalcFlags();
    for (SegmentType& type : segmentTypes) {
        for (auto& lane : type.segments) {
            for (SegmentData& segment : lane) {
                if (segment.segmentGO) {
                    segment.segmentGO->SetLocalScale({1.0f, 1.0f, segment.segmentSize});
                }
            }
        }
    }
    PlaceMachines();
    if (areaDoneFlagRed && areaDoneFlagBlue && areaDoneFlagYellow) {
        if (workerAreaParent) {
            workerAreaParent->SetActive(false);
        }
        isBridgeDone = true;
        HideUpgradesPanel();
    }
    // The percentage saved last, the start report of a fresh bridge and the next milestone.
    currentPercentage = GetPercentageDoneForBridge(bridgeName);
    const BridgeGameManager* game = BridgeGameManager::instance;
    const bool firstTime = game && game->firstTimeThisLevel;
    // The park bridge counts as fresh only at exactly 0 percent. Other bridges need the game
    // manager's first-time flag and less than 25 percent.
    const bool fresh = (bridgeName == kParkBridge && currentPercentage == 0.0f) ||
                       (bridgeName != kParkBridge && firstTime && currentPercentage < 25.0f);
    if (fresh && !segmentTypes.empty()) {
        Analytics::OnConstructionStarted();
        Analytics::OnFirstLevelStart();
    }
    // Picks the first milestone above the saved percentage, so one that was already passed is not
    // reported again: 60 leads to 75, and exactly 25 leads to 50. The value 1000 lies beyond any
    // percentage of the bridge and ends the reports, including the completion report for a bridge
    // that was finished when loaded.
    if (isBridgeDone) {
        percentageTrackingTarget = 1000.0f;
    } else if (currentPercentage >= 75.0f) {
        percentageTrackingTarget = 100.0f;
    } else if (currentPercentage >= 50.0f) {
        percentageTrackingTarget = 75.0f;
    } else if (currentPercentage >= 25.0f) {
        percentageTrackingTarget = 50.0f;
    } else {
        percentageTrackingTarget = 25.0f;
    }
    OptimizeGirders();
    OptimizeConcrete();
    GetLastRowGirder();
    GetLastRowConcrete();
    // On finished asphalt just row 0 is marked, so this finds no later row and leaves
    // lastRowIndexAsphalt at 0, keeping the sign of completion that CalcFlags looks for.
    GetLastRowAsphalt();
}

void BridgeSegmentManager::PlaceMachines() {
    if (BridgeMachinesManager* machines = BridgeMachinesManager::instance) {
        machines->PlaceMachines();
    }
}

void BridgeSegmentManager::DebugSegments() const {
    for (const SegmentType& type : segmentTypes) {
        for (size_t x = 0; x < type.segments.size(); ++x) {
            for (size_t z = 0; z < type.segments[x].size(); ++z) {
                const GameObject* object = type.segments[x][z].segmentGO;
                Log::Infof("SEGMENT: {},{} = {}", x, z, object ? object->name : "");
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Grid access

SegmentType* BridgeSegmentManager::Girders() {
    return segmentTypes.empty() || segmentTypes[0].segments.empty() ? nullptr : &segmentTypes[0];
}

SegmentType* BridgeSegmentManager::Concrete() {
    return segmentTypes.size() < 2 || segmentTypes[1].segments.empty() ? nullptr : &segmentTypes[1];
}

const SegmentType* BridgeSegmentManager::Girders() const {
    // The cast lets both overloads share one rule. It holds as long as the non-const version does
    // nothing but read.
    return const_cast<BridgeSegmentManager*>(this)->Girders();
}

const SegmentType* BridgeSegmentManager::Concrete() const {
    return const_cast<BridgeSegmentManager*>(this)->Concrete();
}

SegmentData* BridgeSegmentManager::GetSegmentData(SegmentIndex index, WorkerColor color) {
    return GetSegmentDataByIndex(index.coordX, index.coordZ, color);
}

// Gives write access to the cell. Code that changes segmentDone through this pointer must also
// raise segmentChanges, because the completion flags, row records and percentage are recounted
// only when that counter moves.
SegmentData* BridgeSegmentManager::GetSegmentDataByIndex(int x, int z, WorkerColor color) {
    return const_cast<SegmentData*>(FindSegment(x, z, color));
}

// Red looks in the girder layer and blue in the concrete layer, whatever the case of the layer's
// name. An index outside the grid gives null, so callers may pass unchecked coordinates.
const SegmentData* BridgeSegmentManager::FindSegment(int x, int z, WorkerColor color) const {
    const SegmentType* type = nullptr;
    // Only the red and blue teams build a grid that is looked up here.
    if (color != WorkerColor::RED && color != WorkerColor::BLUE) {
        return nullptr;
    }
    const std::string_view layer = color == WorkerColor::RED ? std::string_view("girder") : std::string_view("concrete");
    for (const SegmentType& candidate : segmentTypes) {
        if (IsLayerName(candidate.segmentTypeName, layer)) {
            type = &candidate;
            break;
        }
    }
    // The order of the tests matters: x must be known to be in range before segments[x] is read
    // for the row check.
    if (!type || x < 0 || z < 0 || x >= static_cast<int>(type->segments.size()) ||
        z >= static_cast<int>(type->segments[x].size())) {
        return nullptr;
    }
    return &type->segments[x][z];
}

// Calculated from the configured size and not from the grids: 2 layers of 4 x 50 give 400, whether
// or not the cells hold objects.
int BridgeSegmentManager::GetTotalCubes() const {
    return static_cast<int>(segmentTypes.size()) * bridgeWidth * bridgeLength;
}

// ---------------------------------------------------------------------------------------------
// Rows and flags

bool BridgeSegmentManager::IsRowDone(const SegmentType& type, int row) const {
    for (const auto& lane : type.segments) {
        if (row >= static_cast<int>(lane.size()) || !lane[row].segmentDone) {
            return false;
        }
    }
    return true;
}

// Asked every frame by the machines: one pass checks each unmarked row whose previous row is
// complete and finds the last complete row past 0 (row 0 is never reported; -1 when no other
// row is complete, and lastRow then keeps its value). Without a grid the records are only read.
int BridgeSegmentManager::RefreshRows(const SegmentType* type, std::vector<bool>& layerDone, int& lastRow,
                                      RowsSeen& seen) {
    // The records are part of the cache check because they can change without segmentChanges
    // moving, as when Restore fills the asphalt rows. Comparing a hash avoids keeping a second
    // copy of them.
    const size_t recordsHash = std::hash<std::vector<bool>>{}(layerDone);
    if (seen.valid && seen.type == type && seen.segmentChanges == segmentChanges &&
        seen.rowCount == layerDone.size() && seen.recordsHash == recordsHash) {
        // The index is written on a cached result too, so lastRow ends up the same as after a full
        // pass.
        if (seen.result >= 0) {
            lastRow = seen.result;
        }
        return seen.result;
    }
    int last = -1;
    bool previousDone = true;  // row 0 has no row before it
    bool marked = false;
    const int rows = static_cast<int>(layerDone.size());
    for (int row = 0; row < rows; ++row) {
        bool done = layerDone[row];
        // Rows are marked in sequence. If rows 0 and 1 are marked and the cells of 2 and 3 are
        // complete, both get marked in this pass, because previousDone is carried forward. If row
        // 2 is incomplete, row 3 stays unmarked even when its own cells are done.
        if (!done && previousDone && type && IsRowDone(*type, row)) {
            layerDone[row] = true;
            done = true;
            marked = true;
        }
        if (done && row >= 1) {
            last = row;
        }
        previousDone = done;
    }
    if (last >= 0) {
        lastRow = last;
    }
    seen.valid = true;
    seen.type = type;
    seen.segmentChanges = segmentChanges;
    seen.rowCount = layerDone.size();
    // The hash must describe the records as they are left, or the next call would miss the cache.
    // It is calculated again only when a row was marked.
    seen.recordsHash = marked ? std::hash<std::vector<bool>>{}(layerDone) : recordsHash;
    seen.result = last;
    return last;
}

int BridgeSegmentManager::GetLastRowGirder() {
    return RefreshRows(Girders(), girderLayerDone, lastRowIndexGirder, girderRowsSeen);
}

int BridgeSegmentManager::GetLastRowConcrete() {
    return RefreshRows(Concrete(), concreteLayerDone, lastRowIndexConcrete, concreteRowsSeen);
}

int BridgeSegmentManager::GetLastRowAsphalt() {
    // Asphalt has no cells to inspect, so no grid is passed and the row records are taken as they
    // stand.
    return RefreshRows(nullptr, asphaltLayerDone, lastRowIndexAsphalt, asphaltRowsSeen);
}

bool BridgeSegmentManager::IsGirderDone() const {
    const SegmentType* girders = Girders();
    if (!girders) {
        return true;  // nothing to build is all built
    }
    for (const auto& lane : girders->segments) {
        for (const SegmentData& segment : lane) {
            if (!segment.segmentDone) {
                return false;
            }
        }
    }
    return true;
}

bool BridgeSegmentManager::IsConcreteDone() const {
    const SegmentType* concrete = Concrete();
    if (!concrete) {
        return true;
    }
    for (const auto& lane : concrete->segments) {
        for (const SegmentData& segment : lane) {
            if (!segment.segmentDone) {
                return false;
            }
        }
    }
    return true;
}

// Sets the three area flags and updates the sliders of the areas still open. Nothing here clears a
// flag, so an area once finished stays finished, and its slider value is no longer written.
void BridgeSegmentManager::CalcFlags() {
    // Needed because IsGirderDone and IsConcreteDone answer true without a grid, which would mark
    // areas as finished in a scene that has no bridge.
    if (segmentTypes.empty()) {
        return;  // a scene without a bridge layout has no areas to finish
    }
    // Scanning both grids costs a visit to each cell, so it is repeated only after a segment
    // change; the asphalt test below is cheap and runs on each call.
    if (flagsChangesSeen != segmentChanges) {
        flagsChangesSeen = segmentChanges;
        girderLayerComplete = IsGirderDone();
        concreteLayerComplete = IsConcreteDone();
    }
    // Index 0 alone is ambiguous: it holds for asphalt that has barely started, such as size 0.6,
    // and for a full bridge, where the size wraps round. The size tells the two apart.
    if (lastRowIndexAsphalt == 0 && asphaltSize > 1.0f) {
        areaDoneFlagYellow = true;
    } else {
        completionSliderValues[static_cast<int>(WorkerColor::YELLOW)] =
            GetBoolArrayCompletionPercentage(asphaltLayerDone);
    }
    if (girderLayerComplete) {
        areaDoneFlagRed = true;
    } else {
        completionSliderValues[static_cast<int>(WorkerColor::RED)] = GetBoolArrayCompletionPercentage(girderLayerDone);
    }
    if (concreteLayerComplete) {
        areaDoneFlagBlue = true;
    } else {
        completionSliderValues[static_cast<int>(WorkerColor::BLUE)] =
            GetBoolArrayCompletionPercentage(concreteLayerDone);
    }
}

// Finds the first open row by binary search and returns its index as a share of the last index.
// This relies on the finished rows forming one block from row 0. For five rows with the first
// three done, mid is 2, then lo becomes 3 and mid 3 is the first open row, giving 3 / 4 = 0.75.
float BridgeSegmentManager::GetBoolArrayCompletionPercentage(const std::vector<bool>& rows) {
    const int length = static_cast<int>(rows.size());
    // Handled apart because the division at the end would be by zero for a single row.
    if (length <= 1) {
        return length == 1 && rows[0] ? 1.0f : 0.0f;
    }
    int lo = 0;
    int hi = length - 1;
    int mid = 0;
    while (true) {
        mid = (lo + hi) / 2;
        if (!rows[mid] && (mid == 0 || rows[mid - 1])) {
            break;
        }
        if (rows[mid]) {
            // Together with the matching test below, this ends the search before lo passes hi, so
            // mid stays a valid index even when the records have gaps. It is also the way out when
            // each row is done: mid is then the last row and the result is 1.
            if (mid >= hi) {
                break;
            }
            lo = mid + 1;
        } else {
            if (lo >= mid) {
                break;
            }
            hi = mid - 1;
        }
    }
    return static_cast<float>(mid) / static_cast<float>(length - 1);
}

// ---------------------------------------------------------------------------------------------
// Percentage, milestones, the frame

float BridgeSegmentManager::GetPercentageDone() {
    // The counts change only with the segments; the asphalt grows between them.
    if (countsChangesSeen != segmentChanges) {
        countsChangesSeen = segmentChanges;
        countedCells = 0;
        countedDone = 0;
        for (const SegmentType& type : segmentTypes) {
            for (const auto& lane : type.segments) {
                countedCells += static_cast<int>(lane.size());
                for (const SegmentData& segment : lane) {
                    countedDone += segment.segmentDone ? 1 : 0;
                }
            }
        }
    }
    const int cells = countedCells;
    const int done = countedDone;
    const float percentage = (static_cast<float>(done) + asphaltSize) /
                             static_cast<float>(cells + bridgeLength) * 100.0f;
    // Every frame asks; the store only needs to hear of a change.
    if (percentage != savedPercentage) {
        savedPercentage = percentage;
        Keys::SaveFloat(Keys::BridgeKey(Keys::PROGRESS_PERCENTAGE, BridgeName()), percentage);
    }
    return percentage;
}

// Reads the store by name, so it can also be asked about a bridge that is not loaded; without a
// saved value the answer is 0.
float BridgeSegmentManager::GetPercentageDoneForBridge(const std::string& bridgeName) {
    return Keys::LoadFloat(Keys::BridgeKey(Keys::PROGRESS_PERCENTAGE, bridgeName), 0.0f);
}

// Nothing is left to buy on a finished bridge.
void BridgeSegmentManager::HideUpgradesPanel() {
    BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
    // Update calls this on each frame once the bridge is done, so the panel is switched off only
    // when it is showing, including after it has been opened again.
    if (canvas && canvas->upgradesPanel && canvas->upgradesPanel->activeSelf()) {
        canvas->upgradesPanel->SetActive(false);
    }
}

// Refreshes the flags first, then the percentage, and then reports progress. Once the three areas
// are finished it returns early, so the milestones below apply to a bridge still being built.
void BridgeSegmentManager::Update() {
    if (segmentTypes.empty()) {
        return;  // a scene without a bridge layout has nothing to measure or report
    }
    CalcFlags();
    // The share changes only when a segment finishes or the asphalt grows.
    if (percentageChangesSeen != segmentChanges || asphaltSize != percentageAsphaltSize) {
        currentPercentage = GetPercentageDone();
        percentageChangesSeen = segmentChanges;
        percentageAsphaltSize = asphaltSize;
    }
    if (areaDoneFlagRed && areaDoneFlagBlue && areaDoneFlagYellow) {
        if (workerAreaParent) {
            workerAreaParent->SetActive(false);
        }
        isBridgeDone = true;
        HideUpgradesPanel();
        // Completion is reported once: moving the target to 1000 makes this test fail on later
        // frames. Restore sets the same value for a bridge that was already finished when loaded.
        if (percentageTrackingTarget == 100.0f) {
            Analytics::OnConstructionCompleted();
            Analytics::OnLevelComplete();
            percentageTrackingTarget = 1000.0f;
        }
        return;
    }
    // At most one milestone a frame, in order.
    if (currentPercentage >= percentageTrackingTarget && percentageTrackingTarget < 100.0f) {
        if (percentageTrackingTarget == 25.0f) {
            Analytics::OnConstructionComplete25();
            percentageTrackingTarget = 50.0f;
        } else if (percentageTrackingTarget == 50.0f) {
            Analytics::OnConstructionComplete50();
            percentageTrackingTarget = 75.0f;
        } else {
            Analytics::OnConstructionComplete75();
            percentageTrackingTarget = 100.0f;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Walking height

// Lanes lie along world z and rows along world x in the bridge scenes: the position is read on
// each axis against the layer's own grid, rounded to the closest lane and row and kept inside
// the grid.
const SegmentData* BridgeSegmentManager::SegmentUnder(const glm::vec3& position, WorkerColor color,
                                                      const GridAxes& axes) const {
    const auto index = [](float offset, float step, int count) {
        // Adding one half before the cast rounds to the closest index: an offset of 5.2 with step
        // 2 gives 2.6 + 0.5 = 3.1, so 3. Positions beyond either end are held at the first or last
        // index. The inner maximum keeps the upper limit from falling below 0, which std::clamp
        // does not allow. The step must not be zero, and MeasureAxes does not store a zero step.
        return std::clamp(static_cast<int>(offset / step + 0.5f), 0, std::max(count - 1, 0));
    };
    const int lane = index(position.z - axes.origin.z, axes.laneStepZ, bridgeWidth);
    const int row = index(position.x - axes.origin.x, axes.rowStepX, bridgeLength);
    return FindSegment(lane, row, color);
}

float BridgeSegmentManager::GetLayerPosYGirder(const glm::vec3& position) const {
    const SegmentData* segment = SegmentUnder(position, WorkerColor::RED, girderAxes);
    return segment && segment->segmentGO ? segment->segmentGO->Position().y + 1.0f : 1.0f;
}

// Works as for girders, but measures with the concrete layer's own axes, so the same position can
// fall on a different lane or row than it does in the girder grid.
float BridgeSegmentManager::GetLayerPosYConcrete(const glm::vec3& position) const {
    const SegmentData* segment = SegmentUnder(position, WorkerColor::BLUE, concreteAxes);
    return segment && segment->segmentGO ? segment->segmentGO->Position().y + 1.0f : 1.0f;
}

}  // namespace bw
