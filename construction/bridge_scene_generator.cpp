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

json Renderer(const char* kind, const std::string& color) {
    return {{"type", "MeshRenderer"}, {"mesh", kind}, {"color", color}};
}

// A named object drawing one mesh; rotation only when turned.
json Mesh(const std::string& name, const char* kind, const std::string& color, const json& position, const json& scale,
          const json& rotation = Vec(0, 0, 0)) {
    json mesh = {{"name", name}};
    if (position != Vec(0, 0, 0)) mesh["position"] = position;
    if (rotation != Vec(0, 0, 0)) mesh["rotation"] = rotation;
    mesh["scale"] = scale;
    mesh["components"] = json::array({Renderer(kind, color)});
    return mesh;
}

json Mesh(const char* kind, const std::string& color, const json& position, const json& scale) {
    return Mesh("Mesh", kind, color, position, scale);
}

json Point(const std::string& name, const json& position) {
    return {{"name", name}, {"position", position}};
}

json Group(const std::string& name, const json& children) {
    return {{"name", name}, {"children", children}};
}

json Path(const std::string& name, const std::vector<json>& points) {
    json path = {{"name", name}, {"children", json::array()}};
    for (size_t i = 0; i < points.size(); ++i) {
        path["children"].push_back(Point("Point" + std::to_string(i), points[i]));
    }
    return path;
}

// A particle emitter drawn by the effect camera only. fields are ParticleEffect fields.
json Effect(const std::string& name, const json& position, const json& rotation, const json& fields) {
    json effect = {{"name", name}, {"layer", "ParticleEffect"}};
    if (position != Vec(0, 0, 0)) effect["position"] = position;
    if (rotation != Vec(0, 0, 0)) effect["rotation"] = rotation;
    json component = {{"type", "ParticleEffect"}};
    for (auto it = fields.begin(); it != fields.end(); ++it) component[it.key()] = it.value();
    effect["components"] = json::array({component});
    return effect;
}

// Looking down from the +x side along -x: rows further along the bridge are higher on screen.
constexpr double kCameraYaw = -90.0;
constexpr double kCameraDistance = 60.0;
// Where rows sit on screen, as a fraction of half the screen height below the centre: row 0 at
// the start of the scroll, the last row at its end (the far bank above it). A little below the
// centre, so the upgrade panel over the bottom third of the screen leaves them in view.
constexpr double kStartRowBelowCentre = 0.2;
constexpr double kEndRowBelowCentre = 0.1;

constexpr double kWaterY = -2.0;
constexpr double kBankTop = 0.38;         // grass, just under the road
constexpr double kBankLength = 45.0;      // how far each bank reaches from the bridge
constexpr double kBankMargin = 40.0;      // grass beyond the deck's sides
constexpr int kRowsPerPier = 8;
constexpr double kSidewalkWidth = 1.0;
constexpr double kParapetWidth = 0.2;
constexpr double kRailBedWidth = 2.2;
constexpr double kRailGauge = 1.0;

// Feet below a worker's origin, by team: the controller keeps RED on the girders one unit above
// them, BLUE one unit above the concrete and YELLOW one unit above the girders while on the
// asphalt (the worker templates stand their feet there).
constexpr double kFeetRed = 0.85;
constexpr double kFeetBlue = 0.9;
constexpr double kFeetYellow = 0.55;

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
    double cameraPitch = 40.0;
    double orthographicSize = 11.0;

    double LaneZ(double lane) const { return (lane - (width - 1) * 0.5) * laneSpacing; }
    static double RowX(double row) { return -row; }
    double DeckWidth() const { return width * laneSpacing; }
    double HalfDeck() const { return DeckWidth() * 0.5; }
    double EndX() const { return RowX(length - 1) - 0.5; }  // far edge of the last row
    double DeckTop() const { return asphaltY + 0.03; }

    // Across the deck, from -z to +z: parapet, sidewalk, the two-lane road, the rail bed, parapet.
    double SidewalkZ() const { return -HalfDeck() + kParapetWidth + kSidewalkWidth * 0.5; }
    double RoadLeft() const { return -HalfDeck() + kParapetWidth + kSidewalkWidth; }
    double RoadRight() const { return HalfDeck() - kParapetWidth - kRailBedWidth; }
    double RoadCentre() const { return (RoadLeft() + RoadRight()) * 0.5; }
    double RailZ() const { return RoadRight() + kRailBedWidth * 0.5; }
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
    const json& camera = Require(description, "camera");
    layout.cameraPitch = RequireAs<double>(camera, "pitch");
    layout.orthographicSize = RequireAs<double>(camera, "orthographicSize");
    if (layout.width < 3 || layout.length < 10) {
        throw std::runtime_error("bridge description: a bridge needs at least 3 lanes and 10 rows");
    }
    if (layout.DeckWidth() < 7.0) {
        throw std::runtime_error("bridge description: the deck (bridgeWidth x laneSpacing) needs 7 units for its road");
    }
    if (layout.cameraPitch < 20.0 || layout.cameraPitch > 70.0) {
        throw std::runtime_error("bridge description: camera \"pitch\" must lie between 20 and 70 degrees");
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

// ---- the bridge ----

// Every segment of a kind looks the same, so the scene keeps its look once, as a template
// (BridgeSegmentTemplates), and each segment is an object made from it.
constexpr const char* kGirderSegmentTemplate = "GirderSegment";
constexpr const char* kConcreteSegmentTemplate = "ConcreteSegment";

json BridgeSegmentTemplates(const Layout& layout) {
    // A steel beam along the row with a cross beam at its far end: as the segment grows along
    // its local x the cross beam rides the growing front, and the finished rows read as a grid.
    const json beam = Mesh("Beam", "box", layout.girderColor, Vec(0.5, 0, 0), Vec(1, 0.3, 0.42 * layout.laneSpacing));
    const json crossBeam = Mesh("CrossBeam", "box", layout.girderColor, Vec(0.94, -0.02, 0), Vec(0.12, 0.24, layout.laneSpacing));
    const json slab = Mesh("box", layout.concreteColor, Vec(0, 0, 0), Vec(0.98, 0.2, 0.98 * layout.laneSpacing));
    return {{kGirderSegmentTemplate, {{"children", json::array({beam, crossBeam})}}},
            {kConcreteSegmentTemplate, {{"children", json::array({slab})}}}};
}

json Girders(const Layout& layout) {
    json girders = {{"name", "Girders"}, {"children", json::array()}};
    for (int row = 0; row < layout.length; ++row) {
        for (int lane = 0; lane < layout.width; ++lane) {
            girders["children"].push_back(
                {{"name", layout.prefix + "GirderSegment" + std::to_string(lane) + "." + std::to_string(row)},
                 {"position", Vec(Layout::RowX(row) + 0.5, layout.girderY, layout.LaneZ(lane))},
                 {"rotation", Vec(0, 180, 0)},
                 {"template", kGirderSegmentTemplate}});
        }
    }
    return girders;
}

json Concrete(const Layout& layout) {
    json concrete = {{"name", "Concrete"}, {"children", json::array()}};
    for (int row = 0; row < layout.length; ++row) {
        for (int lane = 0; lane < layout.width; ++lane) {
            concrete["children"].push_back({{"name", ConcreteName(layout, lane, row)},
                                            {"position", Vec(Layout::RowX(row), layout.concreteY, layout.LaneZ(lane))},
                                            {"template", kConcreteSegmentTemplate}});
        }
    }
    return concrete;
}

// What lies on the road surface, as children of an object whose local x runs along the road
// from 0 to 1 (the asphalt grows by its x scale, so these grow with it) and whose local y is the
// road's base: the sidewalk, parapets, lane lines, the rail bed and its rails. The z values are
// the world's; turned is set for a parent turned half round, whose local z is the world's -z.
json RoadFurniture(const Layout& layout, const std::string& roadColor, bool turned) {
    const double half = layout.HalfDeck();
    auto strip = [&](const std::string& name, const std::string& color, double z, double width, double bottom,
                     double height) {
        return Mesh(name, "box", color, Vec(0.5, bottom + height * 0.5, turned ? -z : z), Vec(1, height, width));
    };
    json items = json::array();
    items.push_back(strip("Surface", roadColor, 0, layout.DeckWidth() - 0.02, -0.03, 0.06));
    items.push_back(strip("ParapetL", "#E4E0D6", -half + kParapetWidth * 0.5, kParapetWidth, 0.03, 0.45));
    items.push_back(strip("ParapetR", "#E4E0D6", half - kParapetWidth * 0.5, kParapetWidth, 0.03, 0.45));
    items.push_back(strip("RailingL", "#3B7DDD", -half + kParapetWidth * 0.5, kParapetWidth + 0.04, 0.48, 0.06));
    items.push_back(strip("RailingR", "#3B7DDD", half - kParapetWidth * 0.5, kParapetWidth + 0.04, 0.48, 0.06));
    items.push_back(strip("Sidewalk", "#D3CFC4", layout.SidewalkZ(), kSidewalkWidth, 0.03, 0.1));
    items.push_back(strip("EdgeLineL", "#F4F4F0", layout.RoadLeft() + 0.15, 0.08, 0.03, 0.01));
    items.push_back(strip("EdgeLineR", "#F4F4F0", layout.RoadRight() - 0.15, 0.08, 0.03, 0.01));
    items.push_back(strip("CentreLine", "#F2C230", layout.RoadCentre(), 0.1, 0.03, 0.01));
    items.push_back(strip("RailBed", "#8C8478", layout.RailZ(), kRailBedWidth - 0.2, 0.03, 0.06));
    items.push_back(strip("RailL", "#AEB4BC", layout.RailZ() - kRailGauge * 0.5, 0.08, 0.09, 0.08));
    items.push_back(strip("RailR", "#AEB4BC", layout.RailZ() + kRailGauge * 0.5, 0.08, 0.09, 0.08));
    return items;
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
    // Laid from row 0's near edge toward the far end; its scale along x is the laid length.
    const json asphalt = {{"name", "Asphalt"},
                          {"position", Vec(0.5, layout.asphaltY, 0)},
                          {"rotation", Vec(0, 180, 0)},
                          {"scale", Vec(0, 1, 1)},
                          {"children", RoadFurniture(layout, layout.asphaltColor, true)}};
    // The site where the workers gather: a closed stretch of the near bank's road, fenced by
    // cones. It goes when the bridge is done.
    const double siteWidth = layout.DeckWidth() - 0.4;
    json site = json::array({Mesh("box", "#D8C08A", Vec(5.5, 0, 0), Vec(8, 0.04, siteWidth))});
    for (int i = 0; i < 5; ++i) {
        const double x = 2.0 + i * 1.9;
        for (const double z : {-siteWidth * 0.5 - 0.1, siteWidth * 0.5 + 0.1}) {
            site.push_back(Mesh("Cone" + std::to_string(site.size()), "cone", "#FF7A1A", Vec(x, 0.2, z), Vec(0.3, 0.4, 0.3)));
        }
    }
    site.push_back(Mesh("Barrier", "box", "#F4F4F0", Vec(9.8, 0.25, 0), Vec(0.15, 0.3, siteWidth)));
    site.push_back(Mesh("BarrierStripe", "box", "#E5483C", Vec(9.8, 0.3, 0), Vec(0.17, 0.1, siteWidth + 0.02)));
    const json workerArea = {
        {"name", "WorkerArea"}, {"position", Vec(0, layout.DeckTop() + 0.02, 0)}, {"children", site}};
    return {{"name", "Bridge"},
            {"components", json::array({manager})},
            {"children", json::array({Girders(layout), Concrete(layout), asphalt, workerArea})}};
}

// ---- workers ----

json WorkersAndPaths(const Layout& layout) {
    const json manager = {{"type", "BridgeWorkersManager"},
                          {"workersTemplates", json::array({"@WorkerRed", "@WorkerBlue", "@WorkerYellow"})}};
    // Each team gathers on its own side of the site and walks onto the deck at row 0, stepping
    // down at the bank's edge to the height its layer keeps it at.
    const double siteTop = layout.DeckTop() + 0.04;
    const double sideZ = layout.HalfDeck() - 1.0;
    struct Team {
        const char* name;
        double z;
        double feet;
        double walkY;
    };
    const Team teams[] = {{"Red", -sideZ, kFeetRed, layout.girderY + 1.0},
                          {"Blue", 0.0, kFeetBlue, layout.concreteY + 1.0},
                          {"Yellow", sideZ, kFeetYellow, layout.girderY + 1.0}};
    json paths = json::array();
    for (const Team& team : teams) {
        const double y = siteTop + team.feet;
        paths.push_back(Path(std::string("Spawn") + team.name, {Vec(9, y, team.z), Vec(5, y, team.z * 0.6)}));
    }
    for (const Team& team : teams) {
        const double y = siteTop + team.feet;
        paths.push_back(Path(std::string("Surface") + team.name,
                             {Vec(1.0, y, team.z * 0.4), Vec(0.3, team.walkY, team.z * 0.2)}));
    }
    const json pathsComponent = {
        {"type", "BridgeWorkersPaths"},         {"spawnParentRed", "WorkerPaths/SpawnRed"},
        {"spawnParentBlue", "WorkerPaths/SpawnBlue"}, {"spawnParentYellow", "WorkerPaths/SpawnYellow"},
        {"surfacePathParentRed", "WorkerPaths/SurfaceRed"}, {"surfacePathParentBlue", "WorkerPaths/SurfaceBlue"},
        {"surfacePathParentYellow", "WorkerPaths/SurfaceYellow"}};
    return json::array({{{"name", "Workers"}, {"components", json::array({manager})}},
                        {{"name", "WorkerPaths"}, {"components", json::array({pathsComponent})}, {"children", paths}}});
}

// ---- machines ----

json Machines(const Layout& layout) {
    // Side by side over the middle lane: the concrete machine three rows behind row 0, the
    // asphalt machine behind it. Their end positions lie past the far end of the bridge. The
    // models (scenes/templates/machines.json) face +z: the mixer is turned to back toward the
    // unbuilt end and pour from its rear chute, the paver to drive there and lay behind it.
    const double middleZ = layout.LaneZ(layout.width / 2);
    const double machineY = layout.concreteY + 0.6;
    const json concreteEffects = json::array({
        Effect("WetCement", Vec(0, -0.05, -2.35), Vec(180, 0, 0),
               {{"emissionRate", 30}, {"maxParticles", 40}, {"startLifetime", json::array({0.35, 0.5})},
                {"startSpeed", 0.8}, {"startSize", json::array({0.18, 0.28})}, {"gravityModifier", 1},
                {"coneAngle", 7}, {"simulationSpeed", 1}, {"startColor", "#9C9A92"}, {"endColor", "#B9B7AE"},
                {"colorOverLifetime", true}}),
        Effect("Splash", Vec(0, -0.55, -2.55), Vec(0, 0, 0),
               {{"emissionRate", 16}, {"maxParticles", 16}, {"startLifetime", json::array({0.2, 0.35})},
                {"startSpeed", json::array({0.6, 1.2})}, {"startSize", json::array({0.06, 0.1})},
                {"gravityModifier", 1}, {"coneAngle", 60}, {"startColor", "#A8A69E"}, {"fadeOut", true}}),
    });
    const json asphaltEffects = json::array({
        Effect("Gravel", Vec(0, -0.3, -1.15), Vec(-120, 0, 0),
               {{"emissionRate", 20}, {"maxParticles", 24}, {"startLifetime", json::array({0.04, 0.07})},
                {"startSpeed", 30}, {"startSize", json::array({0.06, 0.1})}, {"gravityModifier", 2},
                {"coneAngle", 25}, {"simulationSpeed", 1}, {"startColor", "#1F1F22"}}),
        Effect("Steam", Vec(0, -0.25, -1.7), Vec(0, 0, 0),
               {{"emissionRate", 6}, {"maxParticles", 16}, {"startLifetime", json::array({1.2, 1.8})},
                {"startSpeed", json::array({0.4, 0.8})}, {"startSize", json::array({0.3, 0.6})},
                {"gravityModifier", -0.05}, {"coneAngle", 20}, {"startColor", "#FFFFFF60"},
                {"endColor", "#FFFFFF00"}, {"colorOverLifetime", true}, {"endSizeScale", 2.5}}),
    });
    // Each machine carries its team's construction loop, heard where the machine stands; the
    // audio manager starts it at the team's hits.
    auto sound = [](const char* clip) {
        return json{{"type", "AudioSource"},
                    {"clip", clip},
                    {"volume", 0.22},
                    {"loop", true},
                    {"playOnAwake", false},
                    {"spatialBlend", 1},
                    {"rolloffMode", "custom"},
                    {"maxDistance", 50},
                    {"customRolloffCurve", json::array({json::array({0, 1}), json::array({0.3, 0.8}),
                                                        json::array({0.6, 0.35}), json::array({1, 0.1})})}};
    };
    auto machine = [&](const char* name, double x, double z, double yaw, const char* model, const json& effect,
                       const json& effects, const char* clip) {
        return json{{"name", name},
                    {"position", Vec(x, machineY, z)},
                    {"rotation", Vec(0, yaw, 0)},
                    {"components",
                     json::array({{{"type", "TemplateCopy"}, {"templateName", model}}, effect, sound(clip)})},
                    {"children", json::array({{{"name", "Particles"}, {"children", effects}}})}};
    };
    const json wetCement = {{"type", "BridgeWetCement"}, {"mainPS", "Machines/ConcreteMachine/Particles/WetCement"}};
    const json gravel = {{"type", "BridgeAsfaltSpray"}, {"gravelPS", "Machines/AsphaltMachine/Particles/Gravel"}};
    const json manager = {
        {"type", "BridgeMachinesManager"},
        {"machines", json::array({"Machines/AsphaltMachine", "Machines/ConcreteMachine"})},
        {"particlesRoot", json::array({"Machines/AsphaltMachine/Particles", "Machines/ConcreteMachine/Particles"})},
        {"machineConcreteEndPos", "Machines/ConcreteMachineEnd"},
        {"machineAsphaltEndPos", "Machines/AsphaltMachineEnd"}};
    return {{"name", "Machines"},
            {"components", json::array({manager})},
            {"children",
             json::array({machine("ConcreteMachine", 3.0, middleZ + 0.75, 90, "ConcreteMachineModel", wetCement,
                                  concreteEffects, "concrete"),
                          machine("AsphaltMachine", 6.0, middleZ - 0.75, -90, "AsphaltMachineModel", gravel,
                                  asphaltEffects, "asphalt"),
                          Point("ConcreteMachineEnd", Vec(layout.EndX() - 4, machineY, middleZ + 0.75)),
                          Point("AsphaltMachineEnd", Vec(layout.EndX() - 7, machineY, middleZ - 0.75))})}};
}

// ---- the camera ----

// The camera position that shows the deck point at world x on the screen's vertical centre line,
// belowCentre of half the screen height under the centre.
json CameraPosition(const Layout& layout, double x, double belowCentre) {
    const double pitch = layout.cameraPitch * 3.14159265358979 / 180.0;
    const double targetX = x - belowCentre * layout.orthographicSize / std::sin(pitch);
    return Vec(targetX + kCameraDistance * std::cos(pitch), layout.DeckTop() + kCameraDistance * std::sin(pitch), 0);
}

json CameraObjects(const Layout& layout) {
    const json start = CameraPosition(layout, Layout::RowX(0), kStartRowBelowCentre);
    const json end = CameraPosition(layout, Layout::RowX(layout.length - 1), kEndRowBelowCentre);
    // The scroll and zoom sit on the camera's own object, so the effect camera it makes as a
    // child sees what the main camera sees.
    const json camera = {
        {"name", "CameraController"},
        {"position", start},
        {"rotation", Vec(layout.cameraPitch, kCameraYaw, 0)},
        {"components", json::array({{{"type", "Camera"},
                                     {"orthographic", true},
                                     {"orthographicSize", layout.orthographicSize},
                                     {"nearClip", 0.1},
                                     {"farClip", 300},
                                     {"clearColor", "#BFE3F5"},
                                     {"cullingMask", json::array({"Default"})}},
                                    {{"type", "CameraScrollAndZoom"},
                                     {"mainCam", "CameraController"},
                                     {"startPoint", "CameraPath/StartPoint"},
                                     {"endPoint", "CameraPath/EndPoint"}},
                                    // The ears stand on the deck at the middle of the screen.
                                    {{"type", "AudioListener"}, {"earDistance", kCameraDistance}}})}};
    const json path = Group("CameraPath", json::array({Point("StartPoint", start), Point("EndPoint", end)}));
    return json::array({camera, path});
}

// ---- the site around the bridge ----

json Tree(const std::string& name, double x, double z, double size, bool pine) {
    json parts = json::array({Mesh("Trunk", "cylinder", "#7A5230", Vec(0, 0.35 * size, 0), Vec(0.22 * size, 0.7 * size, 0.22 * size))});
    if (pine) {
        parts.push_back(Mesh("Crown", "cone", "#2E8B57", Vec(0, 1.3 * size, 0), Vec(1.1 * size, 1.6 * size, 1.1 * size)));
    } else {
        parts.push_back(Mesh("Crown", "sphere", "#4CAF50", Vec(0, 1.15 * size, 0), Vec(1.3 * size, 1.2 * size, 1.3 * size)));
    }
    return {{"name", name}, {"position", Vec(x, kBankTop, z)}, {"children", parts}};
}

json House(const std::string& name, double x, double z, double yaw, const std::string& wall, const std::string& roof) {
    // A gable roof of two wedges, their high edges meeting over the ridge.
    return {{"name", name},
            {"position", Vec(x, kBankTop, z)},
            {"rotation", Vec(0, yaw, 0)},
            {"children", json::array({Mesh("Walls", "box", wall, Vec(0, 0.8, 0), Vec(3, 1.6, 2.4)),
                                      Mesh("RoofL", "wedge", roof, Vec(0, 2.0, 0.65), Vec(3.3, 0.8, 1.3)),
                                      Mesh("RoofR", "wedge", roof, Vec(0, 2.0, -0.65), Vec(3.3, 0.8, 1.3), Vec(0, 180, 0)),
                                      Mesh("Door", "box", "#7A5230", Vec(1.51, 0.45, 0.4), Vec(0.04, 0.9, 0.5)),
                                      Mesh("WindowA", "box", "#CFE8F7", Vec(1.51, 1.0, -0.6), Vec(0.04, 0.45, 0.55))})}};
}

// One bank: grass, a quay wall along the water, an abutment under the deck's end, the road
// continuing the deck, and trees and houses on both sides of the road. direction is +1 for the
// near bank (it reaches toward +x from edgeX) and -1 for the far one.
json Bank(const Layout& layout, const std::string& name, double edgeX, int direction) {
    const double span = layout.DeckWidth() + 2 * kBankMargin;
    const double middleX = edgeX + direction * kBankLength * 0.5;
    json children = json::array();
    children.push_back(Mesh("Grass", "box", layout.bankColor, Vec(middleX, kBankTop - 1.6, 0), Vec(kBankLength, 3.2, span)));
    // The quay and the abutment stand a little proud of the grass toward the water and their tops
    // stay under the grass and the road, so no two faces fight over the same depth.
    children.push_back(Mesh("Quay", "box", "#A39E93", Vec(edgeX + direction * 0.25, kBankTop - 1.56, 0), Vec(0.7, 3.1, span)));
    children.push_back(Mesh("Abutment", "box", "#C9C5BA", Vec(edgeX + direction * 0.65, layout.asphaltY - 1.55, 0),
                            Vec(1.7, 3.0, layout.DeckWidth() + 0.4)));
    // The road: a copy of the deck's surface, laid from the bank's edge along its length.
    children.push_back({{"name", "Road"},
                        {"position", Vec(edgeX, layout.asphaltY, 0)},
                        {"rotation", Vec(0, direction > 0 ? 0 : 180, 0)},
                        {"scale", Vec(kBankLength, 1, 1)},
                        {"children", RoadFurniture(layout, layout.asphaltColor, direction < 0)}});
    const double side = layout.HalfDeck() + 1.2;  // the first trees show at the screen's sides
    struct Placement {
        double along;  // from the bank's edge
        double z;      // beyond the road's side, negative on the -z side
        double size;
        bool pine;
    };
    const Placement trees[] = {{3, -0.3, 0.9, false}, {6.5, -2.5, 1.2, true}, {11, -0.6, 1.0, false},
                               {16, -4.0, 1.3, false}, {21, -0.8, 1.1, true}, {4.5, 0.6, 1.1, true},
                               {9, 0.2, 1.0, false}, {14, 3.0, 1.25, true}, {19, 0.5, 0.9, false},
                               {25, -2.0, 1.2, false}, {29, 1.5, 1.1, true}, {34, -0.4, 1.0, false},
                               {38, 0.8, 1.2, true}};
    int count = 0;
    for (const Placement& tree : trees) {
        const double z = tree.z < 0 ? -side + tree.z : side + tree.z;
        children.push_back(Tree("Tree" + std::to_string(count++), edgeX + direction * tree.along, z, tree.size, tree.pine));
    }
    children.push_back(House("HouseA", edgeX + direction * 9.0, -side - 6.0, 90, "#F4E3C1", "#C0504D"));
    children.push_back(House("HouseB", edgeX + direction * 19.0, side + 6.5, -90, "#DDE8F0", "#5D6D7E"));
    children.push_back(House("HouseC", edgeX + direction * 27.0, -side - 7.0, 90, "#F7D9C4", "#8E5A3C"));
    return {{"name", name}, {"children", children}};
}

// The rows whose near edge stands on a pier.
std::vector<int> PierRows(const Layout& layout) {
    std::vector<int> rows;
    for (int row = kRowsPerPier; row < layout.length - 2; row += kRowsPerPier) rows.push_back(row);
    return rows;
}

// World x of the middle of the span (between banks and piers) that holds row edge `along`.
double SpanMiddleX(const Layout& layout, double along) {
    double from = 0.0;
    double to = layout.length;
    for (const int row : PierRows(layout)) {
        if (row <= along) from = row;
        if (row > along && row < to) to = row;
    }
    return 0.5 - (from + to) * 0.5;
}

// Piers standing in the water under the deck: a cap beam across the deck on two round columns.
json Piers(const Layout& layout) {
    json piers = json::array();
    const double capTop = layout.girderY - 0.15;
    const double columnZ = layout.HalfDeck() - 1.3;
    const double columnHeight = capTop - 0.3 - (kWaterY - 0.5);
    for (const int row : PierRows(layout)) {
        const double x = 0.5 - row;
        piers.push_back(
            {{"name", "Pier" + std::to_string(row)},
             {"position", Vec(x, 0, 0)},
             {"children",
              json::array({Mesh("Cap", "box", "#C9C5BA", Vec(0, capTop - 0.15, 0), Vec(0.7, 0.3, layout.DeckWidth() + 0.3)),
                           Mesh("ColumnL", "cylinder", "#BDB8AC", Vec(0, capTop - 0.3 - columnHeight * 0.5, -columnZ),
                                Vec(0.8, columnHeight, 0.8)),
                           Mesh("ColumnR", "cylinder", "#BDB8AC", Vec(0, capTop - 0.3 - columnHeight * 0.5, columnZ),
                                Vec(0.8, columnHeight, 0.8))})}});
    }
    return Group("Piers", piers);
}

json Water(const Layout& layout) {
    const double middleX = layout.EndX() * 0.5;
    return {{"name", "Water"},
            {"position", Vec(middleX, kWaterY, 0)},
            {"scale", Vec(layout.length + 2 * kBankLength + 80, 1, layout.DeckWidth() + 2 * kBankMargin + 60)},
            {"components", json::array({{{"type", "MeshRenderer"}, {"mesh", "plane"}, {"color", layout.waterColor},
                                         {"material", 1}}})}};
}

// ---- decorations ----

// An object made from a template of scenes/templates/decorations.json.
json Model(const std::string& name, const char* templateName, const json& position, double yaw = 0.0) {
    json model = {{"name", name}, {"position", position}};
    if (yaw != 0.0) model["rotation"] = Vec(0, yaw, 0);
    model["components"] = json::array({{{"type", "TemplateCopy"}, {"templateName", templateName}}});
    return model;
}

// The buyable decorations, in the panel's order. They unlock along the asphalt (a fraction of
// the bridge's rows) and cost priceFactor times the bridge's "decorationPriceUnit"; the free
// ones cost nothing. The plotted ones stand behind a construction fence until they are shown.
struct DecorationKind {
    const char* name;
    int localizationId;
    const char* sprite;
    double unlockAt;  // fraction of the rows
    int priceFactor;  // 0: free
    bool fenced;
};

constexpr DecorationKind kDecorations[] = {
    {"FlowerBeds", 600, "tree", 0.0, 0, false},
    {"Flags1", 601, "icon_flag", 0.08, 1, false},
    {"Benches", 602, "icon_bench", 0.15, 2, false},
    {"LampPosts1", 603, "icon_lamp", 0.3, 3, false},
    {"Kiosk", 604, "sandwich", 0.4, 5, true},
    {"LampPosts2", 603, "icon_lamp", 0.5, 6, false},
    {"Fountain", 605, "icon_fountain", 0.6, 8, true},
    {"BoatJetty", 606, "icon_boat", 0.7, 10, false},
    {"Bunting", 607, "icon_flag", 0.8, 12, false},
    {"Statue", 608, "medal_gold", 0.9, 15, true},
    {"LampPosts3", 603, "icon_lamp", 0.95, 16, false},
    {"Flags2", 601, "icon_flag", 1.0, 0, false},
};

// The objects of one decoration, placed on this bridge. The near bank reaches toward +x from
// x = 0.5, the far bank toward -x from EndX; the road's sides are at z = +-HalfDeck.
json DecorationObjects(const Layout& layout, const std::string& name) {
    const double deck = layout.DeckTop();
    const double rail = layout.HalfDeck() - kParapetWidth * 0.5;
    const double side = layout.HalfDeck() + 0.8;  // just off the bank's road
    json parts = json::array();
    auto lampStretch = [&](double from, double to) {
        const int first = static_cast<int>(std::round(from * (layout.length - 1)));
        const int last = static_cast<int>(std::round(to * (layout.length - 1)));
        for (int row = first; row <= last; row += 6) {
            const std::string n = std::to_string(row);
            parts.push_back(Model("LampL" + n, "LampPost", Vec(Layout::RowX(row), deck + 0.45, -rail)));
            parts.push_back(Model("LampR" + n, "LampPost", Vec(Layout::RowX(row), deck + 0.45, rail)));
        }
    };
    auto flags = [&](double x, double yaw) {
        const char* teams[] = {"FlagRed", "FlagBlue", "FlagYellow"};
        for (int i = 0; i < 3; ++i) {
            const double along = 0.8 + i * 1.1;
            parts.push_back(Model(std::string(teams[i]) + "L", teams[i], Vec(x + along * (yaw == 0 ? 1 : -1), kBankTop, -side), yaw));
            parts.push_back(Model(std::string(teams[i]) + "R", teams[i], Vec(x + along * (yaw == 0 ? 1 : -1), kBankTop, side), yaw));
        }
    };
    if (name == "FlowerBeds") {
        parts.push_back(Model("BedA", "FlowerBed", Vec(2.2, kBankTop, -side - 0.2)));
        parts.push_back(Model("BedB", "FlowerBed", Vec(3.0, kBankTop, side + 0.2)));
        parts.push_back(Model("BedC", "FlowerBed", Vec(7.6, kBankTop, side + 0.2)));
    } else if (name == "Flags1") {
        flags(0.5, 0);
    } else if (name == "Benches") {
        parts.push_back(Model("BenchA", "Bench", Vec(5.0, kBankTop, -side - 0.3), 90));
        parts.push_back(Model("BenchB", "Bench", Vec(6.6, kBankTop, side + 0.3), -90));
        parts.push_back(Model("BenchC", "Bench", Vec(layout.EndX() - 5.0, kBankTop, side + 0.3), -90));
    } else if (name == "LampPosts1") {
        lampStretch(0.0, 0.3);
    } else if (name == "LampPosts2") {
        lampStretch(0.36, 0.62);
    } else if (name == "LampPosts3") {
        lampStretch(0.68, 1.0);
    } else if (name == "Kiosk") {
        parts.push_back(Model("Stall", "Kiosk", Vec(0, 0, 0), -90));
    } else if (name == "Fountain") {
        parts.push_back(Model("Basin", "Fountain", Vec(0, 0, 0)));
    } else if (name == "Statue") {
        parts.push_back(Model("Figure", "Statue", Vec(0, 0, 0), 90));
    } else if (name == "BoatJetty") {
        parts.push_back(Model("Jetty", "BoatJetty", Vec(0.5, kBankTop - 0.3, -side - 0.6)));
    } else if (name == "Bunting") {
        const int first = static_cast<int>(std::round(0.36 * (layout.length - 1)));
        const int last = static_cast<int>(std::round(0.62 * (layout.length - 1)));
        // Strings across the road between the lamp posts of the middle stretch.
        for (int row = first + 3; row < last; row += 6) {
            parts.push_back(Model("String" + std::to_string(row), "BuntingStretch", Vec(Layout::RowX(row), deck + 0.45, 0)));
        }
    } else if (name == "Flags2") {
        flags(layout.EndX(), 180);
    }
    return parts;
}

// Where a fenced decoration stands: its plot, with the fence shown until it is there.
json DecorationPlot(const Layout& layout, const std::string& name) {
    // Close to the road, so the plots stay on a portrait screen beside the deck.
    const double side = layout.HalfDeck() + 1.5;
    if (name == "Kiosk") return Vec(9.5, kBankTop, -side);
    if (name == "Fountain") return Vec(12.2, kBankTop, side);
    return Vec(layout.EndX() - 8.0, kBankTop, -side);  // the statue, on the far bank
}

json Decorations(const Layout& layout, const json& description) {
    const int priceUnit = RequireAs<int>(description, "decorationPriceUnit");
    if (priceUnit <= 0) {
        throw std::runtime_error("bridge description: \"decorationPriceUnit\" must be above 0");
    }
    json records = json::array();
    json objects = json::array();
    json children = json::array();
    json hidden = json::array();
    json hidders = json::array();
    for (const DecorationKind& kind : kDecorations) {
        const std::string path = std::string("Decorations/") + kind.name;
        const double cost = static_cast<double>(priceUnit) * kind.priceFactor;
        if (cost > 2147483647.0) {
            throw std::runtime_error(std::string("bridge description: decoration \"") + kind.name + "\" costs more than 2147483647");
        }
        records.push_back({{"name", kind.name},
                           {"localizationId", kind.localizationId},
                           {"sprite", kind.sprite},
                           {"isFree", kind.priceFactor == 0},
                           {"availableFromLayerIndex", static_cast<int>(std::lround(kind.unlockAt * layout.length))},
                           {"cost", static_cast<int>(cost)}});
        objects.push_back(path);
        json object = {{"name", kind.name}};
        if (kind.fenced) object["position"] = DecorationPlot(layout, kind.name);
        object["active"] = false;
        object["children"] = DecorationObjects(layout, kind.name);
        children.push_back(object);
        if (kind.fenced) {
            json fence = Model(std::string(kind.name) + "Fence", "ConstructionFence", DecorationPlot(layout, kind.name));
            children.push_back(fence);
            hidden.push_back(path);
            hidders.push_back(path + "Fence");
        }
    }
    // Shown once the bridge is finished: the opening ribbon across the near end and fireworks
    // over both ends.
    const double deck = layout.DeckTop();
    const double side = layout.HalfDeck() + 1.5;
    json ribbon = Model("OpeningRibbon", "OpeningRibbon", Vec(-0.6, deck, 0));
    ribbon["active"] = false;
    children.push_back(ribbon);
    json autos = json::array({"Decorations/OpeningRibbon"});
    const std::pair<const char*, json> bursts[] = {{"FireworksNearL", Vec(1.5, 7.0, -side)},
                                                   {"FireworksNearR", Vec(3.5, 8.0, side)},
                                                   {"FireworksFarL", Vec(layout.EndX() - 2.0, 7.5, -side)},
                                                   {"FireworksFarR", Vec(layout.EndX() - 4.0, 8.5, side)}};
    for (const auto& [name, position] : bursts) {
        json fireworks = Model(name, "Fireworks", position);
        fireworks["active"] = false;
        children.push_back(fireworks);
        autos.push_back(std::string("Decorations/") + name);
    }
    json atTheEnd = json::array();
    for (size_t i = 0; i < autos.size(); ++i) atTheEnd.push_back(1);
    const json manager = {{"type", "BridgeDecorationManager"},
                          {"upgradeData", records},
                          {"upgradeGOs", objects},
                          {"autoUpgradeGOs", autos},
                          {"autoUpgradeAtTheEnd", atTheEnd},
                          {"hidderUpgradeGOs", hidden},
                          {"hidderGOs", hidders}};
    return {{"name", "Decorations"}, {"components", json::array({manager})}, {"children", children}};
}

// ---- traffic ----

json Traffic(const Layout& layout) {
    // Markers face the way the traffic leaves them (models face +z): yaw 90 drives toward +x.
    const double nearX = kBankLength - 6.0;
    const double farX = layout.EndX() - kBankLength + 6.0;
    const double deck = layout.DeckTop();
    auto marker = [](const std::string& name, double x, double y, double z, double yaw) {
        return json{{"name", name}, {"position", Vec(x, y, z)}, {"rotation", Vec(0, yaw, 0)}};
    };
    json markers = json::array();
    json paths = json::array();
    auto addPath = [&](const char* type, const std::string& name, const json& from, const json& to, double yaw) {
        markers.push_back(marker(name + "Start", from[0], from[1], from[2], yaw));
        markers.push_back(marker(name + "End", to[0], to[1], to[2], yaw));
        paths.push_back({{"pathType", type}, {"start", "Traffic/Paths/" + name + "Start"}, {"end", "Traffic/Paths/" + name + "End"}});
    };
    const double laneOffset = (layout.RoadRight() - layout.RoadLeft()) * 0.25;
    const double outbound = layout.RoadCentre() - laneOffset;  // toward the far bank
    const double inbound = layout.RoadCentre() + laneOffset;
    addPath("Car", "CarOut", Vec(nearX, deck, outbound), Vec(farX, deck, outbound), -90);
    addPath("Car", "CarIn", Vec(farX, deck, inbound), Vec(nearX, deck, inbound), 90);
    const double railTop = layout.asphaltY + 0.17;
    addPath("Train", "TrainOut", Vec(nearX + 8, railTop, layout.RailZ()), Vec(farX - 8, railTop, layout.RailZ()), -90);
    addPath("Train", "TrainIn", Vec(farX - 8, railTop, layout.RailZ()), Vec(nearX + 8, railTop, layout.RailZ()), 90);
    const double walk = layout.asphaltY + 0.13;
    addPath("Pedestrian", "WalkOut", Vec(nearX - 10, walk, layout.SidewalkZ() - 0.25),
            Vec(farX + 10, walk, layout.SidewalkZ() - 0.25), -90);
    addPath("Pedestrian", "WalkIn", Vec(farX + 10, walk, layout.SidewalkZ() + 0.25),
            Vec(nearX - 10, walk, layout.SidewalkZ() + 0.25), 90);
    // Boats cross under the bridge between the piers, one way at a third of its length, the
    // other way at two thirds.
    const double reach = layout.HalfDeck() + kBankMargin * 0.6;
    const double firstX = SpanMiddleX(layout, layout.length / 3.0);
    const double secondX = SpanMiddleX(layout, layout.length * 2.0 / 3.0);
    const double hull = kWaterY - 0.12;  // boats sit a little in the water
    addPath("Ship", "ShipAcross", Vec(firstX, hull, -reach), Vec(firstX, hull, reach), 0);
    addPath("Ship", "ShipBack", Vec(secondX, hull, reach), Vec(secondX, hull, -reach), 180);

    const json traffic = {{"type", "BridgeTraffic"},
                          {"cars", json::array({"@Car0", "@Car1", "@Car2", "@Car3"})},
                          {"ships", json::array({"@Ship0", "@Ship1"})},
                          {"trains", json::array({"@Train0"})},
                          {"pedestrians", json::array({"@Pedestrian0", "@Pedestrian1", "@Pedestrian2"})},
                          {"paths", paths},
                          {"testTraffic", false},
                          {"timeSpawnCarOffset", 1.6},
                          {"timeSpawnShipOffset", 9},
                          {"timeSpawnTrainOffset", 20},
                          {"timeSpawnPedestrianOffset", 2.5}};
    return {{"name", "Traffic"},
            {"components", json::array({traffic})},
            {"children", json::array({Group("Paths", markers)})}};
}

json Surroundings(const Layout& layout) {
    json objects = CameraObjects(layout);
    objects.push_back(Water(layout));
    objects.push_back(Bank(layout, "Near Bank", 0.5, +1));
    objects.push_back(Bank(layout, "Far Bank", layout.EndX(), -1));
    objects.push_back(Piers(layout));
    objects.push_back(Traffic(layout));
    return objects;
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

}  // namespace

json BridgeSceneGenerator::ReadJsonFile(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    try {
        return json::parse(in);
    } catch (const json::exception& error) {
        throw std::runtime_error(file.string() + ": " + error.what());
    }
}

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
    for (const json& object : Surroundings(layout)) objects.push_back(object);
    objects.push_back(Decorations(layout, description));

    json scene = {{"name", layout.bridgeName}};
    scene["include_templates"] = Require(common, "include_templates");
    scene["templates"] = Require(common, "templates");
    const json segmentTemplates = BridgeSegmentTemplates(layout);
    for (const auto& [name, segment] : segmentTemplates.items()) {
        if (scene["templates"].contains(name)) {
            throw std::runtime_error("bridge description: the common templates already have \"" + name + "\"");
        }
        scene["templates"][name] = segment;
    }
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
        if (entry.path().extension() == ".json" && entry.path().filename() != "common.json") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<fs::path> BridgeSceneGenerator::GenerateAll(const fs::path& descriptionDir, const fs::path& canvasDir,
                                                        const fs::path& outputDir) {
    json common = ReadJsonFile(descriptionDir / "common.json");
    // The screen's interface is shared too, composed from its own folder: its objects follow the
    // common ones and its templates join theirs.
    const json canvas = ComposeCanvas(canvasDir);
    for (const json& include : canvas["include_templates"]) common["include_templates"].push_back(include);
    for (const auto& [name, value] : canvas["templates"].items()) common["templates"][name] = value;
    for (const json& object : canvas["objects"]) common["objects"].push_back(object);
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
