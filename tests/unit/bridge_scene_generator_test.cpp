// The bridge scene generator: the checked-in scenes are exactly what the descriptions give,
// the segment names follow each bridge's grammar and rows run toward lower world x.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "construction/bridge_scene_generator.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

json SmallDescription(const std::string& bridgeName) {
    json description = json::parse(R"({
        "scene": "small.json", "bridgeName": "", "segmentNamePrefix": "S_",
        "bridgeWidth": 4, "bridgeLength": 10, "laneSpacing": 1.5,
        "heights": {"girder": 0.0, "concrete": 0.3, "asphalt": 0.4},
        "colors": {"girder": "#FF0000", "concrete": "#CCCCCC", "asphalt": "#333333",
                   "water": "#0000FF", "bank": "#00FF00"},
        "camera": {"position": [1, 2, 3], "rotation": [40, 0, 0], "orthographicSize": 10}
    })");
    description["bridgeName"] = bridgeName;
    return description;
}

json SmallCommon() {
    return {{"include_templates", json::array()}, {"templates", json::object()}, {"objects", json::array()}};
}

const json* FindObject(const json& objects, const std::string& name) {
    for (const json& object : objects) {
        if (object["name"] == name) return &object;
    }
    return nullptr;
}

TEST(BridgeSceneGenerator, CheckedInScenesAreWhatTheDescriptionsGenerate) {
    const fs::path source = BW_SOURCE_DIR;
    const fs::path output = fs::path(::testing::TempDir()) / ("bw_scenegen_" + std::to_string(::getpid()));
    fs::create_directories(output);

    const auto written = BridgeSceneGenerator::GenerateAll(source / "scenes" / "bridges", output);
    ASSERT_GE(written.size(), 3u);
    for (const fs::path& file : written) {
        SCOPED_TRACE(file.filename().string() + ": run bridgewright-scenegen and check the scene in");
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
        ASSERT_EQ(concrete["children"].size(), 40u);
        // Cells are written row by row, lane by lane.
        const json& cell = concrete["children"][7 * 4 + c.lane];
        EXPECT_EQ(cell["name"], c.name);
        EXPECT_EQ(cell["position"], json::array({-7.0, 0.3, (c.lane - 1.5) * 1.5}));
    }
}

TEST(BridgeSceneGenerator, GirdersCoverTheGridAndRowsRunTowardLowerX) {
    const json scene = BridgeSceneGenerator::Generate(SmallDescription("M_Bridge"), SmallCommon());
    const json& bridge = *FindObject(scene["objects"], "Bridge");
    const json& girders = *FindObject(bridge["children"], "Girders");
    ASSERT_EQ(girders["children"].size(), 40u);
    EXPECT_EQ(girders["children"][0]["name"], "S_GirderSegment0.0");
    EXPECT_EQ(girders["children"][39]["name"], "S_GirderSegment3.9");
    const double firstX = girders["children"][0]["position"][0].get<double>();
    const double lastX = girders["children"][39]["position"][0].get<double>();
    EXPECT_DOUBLE_EQ(firstX - lastX, 9.0);

    const json& manager = bridge["components"][0];
    EXPECT_EQ(manager["bridgeWidth"], 4);
    EXPECT_EQ(manager["bridgeLength"], 10);
    EXPECT_EQ(manager["segmentNamePrefix"], "S_");
}

TEST(BridgeSceneGenerator, ADescriptionWithoutAFieldNamesIt) {
    json description = SmallDescription("M_Bridge");
    description.erase("bridgeLength");
    try {
        BridgeSceneGenerator::Generate(description, SmallCommon());
        FAIL() << "expected an error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("\"bridgeLength\""), std::string::npos) << error.what();
    }
}

TEST(BridgeSceneGenerator, APrefixThatWouldReadAsAnEdgeIsRefused) {
    json description = SmallDescription("M_Bridge");
    description["segmentNamePrefix"] = "Alt_";
    EXPECT_THROW(BridgeSceneGenerator::Generate(description, SmallCommon()), std::runtime_error);
}

}  // namespace
}  // namespace bw
