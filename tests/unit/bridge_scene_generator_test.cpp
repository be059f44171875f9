// The bridge scene generator: the checked-in scenes are exactly what the descriptions give,
// the segment names follow each bridge's grammar and rows run toward lower world x.

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "construction/bridge_scene_generator.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// Binary mode keeps line endings as they are on disk, so comparing two results compares the files
// byte for byte. A file that cannot be opened gives an empty string instead of an error.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A bridge of 4 lanes and 20 rows, so each full layer has 80 cells. With a lane spacing of 2.0 the
// lanes lie at z = -3, -1, 1 and 3. The tests below rely on these numbers and on the heights, so
// changing a value here means changing their expectations too.
json SmallDescription(const std::string& bridgeName) {
    json description = json::parse(R"({
        "scene": "small.json", "bridgeName": "", "segmentNamePrefix": "S_",
        "bridgeWidth": 4, "bridgeLength": 20, "laneSpacing": 2.0,
        "heights": {"girder": 0.0, "concrete": 0.3, "asphalt": 0.4},
        "colors": {"girder": "#FF0000", "concrete": "#CCCCCC", "asphalt": "#333333",
                   "water": "#0000FF", "bank": "#00FF00"},
        "camera": {"pitch": 40, "orthographicSize": 12},
        "decorationPriceUnit": 50
    })");
    // The raw string leaves the name empty. It is set here because the bridge's name decides which
    // grammar the segment names follow.
    description["bridgeName"] = bridgeName;
    return description;
}

// Grass height on the banks.
constexpr double kBankTopForTest = 0.38;

// The shared part with nothing in it, so an object a test finds in the scene was not carried over
// from here.
json SmallCommon() {
    return {{"include_templates", json::array()}, {"templates", json::object()}, {"objects", json::array()}};
}

// Looks only at the direct elements of the array and returns the first match. The pointer points
// into the caller's json, so that json must outlive it and stay unchanged. Each object needs a
// "name", because operator[] on a const json does not allow for a missing key.
const json* FindObject(const json& objects, const std::string& name) {
    for (const json& object : objects) {
        if (object["name"] == name) return &object;
    }
    return nullptr;
}

// The object at a path of names from the scene's roots, "Traffic/Paths/CarOutStart".
const json* FindPath(const json& scene, const std::string& path) {
    // The list the next name is searched in. It turns null after an object without children, so a
    // leaf may end a path but a further name after it gives null. An empty path has no names and
    // also gives null.
    const json* objects = &scene["objects"];
    const json* found = nullptr;
    std::istringstream names(path);
    for (std::string name; std::getline(names, name, '/');) {
        found = objects ? FindObject(*objects, name) : nullptr;
        if (!found) return nullptr;
        objects = found->contains("children") ? &(*found)["children"] : nullptr;
    }
    return found;
}

// Returns the first component of the type, or null both when there is no such component and when
// the object has no component list at all.
const json* FindComponent(const json& object, const std::string& type) {
    if (!object.contains("components")) return nullptr;
    for (const json& component : object["components"]) {
        if (component["type"] == type) return &component;
    }
    return nullptr;
}

// Calls visit for every object of a tree, with its path.
void ForEachObject(const json& object, const std::string& path, const std::function<void(const json&, const std::string&)>& visit) {
    // The parent is visited before its children, depth first. The path only grows by child names,
    // so the caller chooses how the root is shown.
    visit(object, path);
    if (!object.contains("children")) return;
    for (const json& child : object["children"]) {
        ForEachObject(child, path + "/" + child["name"].get<std::string>(), visit);
    }
}

// Malformed JSON makes parse throw, which fails the calling test instead of giving it an empty
// document.
json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

TEST(BridgeSceneGenerator, CheckedInScenesAreWhatTheDescriptionsGenerate) {
    const fs::path source = BW_SOURCE_DIR;
    // The process id keeps test processes that run at the same time from writing into each other's
    // folder.
    const fs::path output = fs::path(::testing::TempDir()) / ("bw_scenegen_" + std::to_string(::getpid()));
    fs::create_directories(output);

    const auto written = BridgeSceneGenerator::GenerateAll(source / "scenes" / "bridges", source / "scenes" / "canvas", output);
    // Without this minimum an empty result would skip the loop and the test would pass without
    // comparing anything.
    ASSERT_GE(written.size(), 3u);
    for (const fs::path& file : written) {
        SCOPED_TRACE(file.filename().string() + ": run bridgewright-scenegen and check the scene in");
        // The generated file is matched to the checked-in one by file name alone. Comparing inside
        // EXPECT_TRUE keeps two whole scenes out of the failure message; the trace above names the
        // file.
        EXPECT_TRUE(ReadFile(file) == ReadFile(source / "scenes" / file.filename()));
    }
    fs::remove_all(output);
}

TEST(BridgeSceneGenerator, ConcreteNamesFollowTheBridgesGrammar) {
    struct Case {
        const char* bridge;
        int lane;
        const char* name;
    };
    // The row is 7 in each case, the part after the dot. The number before it is not always the
    // lane: on "Park Bridge" lanes 0 to 2 are numbered and only lane 3 is an edge, while on
    // "M_Bridge" lane 0 is the alternate edge, so lane 1 becomes segment 0 and lane 2 segment 1.
    const Case cases[] = {
        {"Park Bridge", 0, "S_ConcreteSegment0.7"}, {"Park Bridge", 2, "S_ConcreteSegment2.7"},
        {"Park Bridge", 3, "S_ConcreteEdge.7"},     {"M_Bridge", 0, "S_ConcreteEdgeAlt.7"},
        {"M_Bridge", 1, "S_ConcreteSegment0.7"},    {"M_Bridge", 2, "S_ConcreteSegment1.7"},
        {"M_Bridge", 3, "S_ConcreteEdge.7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bridge) + " lane " + std::to_string(c.lane));
        const json scene = BridgeSceneGenerator::Generate(SmallDescription(c.bridge), SmallCommon());
        const json& bridge = *FindObject(scene["objects"], "Bridge");
        const json& concrete = *FindObject(bridge["children"], "Concrete");
        // Also guards the indexing below, which goes up to 7 * 4 + 3 = 31.
        ASSERT_EQ(concrete["children"].size(), 80u);
        // Cells are written row by row, lane by lane.
        const json& cell = concrete["children"][7 * 4 + c.lane];
        EXPECT_EQ(cell["name"], c.name);
        // Row 7 lies at x = -7, one unit per row toward lower x, and 0.3 is the concrete height of
        // the description. The lanes are centred on z = 0: lane 0 gives (0 - 1.5) * 2 = -3 and
        // lane 3 gives 3.
        EXPECT_EQ(cell["position"], json::array({-7.0, 0.3, (c.lane - 1.5) * 2.0}));
    }
}

TEST(BridgeSceneGenerator, GirdersCoverTheGridAndRowsRunTowardLowerX) {
    const json scene = BridgeSceneGenerator::Generate(SmallDescription("M_Bridge"), SmallCommon());
    const json& bridge = *FindObject(scene["objects"], "Bridge");
    const json& girders = *FindObject(bridge["children"], "Girders");
    ASSERT_EQ(girders["children"].size(), 80u);
    EXPECT_EQ(girders["children"][0]["name"], "S_GirderSegment0.0");
    // Girder names give the lane, then the row. Index 79 is 19 * 4 + 3, so lane 3 of row 19.
    // Girders have no edge names, even on this bridge.
    EXPECT_EQ(girders["children"][79]["name"], "S_GirderSegment3.19");
    const double firstX = girders["children"][0]["position"][0].get<double>();
    const double lastX = girders["children"][79]["position"][0].get<double>();
    // First minus last is positive only if x falls as the rows go on; 20 rows one unit apart span
    // 19.
    EXPECT_DOUBLE_EQ(firstX - lastX, 19.0);

    // The manager has to be the bridge's first component. Its size and prefix must repeat the
    // description, since they describe the same grid as the girder names above.
    const json& manager = bridge["components"][0];
    EXPECT_EQ(manager["bridgeWidth"], 4);
    EXPECT_EQ(manager["bridgeLength"], 20);
    EXPECT_EQ(manager["segmentNamePrefix"], "S_");
}

// Where a deck point appears on screen, in half screen heights above the centre, for the camera
// at cameraPosition looking along -x and down at pitch degrees.
double ScreenHeightOf(double deckX, double deckY, const json& cameraPosition, double pitch, double size) {
    const double radians = pitch * 3.14159265358979 / 180.0;
    // The middle of the view meets the plane y = deckY at a horizontal distance of height /
    // tan(pitch) from the camera, toward lower x.
    const double centreX = cameraPosition[0].get<double>() - (cameraPosition[1].get<double>() - deckY) / std::tan(radians);
    // Ground distance along the view is foreshortened by sin(pitch), and the orthographic size is
    // half the screen height. A point 6 units beyond the centre at pitch 30 and size 12 appears at
    // 6 * 0.5 / 12 = 0.25; 1 would be the top edge and -1 the bottom.
    return (centreX - deckX) * std::sin(radians) / size;
}

TEST(BridgeSceneGenerator, TheCameraScrollsFromRowZeroToTheLastRowWithParticlesLeftToTheirCamera) {
    const json scene = BridgeSceneGenerator::Generate(SmallDescription("M_Bridge"), SmallCommon());
    const json* controller = FindPath(scene, "CameraController");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ((*controller)["rotation"], json::array({40, -90, 0})) << "looking along -x, toward the far end";
    const json& camera = *FindComponent(*controller, "Camera");
    // Only the default layer is drawn here, so effects on the "ParticleEffect" layer stay out of
    // this camera. EveryParticleEffectIsOnTheParticleLayer checks the other half of that rule.
    EXPECT_EQ(camera["cullingMask"], json::array({"Default"}));
    const json& scroll = *FindComponent(*controller, "CameraScrollAndZoom");
    EXPECT_EQ(scroll["mainCam"], "CameraController");
    // The scroll component refers to its end points by path from the scene's roots, the form
    // FindPath takes.
    const json* start = FindPath(scene, scroll["startPoint"]);
    const json* end = FindPath(scene, scroll["endPoint"]);
    ASSERT_TRUE(start && end);
    EXPECT_EQ((*controller)["position"], (*start)["position"]) << "the view starts at the start of the scroll";

    const double size = camera["orthographicSize"];
    // Slightly above the description's asphalt height of 0.4.
    const double deckY = 0.43;
    const double rowZero = ScreenHeightOf(0.0, deckY, (*start)["position"], 40, size);
    EXPECT_LT(rowZero, 0.0) << "row 0 below the centre, the bridge ahead above it";
    EXPECT_GT(rowZero, -0.4) << "but clear of the upgrade panel";
    // The last row is row 19, at x = -19. At the end of the scroll it has to fall in the same band
    // below the centre as row 0 does at the start.
    const double lastRow = ScreenHeightOf(-19.0, deckY, (*end)["position"], 40, size);
    EXPECT_LT(lastRow, 0.0);
    EXPECT_GT(lastRow, -0.4);
    EXPECT_GT(ScreenHeightOf(-19.0 - 10.0, kBankTopForTest, (*end)["position"], 40, size), 0.0)
        << "the far bank shows above the last row";
}

TEST(BridgeSceneGenerator, TrafficCrossesTheBridgeAndShipsPassBetweenThePiers) {
    const json scene = BridgeSceneGenerator::Generate(SmallDescription("M_Bridge"), SmallCommon());
    const json& traffic = *FindComponent(*FindPath(scene, "Traffic"), "BridgeTraffic");
    // The last row is centred on x = -19 and rows are one unit apart, so the deck ends half a unit
    // further on.
    const double farEnd = -19.5;
    // Four lanes of 2.0 make a deck 8 wide, centred on z = 0.
    const double halfDeck = 4.0;
    std::vector<double> pierX;
    // Only x matters for the piers, because ships travel along z at a constant x.
    for (const json& pier : (*FindPath(scene, "Piers"))["children"]) pierX.push_back(pier["position"][0]);
    // With no piers the clearance check below would pass without testing anything.
    ASSERT_FALSE(pierX.empty());
    int ships = 0;
    for (const json& path : traffic["paths"]) {
        SCOPED_TRACE(path.dump());
        const json* start = FindPath(scene, path["start"]);
        const json* end = FindPath(scene, path["end"]);
        ASSERT_TRUE(start && end);
        const json& from = (*start)["position"];
        const json& to = (*end)["position"];
        if (path["pathType"] == "Ship") {
            ++ships;
            EXPECT_EQ(from[0], to[0]) << "straight across";
            EXPECT_GT(std::abs(from[2].get<double>()), halfDeck + 5);
            // A negative product means the two z values have opposite signs, so the path crosses
            // under the deck whichever side it starts from.
            EXPECT_LT(from[2].get<double>() * to[2].get<double>(), 0.0) << "from one side of the bridge to the other";
            EXPECT_LT(from[0].get<double>(), 0.0);
            EXPECT_GT(from[0].get<double>(), farEnd);
            for (const double x : pierX) EXPECT_GT(std::abs(from[0].get<double>() - x), 1.5) << "clear of the pier at " << x;
            EXPECT_LT(from[1].get<double>(), -1.0) << "on the water";
            // The checks after this are for traffic on the deck, which a ship's path would fail.
            continue;
        }
        // Over the deck from bank to bank, past both ends of the bridge.
        EXPECT_EQ(from[2], to[2]);
        EXPECT_LT(std::abs(from[2].get<double>()), halfDeck);
        // Taking the larger and the smaller x lets a path run in either direction. It has to begin
        // and end at least 10 units off the bridge, here beyond x = 10 and x = -29.5.
        EXPECT_GT(std::max(from[0].get<double>(), to[0].get<double>()), 10.0);
        EXPECT_LT(std::min(from[0].get<double>(), to[0].get<double>()), farEnd - 10.0);
        EXPECT_GT(from[1].get<double>(), 0.4) << "on the road";
        const double yaw = (*start)["rotation"][1];
        // Yaw -90 faces lower x, as the camera does, and 90 faces higher x.
        EXPECT_EQ(yaw, to[0] < from[0] ? -90.0 : 90.0) << "facing the way it goes";
    }
    EXPECT_EQ(ships, 2);
    for (const char* kind : {"cars", "ships", "trains", "pedestrians"}) EXPECT_FALSE(traffic[kind].empty()) << kind;
}

TEST(BridgeSceneGenerator, EveryParticleEffectIsOnTheParticleLayer) {
    // The main camera leaves that layer out; an effect on another layer would be drawn twice.
    const fs::path source = BW_SOURCE_DIR;
    // Templates are scanned as well as one scene, because an effect may be defined in a template.
    // The order in which the directory is listed does not matter to the checks.
    std::vector<fs::path> files = {source / "scenes" / "park_bridge.json"};
    for (const auto& entry : fs::directory_iterator(source / "scenes" / "templates")) files.push_back(entry.path());
    int effects = 0;
    for (const fs::path& file : files) {
        const json document = ReadJson(file);
        auto check = [&](const json& object, const std::string& path) {
            if (!FindComponent(object, "ParticleEffect")) return;
            ++effects;
            // A missing layer reads as an empty string and fails too, so each effect has to state
            // its layer.
            EXPECT_EQ(object.value("layer", ""), "ParticleEffect") << file.filename().string() << ": " << path;
        };
        // "templates" is an object keyed by name, while "objects" is an array of named roots. A
        // file may have either or both. The "@" marks a template's path in failure messages.
        if (document.contains("templates")) {
            for (const auto& [name, root] : document["templates"].items()) ForEachObject(root, "@" + name, check);
        }
        if (document.contains("objects")) {
            for (const json& root : document["objects"]) ForEachObject(root, root["name"], check);
        }
    }
    // Shows that the scan found effects at all; otherwise a renamed component type would let the
    // test pass with nothing checked.
    EXPECT_GE(effects, 10);
}

TEST(BridgeSceneGenerator, ADescriptionWithoutAFieldNamesIt) {
    json description = SmallDescription("M_Bridge");
    description.erase("bridgeLength");
    try {
        BridgeSceneGenerator::Generate(description, SmallCommon());
        FAIL() << "expected an error";
    } catch (const std::runtime_error& error) {
        // The quotes are part of the search, so the message has to give the exact field name and
        // not just a longer word containing it.
        EXPECT_NE(std::string(error.what()).find("\"bridgeLength\""), std::string::npos) << error.what();
    }
}

TEST(BridgeSceneGenerator, APrefixThatWouldReadAsAnEdgeIsRefused) {
    json description = SmallDescription("M_Bridge");
    // Edge names contain "Alt", as in "S_ConcreteEdgeAlt.7", so a prefix with that text would make
    // ordinary segments look like edges. The generator has to throw instead of writing such names.
    description["segmentNamePrefix"] = "Alt_";
    EXPECT_THROW(BridgeSceneGenerator::Generate(description, SmallCommon()), std::runtime_error);
}

}  // namespace
// The object at a path of the scene ("Decorations/Kiosk"), or null.
const json* FindObjectAt(const json& objects, const std::string& path) {
    // Unlike FindPath this starts from an array of objects, not from the whole scene, and it also
    // searches for empty names, so a trailing slash gives null.
    const json* list = &objects;
    const json* found = nullptr;
    size_t from = 0;
    while (from <= path.size()) {
        // For the last name find returns npos, which min turns into the end of the string. In
        // "Decorations/Kiosk" the first name ends at 11 and the second at 17; from then becomes
        // 18, past the size of 17, and the loop stops.
        const size_t slash = std::min(path.find('/', from), path.size());
        found = FindObject(*list, path.substr(from, slash - from));
        if (!found) return nullptr;
        from = slash + 1;
        // Leaving before the children check lets the last object of a path be a leaf.
        if (from > path.size()) break;
        if (!found->contains("children")) return nullptr;
        list = &found->at("children");
    }
    return found;
}

TEST(BridgeSceneGenerator, DecorationsUnlockAlongTheAsphaltWithRisingPricesAndFencedPlots) {
    const json scene = BridgeSceneGenerator::Generate(SmallDescription("M_Bridge"), SmallCommon());
    const json* decorations = FindObject(scene["objects"], "Decorations");
    ASSERT_NE(decorations, nullptr);
    const json& manager = decorations->at("components")[0];
    ASSERT_EQ(manager["type"], "BridgeDecorationManager");
    const json& records = manager["upgradeData"];
    const json& objects = manager["upgradeGOs"];
    ASSERT_GE(records.size(), 8u);
    // The two lists are parallel: record i describes the object whose path is at index i.
    ASSERT_EQ(objects.size(), records.size());

    int free = 0;
    int lastLayer = 0;
    // Only paid records update this, so a free one in between does not reset the rising price.
    int lastCost = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const json& record = records[i];
        SCOPED_TRACE(record["name"].get<std::string>());
        const int layer = record["availableFromLayerIndex"];
        const int cost = record["cost"];
        EXPECT_GE(layer, lastLayer) << "the list follows the asphalt";
        // 20 is the bridge's length in rows, so no decoration waits for asphalt beyond its end.
        EXPECT_LE(layer, 20);
        lastLayer = layer;
        if (record["isFree"]) {
            ++free;
            EXPECT_EQ(cost, 0);
        } else {
            // Prices may stay equal but not fall, and the first paid one costs at least one unit
            // of 50.
            EXPECT_GE(cost, std::max(lastCost, 50));
            EXPECT_EQ(cost % 50, 0) << "a whole number of price units";
            lastCost = cost;
        }
        const json* object = FindObjectAt(scene["objects"], objects[i].get<std::string>());
        ASSERT_NE(object, nullptr) << objects[i];
        // An object without an "active" field counts as active, so the generator has to write
        // false explicitly.
        EXPECT_EQ(object->value("active", true), false) << "hidden until bought";
        EXPECT_FALSE(object->value("children", json::array()).empty()) << "it shows something";
    }
    EXPECT_GE(free, 1);
    EXPECT_LE(free, 2);

    // Every fence stands on a decoration's plot; the end-of-bridge objects wait for the end.
    ASSERT_EQ(manager["hidderUpgradeGOs"].size(), manager["hidderGOs"].size());
    ASSERT_FALSE(manager["hidderGOs"].empty());
    for (size_t i = 0; i < manager["hidderGOs"].size(); ++i) {
        const json* fence = FindObjectAt(scene["objects"], manager["hidderGOs"][i].get<std::string>());
        const json* plot = FindObjectAt(scene["objects"], manager["hidderUpgradeGOs"][i].get<std::string>());
        ASSERT_NE(fence, nullptr);
        ASSERT_NE(plot, nullptr);
        // Fence i and plot i come from parallel lists, and the positions must match exactly.
        EXPECT_EQ(fence->at("position"), plot->at("position"));
    }
    ASSERT_GE(manager["autoUpgradeGOs"].size(), 2u);
    // Each object upgraded automatically needs its own entry that says whether it waits for the
    // end.
    ASSERT_EQ(manager["autoUpgradeAtTheEnd"].size(), manager["autoUpgradeGOs"].size());
    for (const json& path : manager["autoUpgradeGOs"]) {
        const json* object = FindObjectAt(scene["objects"], path.get<std::string>());
        ASSERT_NE(object, nullptr) << path;
        EXPECT_EQ(object->value("active", true), false);
    }
}

TEST(BridgeSceneGenerator, ADecorationPriceUnitBelowOneIsRefused) {
    json description = SmallDescription("M_Bridge");
    // Zero is the nearest value that must be refused; with it each price, as a multiple of the
    // unit, would be 0.
    description["decorationPriceUnit"] = 0;
    EXPECT_THROW(BridgeSceneGenerator::Generate(description, SmallCommon()), std::runtime_error);
}

}  // namespace bw
