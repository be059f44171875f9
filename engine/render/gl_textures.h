#pragma once
// The renderer's procedural textures: each pattern is made on the CPU from a small seeded
// hash (the same image on every machine) and uploaded once as a repeating, mipmapped sRGB
// GL texture.
//
//   TextureImage image = BuildTextureImage(TextureKind::Planks);
//   unsigned int texture = UploadTexture(image);   // needs a current GL context

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace bw {

enum class TextureKind;

struct TextureImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // sRGB, bottom row first (GL's order), width × height × 4
    // World units one tile covers along u and v.
    glm::vec2 tileSize{1.0f};
    // v is stretched once over the surface's width instead of repeating in world units.
    bool stretchedAcross = false;
};

// The image of a pattern; None is one white texel.
TextureImage BuildTextureImage(TextureKind kind);

// A GL_SRGB8_ALPHA8 texture with mipmaps that repeats both ways; 0 on failure.
unsigned int UploadTexture(const TextureImage& image);

}  // namespace bw
