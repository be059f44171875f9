#pragma once
// BridgeSceneGenerator: writes a whole bridge scene from its compact description
// (scenes/bridges/<name>.json): the girder and concrete segment objects named by the bridge's
// grammar, the asphalt with its road furniture, the worker site, the six worker paths, both
// machines with their models, effects and end positions, the camera and its scroll line, the
// water, both banks, the piers and the traffic, around the objects every bridge shares
// (scenes/bridges/common.json). bridgewright-scenegen runs it; the scenes it writes are checked
// in, and a test regenerates them and compares.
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
    // Generates every description of descriptionDir into outputDir; returns the files written.
    static std::vector<std::filesystem::path> GenerateAll(const std::filesystem::path& descriptionDir,
                                                          const std::filesystem::path& outputDir);
};

}  // namespace bw
