/*
 * Translates between layer names and numbers by searching one small constant table, which also
 * supplies the joined list of names.
 */
#include "engine/core/layers.h"

#include <array>
#include <utility>

namespace bw {
namespace {

constexpr std::array<std::pair<std::string_view, int>, 3> kLayers{{
    {"Default", kLayerDefault},
    {"UI", kLayerUI},
    {"ParticleEffect", kLayerParticleEffect},
}};

}  // namespace

// Matching is exact, case included: "UI" gives 5, "ui" gives nothing.
std::optional<int> LayerFromName(std::string_view name) {
    for (const auto& [layerName, layer] : kLayers) {
        if (layerName == name) return layer;
    }
    return std::nullopt;
}

// A number without a table entry, such as 3, gives an empty view.
std::string_view LayerName(int layer) {
    for (const auto& [layerName, value] : kLayers) {
        if (value == layer) return layerName;
    }
    return "";
}

std::string LayerNames() {
    std::string names;
    for (const auto& [layerName, layer] : kLayers) {
        if (!names.empty()) names += ", ";
        names += layerName;
    }
    return names;
}

}  // namespace bw
