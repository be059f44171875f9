#include "construction/bridge_scene_generator.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bw {

namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Small objects and arrays go on one line; bigger ones are broken up.
constexpr size_t kOneLineWidth = 300;

// Rounded to 1/10000, so the written numbers carry no float noise.
double Round(double value) {
    const double rounded = std::round(value * 10000.0) / 10000.0;
    return rounded == 0.0 ? 0.0 : rounded;
}

json Vec(double x, double y, double z) {
    return json::array({Round(x), Round(y), Round(z)});
}

const json& Require(const json& description, const char* field) {
    if (!description.contains(field)) {
        throw std::runtime_error(std::string("bridge description: missing field \"") + field + "\"");
    }
    return description.at(field);
}

template <class T>
T RequireAs(const json& description, const char* field) {
    try {
        return Require(description, field).get<T>();
    } catch (const json::exception&) {
        throw std::runtime_error(std::string("bridge description: field \"") + field + "\" has the wrong type");
    }
}

json Mesh(const char* kind, const std::string& color, const json& position, const json& scale) {
    json mesh = {{"name", "Mesh"}};
    if (position != Vec(0, 0, 0)) mesh["position"] = position;
    mesh["scale"] = scale;
    mesh["components"] = json::array({{{"type", "MeshRenderer"}, {"mesh", kind}, {"color", color}}});
    return mesh;
}

json Point(const std::string& name, const json& position) {
    return {{"name", name}, {"position", position}};
}

json Path(const std::string& name, const std::vector<json>& points) {
    json path = {{"name", name}, {"children", json::array()}};
    for (size_t i = 0; i < points.size(); ++i) {
        path["children"].push_back(Point("Point" + std::to_string(i), points[i]));
    }
    return path;
}

json ParticleHolder(int count, double lifetime, double speed, double size) {
    json holder = {{"name", "Particles"}, {"children", json::array()}};
    for (int i = 0; i < count; ++i) {
        holder["children"].push_back(
            {{"name", "Effect" + std::to_string(i)},
             {"components", json::array({{{"type", "ParticleEffect"},
                                          {"startLifetime", json::array({Round(lifetime * 0.5), Round(lifetime)})},
                                          {"startSpeed", Round(speed)},
                                          {"startSize", Round(size)},
                                          {"gravityModifier", 0.2},
                                          {"emissionRate", 12}}})}});
    }
    return holder;
}

// The bridge's own numbers, read once.
struct Layout {
    std::string bridgeName;
    std::string prefix;
    int width = 0;
    int length = 0;
    double laneSpacing = 1.0;
    double girderY = 0.0;
    double concreteY = 0.0;
    double asphaltY = 0.0;
    std::string girderColor;
    std::string concreteColor;
    std::string asphaltColor;
    std::string waterColor;
    std::string bankColor;

    double LaneZ(double lane) const { return (lane - (width - 1) * 0.5) * laneSpacing; }
    static double RowX(double row) { return -row; }
    double DeckWidth() const { return width * laneSpacing; }
    double EndX() const { return RowX(length - 1) - 0.5; }  // far edge of the last row
};

Layout ReadLayout(const json& description) {
    Layout layout;
    layout.bridgeName = RequireAs<std::string>(description, "bridgeName");
    layout.prefix = RequireAs<std::string>(description, "segmentNamePrefix");
    layout.width = RequireAs<int>(description, "bridgeWidth");
    layout.length = RequireAs<int>(description, "bridgeLength");
    layout.laneSpacing = RequireAs<double>(description, "laneSpacing");
    const json& heights = Require(description, "heights");
    layout.girderY = RequireAs<double>(heights, "girder");
    layout.concreteY = RequireAs<double>(heights, "concrete");
    layout.asphaltY = RequireAs<double>(heights, "asphalt");
    const json& colors = Require(description, "colors");
    layout.girderColor = RequireAs<std::string>(colors, "girder");
    layout.concreteColor = RequireAs<std::string>(colors, "concrete");
    layout.asphaltColor = RequireAs<std::string>(colors, "asphalt");
    layout.waterColor = RequireAs<std::string>(colors, "water");
    layout.bankColor = RequireAs<std::string>(colors, "bank");
    if (layout.width < 3 || layout.length < 10) {
        throw std::runtime_error("bridge description: a bridge needs at least 3 lanes and 10 rows");
    }
    const std::string lowerPrefix = [&] {
        std::string lower = layout.prefix;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        return lower;
    }();
    if (lowerPrefix.find("edge") != std::string::npos || lowerPrefix.find("alt") != std::string::npos) {
        throw std::runtime_error("bridge description: segmentNamePrefix must not contain \"edge\" or \"alt\"");
    }
    return layout;
}

// The concrete segment name of a cell: on "Park Bridge" lanes 0 .. W - 2 are "ConcreteSegment"
// with their own lane number; elsewhere lane 0 is "ConcreteEdgeAlt." and the middle lanes are
// numbered from 0. The last lane is "ConcreteEdge." everywhere.
std::string ConcreteName(const Layout& layout, int lane, int row) {
    const std::string rowText = std::to_string(row);
    if (lane == layout.width - 1) return layout.prefix + "ConcreteEdge." + rowText;
    if (layout.bridgeName == "Park Bridge") {
        return layout.prefix + "ConcreteSegment" + std::to_string(lane) + "." + rowText;
    }
    if (lane == 0) return layout.prefix + "ConcreteEdgeAlt." + rowText;
    return layout.prefix + "ConcreteSegment" + std::to_string(lane - 1) + "." + rowText;
}

json Girders(const Layout& layout) {
    json girders = {{"name", "Girders"}, {"children", json::array()}};
    const json mesh = Mesh("box", layout.girderColor, Vec(0.5, 0, 0), Vec(1, 0.3, 0.8 * layout.laneSpacing));
    for (int row = 0; row < layout.length; ++row) {
        for (int lane = 0; lane < layout.width; ++lane) {
            girders["children"].push_back(
                {{"name", layout.prefix + "GirderSegment" + std::to_string(lane) + "." + std::to_string(row)},
                 {"position", Vec(Layout::RowX(row) + 0.5, layout.girderY, layout.LaneZ(lane))},
                 {"rotation", Vec(0, 180, 0)},
                 {"children", json::array({mesh})}});
        }
    }
    return girders;
}

json Concrete(const Layout& layout) {
    json concrete = {{"name", "Concrete"}, {"children", json::array()}};
    const json mesh = Mesh("box", layout.concreteColor, Vec(0, 0, 0), Vec(1, 0.2, 0.96 * layout.laneSpacing));
    for (int row = 0; row < layout.length; ++row) {
        for (int lane = 0; lane < layout.width; ++lane) {
            concrete["children"].push_back({{"name", ConcreteName(layout, lane, row)},
                                            {"position", Vec(Layout::RowX(row), layout.concreteY, layout.LaneZ(lane))},
                                            {"children", json::array({mesh})}});
        }
    }
    return concrete;
}

json Bridge(const Layout& layout) {
    json manager = {
        {"type", "BridgeSegmentManager"},
        {"segmentParentTypes", json::array({{{"segmentName", "Girder"}, {"segmentsParent", "Bridge/Girders"}},
                                            {{"segmentName", "Concrete"}, {"segmentsParent", "Bridge/Concrete"}}})},
        {"segmentTypes", json::array({{{"segmentTypeName", "Girder"}}, {{"segmentTypeName", "Concrete"}}})},
        {"asphaltSegment", "Bridge/Asphalt"},
        {"segmentNamePrefix", layout.prefix},
        {"workerAreaParent", "Bridge/WorkerArea"},
        {"bridgeLength", layout.length},
        {"bridgeWidth", layout.width},
    };
    const json asphalt = {
        {"name", "Asphalt"},
        {"position", Vec(0.5, layout.asphaltY, 0)},
        {"rotation", Vec(0, 180, 0)},
        {"scale", Vec(0, 1, 1)},
        {"children",
         json::array({Mesh("box", layout.asphaltColor, Vec(0.5, 0, 0), Vec(1, 0.06, layout.DeckWidth() * 0.9))})}};
    // The site where the workers gather, on the near bank.
    const json workerArea = {
        {"name", "WorkerArea"},
        {"position", Vec(6, -0.45, 0)},
        {"children", json::array({Mesh("box", "#C9B27C", Vec(0, 0, 0), Vec(8, 0.1, layout.DeckWidth() + 4))})}};
    return {{"name", "Bridge"},
            {"components", json::array({manager})},
            {"children", json::array({Girders(layout), Concrete(layout), asphalt, workerArea})}};
}

json WorkersAndPaths(const Layout& layout) {
    const json manager = {{"type", "BridgeWorkersManager"},
                          {"workersTemplates", json::array({"@WorkerRed", "@WorkerBlue", "@WorkerYellow"})}};
    // Each team gathers on its own side of the site and walks onto the deck at row 0.
    const double walkGirder = layout.girderY + 1.0;
    const double walkConcrete = layout.concreteY + 1.0;
    const double sideZ = layout.DeckWidth() * 0.5 + 1.0;
    struct Team {
        const char* name;
        double z;
        double walkY;
    };
    const Team teams[] = {{"Red", -sideZ, walkGirder}, {"Blue", 0.0, walkConcrete}, {"Yellow", sideZ, walkConcrete}};
    json paths = json::array();
    for (const Team& team : teams) {
        paths.push_back(Path(std::string("Spawn") + team.name, {Vec(9, 0.5, team.z), Vec(5, 0.5, team.z * 0.6)}));
    }
    for (const Team& team : teams) {
        paths.push_back(Path(std::string("Surface") + team.name,
                             {Vec(2, team.walkY, team.z * 0.4), Vec(0.5, team.walkY, team.z * 0.2)}));
    }
    const json pathsComponent = {
        {"type", "BridgeWorkersPaths"},         {"spawnParentRed", "WorkerPaths/SpawnRed"},
        {"spawnParentBlue", "WorkerPaths/SpawnBlue"}, {"spawnParentYellow", "WorkerPaths/SpawnYellow"},
        {"surfacePathParentRed", "WorkerPaths/SurfaceRed"}, {"surfacePathParentBlue", "WorkerPaths/SurfaceBlue"},
        {"surfacePathParentYellow", "WorkerPaths/SurfaceYellow"}};
    return json::array({{{"name", "Workers"}, {"components", json::array({manager})}},
                        {{"name", "WorkerPaths"}, {"components", json::array({pathsComponent})}, {"children", paths}}});
}

json Machines(const Layout& layout) {
    // Side by side over the middle lane: the concrete machine three rows behind row 0, the
    // asphalt machine behind it. Their end positions lie past the far end of the bridge.
    const double middleZ = layout.LaneZ(layout.width / 2);
    const double machineY = layout.concreteY + 0.6;
    auto machine = [&](const char* name, double x, double z, const std::string& color) {
        return json{{"name", name},
                    {"position", Vec(x, machineY, z)},
                    {"children", json::array({Mesh("box", color, Vec(0, 0, 0), Vec(1.6, 1.0, 1.2)),
                                              ParticleHolder(2, 1.2, 0.8, 0.15)})}};
    };
    const json manager = {
        {"type", "BridgeMachinesManager"},
        {"machines", json::array({"Machines/AsphaltMachine", "Machines/ConcreteMachine"})},
        {"particlesRoot", json::array({"Machines/AsphaltMachine/Particles", "Machines/ConcreteMachine/Particles"})},
        {"machineConcreteEndPos", "Machines/ConcreteMachineEnd"},
        {"machineAsphaltEndPos", "Machines/AsphaltMachineEnd"}};
    return {{"name", "Machines"},
            {"components", json::array({manager})},
            {"children", json::array({machine("ConcreteMachine", 3.0, middleZ + 0.75, "#E67E22"),
                                      machine("AsphaltMachine", 6.0, middleZ - 0.75, "#F1C40F"),
                                      Point("ConcreteMachineEnd", Vec(layout.EndX() - 4, machineY, middleZ + 0.75)),
                                      Point("AsphaltMachineEnd", Vec(layout.EndX() - 7, machineY, middleZ - 0.75))})}};
}

json Surroundings(const Layout& layout, const json& camera) {
    const double bankDepth = layout.DeckWidth() + 30;
    auto bank = [&](const char* name, double x) {
        return json{{"name", name},
                    {"position", Vec(x, -1, 0)},
                    {"children", json::array({Mesh("box", layout.bankColor, Vec(0, 0, 0), Vec(20, 2, bankDepth))})}};
    };
    const json cameraObject = {
        {"name", "Main Camera"},
        {"position", Require(camera, "position")},
        {"rotation", Require(camera, "rotation")},
        {"components", json::array({{{"type", "Camera"},
                                     {"orthographic", true},
                                     {"orthographicSize", Require(camera, "orthographicSize")},
                                     {"nearClip", 0.1},
                                     {"farClip", 300},
                                     {"clearColor", "#BFE3F5"}}})}};
    const double middleX = layout.EndX() * 0.5;
    const json water = {
        {"name", "Water"},
        {"position", Vec(middleX, -2, 0)},
        {"scale", Vec(layout.length + 80, 1, bankDepth + 40)},
        {"components", json::array({{{"type", "MeshRenderer"}, {"mesh", "plane"}, {"color", layout.waterColor},
                                     {"material", 1}}})}};
    return json::array({cameraObject, water, bank("Near Bank", 11.0), bank("Far Bank", layout.EndX() - 10.0)});
}

// ---- formatting ----

void Write(std::ostringstream& out, const json& value, int indent) {
    const std::string compact = value.dump();
    if (compact.size() + static_cast<size_t>(indent) <= kOneLineWidth || !value.is_structured() || value.empty()) {
        out << compact;
        return;
    }
    const std::string inner(static_cast<size_t>(indent + 1), ' ');
    const std::string outer(static_cast<size_t>(indent), ' ');
    if (value.is_array()) {
        out << "[\n";
        for (size_t i = 0; i < value.size(); ++i) {
            out << inner;
            Write(out, value[i], indent + 1);
            out << (i + 1 < value.size() ? ",\n" : "\n");
        }
        out << outer << "]";
        return;
    }
    out << "{\n";
    size_t i = 0;
    for (auto it = value.begin(); it != value.end(); ++it, ++i) {
        out << inner << json(it.key()).dump() << ": ";
        Write(out, it.value(), indent + 1);
        out << (i + 1 < value.size() ? ",\n" : "\n");
    }
    out << outer << "}";
}

json ReadJsonFile(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    try {
        return json::parse(in);
    } catch (const json::exception& error) {
        throw std::runtime_error(file.string() + ": " + error.what());
    }
}

}  // namespace

json BridgeSceneGenerator::Generate(const json& description, const json& common) {
    const Layout layout = ReadLayout(description);

    json gameManager = {{"type", "BridgeGameManager"}, {"bridgeName", layout.bridgeName}};
    if (description.contains("gameManager")) {
        for (auto it = description["gameManager"].begin(); it != description["gameManager"].end(); ++it) {
            gameManager[it.key()] = it.value();
        }
    }
    gameManager["upgradeParticle"] = "@UpgradeParticle";
    gameManager["areaDoneParticle"] = "@AreaDoneParticle";

    json objects = json::array();
    objects.push_back({{"name", "GameManager"}, {"components", json::array({gameManager})}});
    objects.push_back(Bridge(layout));
    for (const json& object : WorkersAndPaths(layout)) objects.push_back(object);
    objects.push_back(Machines(layout));
    for (const json& object : Require(common, "objects")) objects.push_back(object);
    for (const json& object : Surroundings(layout, Require(description, "camera"))) objects.push_back(object);

    json scene = {{"name", layout.bridgeName}};
    scene["include_templates"] = Require(common, "include_templates");
    scene["templates"] = Require(common, "templates");
    scene["objects"] = objects;
    return scene;
}

std::string BridgeSceneGenerator::Format(const json& scene) {
    std::ostringstream out;
    Write(out, scene, 0);
    out << "\n";
    return out.str();
}

std::vector<fs::path> BridgeSceneGenerator::Descriptions(const fs::path& descriptionDir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(descriptionDir)) {
        const fs::path name = entry.path().filename();
        if (entry.path().extension() == ".json" && name != "common.json" && name != "canvas.json") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<fs::path> BridgeSceneGenerator::GenerateAll(const fs::path& descriptionDir, const fs::path& outputDir) {
    json common = ReadJsonFile(descriptionDir / "common.json");
    // The screen's interface is shared too, kept in a file of its own: its objects follow the
    // common ones and its templates join theirs.
    const fs::path canvasFile = descriptionDir / "canvas.json";
    if (fs::exists(canvasFile)) {
        const json canvas = ReadJsonFile(canvasFile);
        if (canvas.contains("include_templates")) {
            for (const json& include : canvas["include_templates"]) common["include_templates"].push_back(include);
        }
        if (canvas.contains("templates")) {
            for (const auto& [name, value] : canvas["templates"].items()) common["templates"][name] = value;
        }
        if (canvas.contains("objects")) {
            for (const json& object : canvas["objects"]) common["objects"].push_back(object);
        }
    }
    std::vector<fs::path> written;
    for (const fs::path& file : Descriptions(descriptionDir)) {
        const json description = ReadJsonFile(file);
        json scene;
        try {
            scene = Generate(description, common);
        } catch (const std::runtime_error& error) {
            throw std::runtime_error(file.string() + ": " + error.what());
        }
        const fs::path output = outputDir / RequireAs<std::string>(description, "scene");
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error(output.string() + ": cannot be written");
        out << Format(scene);
        written.push_back(output);
    }
    return written;
}

}  // namespace bw
