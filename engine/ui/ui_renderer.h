#pragma once
// UiRenderer: draws every enabled canvas over the scene. Each frame it builds one stream of
// triangles in canvas drawing order (images, nine slices, fills, glyph quads, raw images) in
// screen pixels, splits it into batches where a raw picture's texture or the clip rectangle
// changes, and draws each batch with one call: alpha blending, no depth. Sprite pages and
// glyph pages are the layers of one texture array, so a batch of pictures and text takes one
// texture sample a pixel whatever it mixes (a software rasterizer runs every branch of a
// shader, so a sampler a pixel does not use still costs it); glyph coverage becomes the
// alpha of white texels. Pages are uploaded again when their revision changes. What opaque
// shapes drawn later hide (a panel's middle under the buttons on it, a shadow under its panel)
// is left out of the list, and plain or uniform quads are cut around it: the same picture
// with fewer pixels blended.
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
    int page;            // the sprite page (mode 1) or glyph page (mode 2); -1 otherwise
    bool flat = false;   // a sprite piece whose texels are all alike: drawn as its colour, no sample
};

// Triangles drawn with one call: plain colour with either sprite and glyph pages or one raw
// picture's texture.
struct UiBatch {
    bool usesPages = false;       // holds sprites or glyphs
    unsigned int rawTexture = 0;  // GL name of the raw picture it shows, 0: none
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

    // Builds the draw list and hands its vertices and pages to GL without drawing (the engine
    // calls it while the cameras' pictures are rasterized). False as Draw.
    bool Prepare(glm::ivec2 drawableSize);
    // Draws into the bound framebuffer what Prepare made for this size, preparing first when
    // nothing was. False (and one error in the log) when the GL objects cannot be made.
    bool Draw(glm::ivec2 drawableSize);
    int DrawCallsLastFrame() const { return drawCalls; }

    // Releases the GL objects (with the context they were made in still current).
    void ReleaseGl();

    // Makes the engine call Prepare and Draw after every camera (idempotent).
    static void Install();

private:
    UiRenderer() = default;
    struct Gl;
    struct Building;
    bool EnsureGl();
    // The sprite and glyph pages into their layers (those whose revision changed).
    void UploadPages();
    // This frame's vertices into the vertex buffer, with the layer each one samples.
    void UploadVertices();
    // This frame's vertices into draw calls (see kPlainRunPixels).
    void SplitIntoDraws();

    UiDrawList list;
    Building* building = nullptr;
    Gl* gl = nullptr;
    int drawCalls = 0;
    bool failed = false;
    bool prepared = false;  // the list and buffers are this frame's, for preparedSize
    glm::ivec2 preparedSize{0};
};

}  // namespace bw
