#pragma once
// BridgeSceneGenerator: writes a whole bridge scene from its compact description
// (scenes/bridges/<name>.json): the girder and concrete segment objects named by the bridge's
// grammar, the asphalt with its road furniture, the worker site, the six worker paths, both
// machines with their models, effects, construction sounds and end positions, the camera with
// its listener and its scroll line, the water, both banks, the piers and the traffic, around
// the objects every bridge shares (scenes/bridges/common.json) and the screen's interface
// (scenes/canvas/, below).
// bridgewright-scenegen runs it; the scenes it writes are checked in, and a test regenerates
// them and compares.
//
// Layout: the bridge object sits at the origin. Row z lies at world x = -z (rows follow each
// other toward lower x, one unit apart: the concrete merge moves a merged segment half a unit
// per absorbed row), lane x at world z = (x - (W - 1) / 2) * laneSpacing. Girders grow along
// their local x from the row's near edge, concrete along its local z, the asphalt along its
// local x from row 0's near edge; what lies on the road (sidewalk, parapets, lane lines, the rail
// bed) is a child of the asphalt, so it appears as the asphalt is laid. The near bank reaches
// toward +x from row 0, the far bank toward -x from the last row; the banks' roads continue the
// deck. The camera looks along -x and down at the description's pitch, so the bridge runs from
// the bottom of the screen to the top: its scroll line runs from a view with row 0 a little
// under the screen's centre to one with the last row there and the far bank above.
//
// Description fields:
//   "scene"                 output file name, e.g. "park_bridge.json"
//   "bridgeName"            the game manager's bridgeName (decides the concrete grammar)
//   "gameManager"           extra BridgeGameManager fields (nextBridgeName, breakTime, ...)
//   "segmentNamePrefix", "bridgeWidth", "bridgeLength", "laneSpacing" (the deck, bridgeWidth x
//                           laneSpacing, needs 7 units for its road)
//   "heights"               {"girder": y, "concrete": y, "asphalt": y}
//   "colors"                {"girder", "concrete", "asphalt", "water", "bank"}
//   "camera"                {"pitch": degrees down (20 .. 70), "orthographicSize"}
//   "decorationPriceUnit"   what the cheapest bought decoration costs; the others cost a few
//                           times it (the list of decorations is the same on every bridge)
//
// The interface, scenes/canvas/: one file per screen or panel group. canvas.json holds the
// Canvas object with its components and the interface's "include_templates" and "templates";
// its children, and theirs, may be include nodes and use nodes, expanded when the scenes are
// generated (the scene files never hold them):
//   {"include": "top_bar.json"}   in a list of objects: that file's "objects", in place. Every
//                                 file with objects is included exactly once.
//   {"use": "tab", "with": {...}} anywhere a value goes: a copy of the piece "tab" with its
//                                 parameters set from "with".
// A file's "pieces" are templates with parameters, seen from every file of the folder:
//   "tab": {"parameters": ["name", "x"], "defaults": {"active": null}, "object": {...}}
// Inside a piece's "object", a string that is exactly "${x}" becomes the value of x, whatever
// its type (a null value leaves out the field or list element it stands for); "${x}" inside a
// longer string puts in x's text. Parameters are the names in "parameters", which every use
// must set, and in "defaults", which it may. A "with" value is read where the use is written,
// so it can pass on the using piece's own parameters. Errors name the file, the object path
// and the field.

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace bw {

class BridgeSceneGenerator {
public:
    // The scene document of one bridge. Throws std::runtime_error naming the missing or bad
    // description field.
    static nlohmann::ordered_json Generate(const nlohmann::ordered_json& description, const nlohmann::ordered_json& common);
    // The scene as text, always the same for the same document: small objects on one line.
    static std::string Format(const nlohmann::ordered_json& scene);
    // The descriptions in descriptionDir (every *.json but common.json), in name order.
    static std::vector<std::filesystem::path> Descriptions(const std::filesystem::path& descriptionDir);
    // The interface of canvasDir as one document ("include_templates", "templates", "objects"):
    // canvas.json with every include and use expanded, and a LocalizationTextFontHelper on every
    // label without a LocalizationTextObject. Throws std::runtime_error naming the
    // file, the object path and the field.
    static nlohmann::ordered_json ComposeCanvas(const std::filesystem::path& canvasDir);
    // One JSON file; throws std::runtime_error naming the file when it cannot be read or parsed.
    static nlohmann::ordered_json ReadJsonFile(const std::filesystem::path& file);
    // Generates every description of descriptionDir, with the interface of canvasDir, into
    // outputDir; returns the files written.
    static std::vector<std::filesystem::path> GenerateAll(const std::filesystem::path& descriptionDir,
                                                          const std::filesystem::path& canvasDir,
                                                          const std::filesystem::path& outputDir);
};

}  // namespace bw
