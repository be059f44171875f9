#pragma once
// UiRenderer: draws every enabled canvas over the scene. Each frame it builds one stream of
// triangles in canvas drawing order (images, nine slices, fills, glyph quads, raw images) in
// screen pixels, splits it into batches where the texture set or the clip rectangle changes,
// and draws each batch with one call: alpha blending, no depth. Sprite pages are RGBA, glyph
// pages single-channel; pages are uploaded again when their revision changes.
//
// RegisterUiComponents (engine/ui_components.h) installs it as the engine's interface drawer; it creates its GL
// objects on first use in the current context (OpenGL 3.3 core, GLES 3.0 compatible).
// BuildDrawList needs no GL (benchmarks, headless tests).

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace bw {

class UiCanvas;

struct UiVertex {
    glm::vec2 position;  // drawable pixels, origin bottom-left
    glm::vec2 uv;
    glm::vec4 color;     // sRGB, straight alpha
    float mode;          // 0 plain colour, 1 sprite page, 2 glyph page, 3 raw texture (premultiplied), 4 raw (straight)
};

struct UiBatch {
    int spritePage = -1;          // -1: none used
    int glyphPage = -1;
    unsigned int rawTexture = 0;  // GL name, 0: none
    bool clipped = false;
    glm::ivec4 clip{0};           // x, y, width, height in drawable pixels
    int firstVertex = 0;
    int vertexCount = 0;
};

struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<UiBatch> batches;
    int elements = 0;  // graphics that produced vertices
    void Clear();
};

class UiRenderer {
public:
    static UiRenderer& Get();

    // Builds the draw list of every enabled canvas for a drawable of this size (no GL).
    void BuildDrawList(glm::ivec2 drawableSize);
    const UiDrawList& DrawList() const { return list; }

    // Builds and draws into the bound framebuffer. False (and one error in the log) when the
    // GL objects cannot be made.
    bool Draw(glm::ivec2 drawableSize);
    int DrawCallsLastFrame() const { return drawCalls; }

    // Releases the GL objects (with the context they were made in still current).
    void ReleaseGl();

    // Makes the engine call Draw after every camera (idempotent).
    static void Install();

private:
    UiRenderer() = default;
    struct Gl;
    bool EnsureGl();

    UiDrawList list;
    Gl* gl = nullptr;
    int drawCalls = 0;
    bool failed = false;
};

}  // namespace bw
