#pragma once
// RenderTexture: an image a camera draws into and the interface shows (a raw picture).
// Made by code; the GL objects behind it are created by the renderer on first use, in the
// GL context of the frame, and released with the texture.
//
//   auto texture = RenderTexture::Create(540, 960, 32);
//   particleCamera->targetTexture = texture;
//   rawImage->texture = texture;

#include <cstdint>
#include <memory>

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

    // GL side, filled by the renderer (0 until the texture was first drawn into).
    unsigned int colorTexture = 0;
    unsigned int framebuffer = 0;
    unsigned int depthBuffer = 0;
    // Frames drawn into it (tests and the interface can see whether it holds an image).
    int64_t framesDrawn = 0;

private:
    RenderTexture(int width, int height, int depthBits);
    int width;
    int height;
    int depthBits;
};

}  // namespace bw
