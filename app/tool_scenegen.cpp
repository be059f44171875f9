// bridgewright-scenegen: writes every bridge scene from its compact description.
//
//   bridgewright-scenegen                      scenes/bridges/*.json -> scenes/*.json
//   bridgewright-scenegen --out /tmp/scenes    somewhere else (the scene test compares)
//
// The generated scenes are checked in; run this after changing a description,
// scenes/bridges/common.json or a file of the interface in scenes/canvas/.

#include <cstdio>
#include <exception>
#include <string>

#include <CLI/CLI.hpp>

#include "construction/bridge_scene_generator.h"

int main(int argc, char** argv) {
    CLI::App app{"Writes the bridge scenes from their descriptions in scenes/bridges"};
    std::string descriptions = std::string(BW_SOURCE_DIR) + "/scenes/bridges";
    std::string canvas = std::string(BW_SOURCE_DIR) + "/scenes/canvas";
    std::string output = std::string(BW_SOURCE_DIR) + "/scenes";
    app.add_option("--descriptions", descriptions, "Folder of the bridge descriptions and common.json")
        ->check(CLI::ExistingDirectory);
    app.add_option("--canvas", canvas, "Folder of the interface's files (canvas.json and the screens)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--out", output, "Folder the scenes are written to")->check(CLI::ExistingDirectory);
    CLI11_PARSE(app, argc, argv);

    try {
        for (const auto& file : bw::BridgeSceneGenerator::GenerateAll(descriptions, canvas, output)) {
            std::printf("wrote %s\n", file.string().c_str());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bridgewright-scenegen: %s\n", error.what());
        return 1;
    }
    return 0;
}
