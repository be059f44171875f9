#pragma once
// Render layers: every object is on one layer (0..31); a camera draws the layers of its
// culling mask. Scene files name the layer ("layer": "ParticleEffect").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

enum Layer : int {
    kLayerDefault = 0,
    kLayerUI = 5,
    kLayerParticleEffect = 8,
};

// "Default", "UI", "ParticleEffect"; unknown names give nothing.
std::optional<int> LayerFromName(std::string_view name);
std::string_view LayerName(int layer);
// The known names, for error messages: "Default, UI, ParticleEffect".
std::string LayerNames();

constexpr uint32_t LayerMask(int layer) { return 1u << static_cast<uint32_t>(layer); }
inline constexpr uint32_t kEverythingMask = 0xFFFFFFFFu;

}  // namespace bw
