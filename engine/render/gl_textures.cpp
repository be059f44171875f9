/*
 * Paints small repeating surface patterns on the CPU and hands them to OpenGL. BuildTextureImage
 * picks a pattern function and its dimensions, and Paint samples that function across the tile and
 * packs the averages as RGBA bytes. The patterns depend only on u, v and fixed seeds, so a kind
 * gives the same picture on each call. Building needs no GL context; UploadTexture does, and takes
 * the finished image as a separate step.
 */
#include "engine/render/gl_textures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <epoxy/gl.h>
#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include "engine/render/renderer.h"

namespace bw {

namespace {

// A hash of two integers to 0..1 (the same everywhere; no global random state).
float Hash(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps on overflow, where the same products in int would be undefined.
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // A float holds 24-bit integers exactly, so the largest value divides to exactly 1 and never
    // above it.
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

// Smooth value noise over a grid of `cells` per tile that wraps at the tile's edge.
float TilingNoise(float u, float v, int cells, uint32_t seed) {
    const float x = u * static_cast<float>(cells);
    const float y = v * static_cast<float>(cells);
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    // The % operator keeps the sign of its left side, hence the second wrap: with 4 cells, corner
    // 4 becomes 0 and corner -1 becomes 3.
    auto corner = [&](int cx, int cy) { return Hash(((cx % cells) + cells) % cells, ((cy % cells) + cells) % cells, seed); };
    // This curve is flat at 0 and 1, so the slope does not jump where two cells meet.
    const float sx = fx * fx * (3.0f - 2.0f * fx);
    const float sy = fy * fy * (3.0f - 2.0f * fy);
    const float top = glm::mix(corner(x0, y0), corner(x0 + 1, y0), sx);
    const float bottom = glm::mix(corner(x0, y0 + 1), corner(x0 + 1, y0 + 1), sx);
    return glm::mix(top, bottom, sy);
}

// 1 inside [from, to] (in a coordinate that wraps at 1), 0 outside, with edges `soft` wide.
float Band(float t, float from, float to, float soft) {
    // Each edge is centred on its limit: the result is 0.5 at `from` and reaches 0 or 1 half of
    // `soft` to either side.
    const float inside = std::min(t - from, to - t);
    return glm::clamp(inside / soft + 0.5f, 0.0f, 1.0f);
}

using Pattern = std::function<glm::vec3(float u, float v)>;  // sRGB 0..1 at a tile position

TextureImage Paint(int width, int height, glm::vec2 tileSize, bool stretchedAcross, const Pattern& pattern) {
    TextureImage image;
    image.width = width;
    image.height = height;
    image.tileSize = tileSize;
    image.stretchedAcross = stretchedAcross;
    image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // 2 × 2 samples a texel, so thin lines keep their weight.
            glm::vec3 sum(0.0f);
            for (float dy : {0.25f, 0.75f}) {
                for (float dx : {0.25f, 0.75f}) {
                    sum += pattern((static_cast<float>(x) + dx) / static_cast<float>(width),
                                   (static_cast<float>(y) + dy) / static_cast<float>(height));
                }
            }
            // Clamping must come before the byte conversion, since grain may push a channel past 1
            // and the cast would then wrap.
            const glm::vec3 color = glm::clamp(sum * 0.25f, 0.0f, 1.0f);
            uint8_t* texel = image.rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
            for (int channel = 0; channel < 3; ++channel) {
                texel[channel] = static_cast<uint8_t>(std::lround(color[channel] * 255.0f));
            }
            texel[3] = 255;
        }
    }
    return image;
}

glm::vec3 Stripes(float u, float v) {
    // Two stripes a tile along the diagonal, so a scroll along u or v both show.
    const float t = std::fmod(u + v, 1.0f);
    // The ramps run from 0 to 0.04 and from 0.46 to 0.5, so the stripe is fully dark where t
    // wraps.
    const float light = Band(t, 0.02f, 0.48f, 0.04f);
    return glm::vec3(glm::mix(0.55f, 1.0f, light));
}

glm::vec3 Lanes(float u, float v) {
    // u: 3 world units a tile (a 1.5-unit dash and a 1.5-unit gap); v: across the whole road.
    const glm::vec3 asphalt(0.17f, 0.17f, 0.19f);
    const glm::vec3 paint(0.96f, 0.96f, 0.94f);
    // The two parts add at most 0.025 and 0.015 either way.
    const float grain = (TilingNoise(u, v, 32, 11) - 0.5f) * 0.05f + (Hash(static_cast<int>(u * 256.0f), static_cast<int>(v * 256.0f), 12) - 0.5f) * 0.03f;
    constexpr float kSoft = 0.004f;
    float mark = std::max(Band(v, 0.03f, 0.05f, kSoft), Band(v, 0.95f, 0.97f, kSoft));
    const float dash = Band(u, 0.0f, 0.5f, 0.01f);
    for (float lane : {0.25f, 0.5f, 0.75f}) {
        // Taking the maximum keeps overlapping marks at 1 or less, which the mix below relies on.
        mark = std::max(mark, dash * Band(v, lane - 0.008f, lane + 0.008f, kSoft));
    }
    return glm::mix(asphalt + glm::vec3(grain), paint, mark);
}

glm::vec3 Checker(float u, float v) {
    const bool odd = ((u < 0.5f) != (v < 0.5f));
    return glm::vec3(odd ? 0.78f : 1.0f);
}

glm::vec3 Planks(float u, float v) {
    // Tile: 2 units along u, 1 along v; four boards across, one joint each, staggered.
    constexpr int kBoards = 4;
    const float across = v * kBoards;
    // At v = 1 the product is 4, one past the last board; the minimum keeps it on board 3.
    const int board = std::min(static_cast<int>(across), kBoards - 1);
    const float inBoard = across - static_cast<float>(board);
    const float tone = 0.80f + 0.16f * Hash(board, 0, 21);
    // The scaling gives 8 noise cells along u but 128 across v, which draws the grain out into
    // streaks, and the seed differs per board.
    const float grain = (TilingNoise(u * 0.5f, v * 8.0f, 16, 22 + static_cast<uint32_t>(board)) - 0.5f) * 0.10f;
    // Board 3 lands between 1.26 and 1.37 before the wrap, so its joint falls between 0.26 and
    // 0.37.
    const float joint = std::fmod(0.15f + 0.37f * static_cast<float>(board) + 0.11f * Hash(board, 1, 23), 1.0f);
    const float seam = 1.0f - Band(inBoard, 0.06f, 0.94f, 0.05f);
    // Fully dark within 0.003 of the joint and gone by 0.009.
    const float jointLine = 1.0f - glm::clamp(std::abs(u - joint) / 0.006f - 0.5f, 0.0f, 1.0f);
    const float dark = std::max(seam, jointLine);
    return glm::vec3(glm::mix(tone + grain, 0.45f, dark));
}

glm::vec3 Grass(float u, float v) {
    // The weights add up to 1, so patches stays in 0..1 and value below stays within 0.76..1.0.
    const float patches = TilingNoise(u, v, 4, 31) * 0.6f + TilingNoise(u, v, 16, 32) * 0.4f;
    const float blades = Hash(static_cast<int>(u * 128.0f), static_cast<int>(v * 128.0f), 33);
    const float value = 0.80f + 0.16f * patches + (blades - 0.5f) * 0.08f;
    return glm::vec3(value * 0.98f, value, value * 0.96f);
}

}  // namespace

TextureImage BuildTextureImage(TextureKind kind) {
    switch (kind) {
        case TextureKind::None: break;
        case TextureKind::Stripes: return Paint(64, 64, {0.5f, 0.5f}, false, Stripes);
        case TextureKind::Lanes: return Paint(128, 256, {3.0f, 1.0f}, true, Lanes);
        case TextureKind::Checker: return Paint(32, 32, {2.0f, 2.0f}, false, Checker);
        case TextureKind::Planks: return Paint(128, 128, {2.0f, 1.0f}, false, Planks);
        case TextureKind::Grass: return Paint(128, 128, {4.0f, 4.0f}, false, Grass);
    }
    // Reached by None and by a value outside the enum.
    return Paint(1, 1, {1.0f, 1.0f}, false, [](float, float) { return glm::vec3(1.0f); });
}

// The caller owns the returned name and must delete it while the context is current.
unsigned int UploadTexture(const TextureImage& image) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL copies the pixels during this call, so the image may be freed afterwards.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    // The smaller levels are computed from level 0, so this has to follow the upload.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

}  // namespace bw
