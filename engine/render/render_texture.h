#pragma once
// RenderTexture: an image a camera draws into and the interface shows (a raw picture).
// Made by code; the GL objects behind it are created by the renderer on first use, in the
// GL context of the frame, and released with the texture.
//
//   auto texture = RenderTexture::Create(540, 960, 32);
//   particleCamera->targetTexture = texture;
//   rawImage->texture = texture;
//   texture->Resize(720, 1280);              // the window grew: new GL objects at next use
//
// The colour is RGBA8 holding sRGB values, single-sampled; depthBits > 0 adds a depth buffer.
// Meshes leave opaque pixels; particles are drawn premultiplied by their alpha, so a texture
// cleared to transparent and drawn only with particles holds premultiplied colour.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace bw {

class RenderTexture {
public:
    static std::shared_ptr<RenderTexture> Create(int width, int height, int depthBits);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int Width() const { return width; }
    int Height() const { return height; }
    int DepthBits() const { return depthBits; }
    // A new size (at least 1 × 1); the GL objects follow at the next frame drawn into it.
    void Resize(int newWidth, int newHeight);

    // GL side, filled by the renderer (0 until the texture was first drawn into).
    unsigned int colorTexture = 0;
    unsigned int framebuffer = 0;
    unsigned int depthBuffer = 0;
    // Frames drawn into it (tests and the interface can see whether it holds an image). A
    // frame whose picture went straight onto the screen instead does not count.
    int64_t framesDrawn = 0;
    // The part of the last frame that holds anything, in texture coordinates (min x, min y,
    // max x, max y; origin bottom-left): everything after meshes were drawn, the particles'
    // bounds when only particles were, nothing (min = max) when the frame stayed clear. The
    // interface draws only this part, which spares a full-screen blend most frames.
    glm::vec4 contentRect{0.0f, 0.0f, 1.0f, 1.0f};
    bool HasContent() const { return contentRect.z > contentRect.x && contentRect.w > contentRect.y; }

    // Drawing the picture in place. While the interface prepares a frame, inPlaceCandidate
    // says the texture's camera could draw straight onto the screen: the texture has the
    // screen's size and would hold only particles over transparent. The interface then sets
    // showInPlace when the picture it shows covers the screen one texel to a pixel, untinted,
    // with nothing under it, and leaves that picture out; it sets sampled when anything else
    // of it reads the texture. The camera then draws over the finished scene, before the
    // interface, and into the texture only when it is sampled: a pass, a full-screen clear
    // and a full-screen blend fewer. The engine resets the three every frame.
    bool inPlaceCandidate = false;
    bool showInPlace = false;
    bool sampled = false;

    // Renderer side: makes (or remakes, after a resize) the GL objects in the current
    // context and binds the framebuffer for drawing. False and a reason when the driver
    // refuses the framebuffer; false with no reason while the size stays the refused one.
    bool BindForDrawing(std::string* error = nullptr);
    // The pixels drawn into it, RGBA, top row first (empty before the first frame). Leaves
    // the texture's framebuffer bound.
    std::vector<uint8_t> ReadPixels() const;

private:
    RenderTexture(int width, int height, int depthBits);
    void ReleaseGl();

    int width;
    int height;
    int depthBits;
    // The size the GL objects were made for, and a size the driver refused.
    int glWidth = 0;
    int glHeight = 0;
    int refusedWidth = 0;
    int refusedHeight = 0;
};

}  // namespace bw
