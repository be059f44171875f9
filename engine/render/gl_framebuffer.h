#pragma once
// An off-screen colour + depth target. With samples > 1 the scene and the overlays drawn over
// it (the interface, the console) go into the multisampled picture, as they do into a
// window's multisampled framebuffer; it is resolved into a single-sampled copy only when its
// pixels are read, which reads back reliably on every driver (a multisampled window surface
// does not).

#include <cstdint>
#include <string>
#include <vector>

namespace bw {

class GlFramebuffer {
public:
    GlFramebuffer() = default;
    ~GlFramebuffer();
    GlFramebuffer(const GlFramebuffer&) = delete;
    GlFramebuffer& operator=(const GlFramebuffer&) = delete;

    // Needs a current GL context. samples <= 1 makes a plain target.
    bool Create(int width, int height, int samples, std::string* error);
    void Destroy();

    void Bind() const;  // as the draw and read framebuffer
    // Resolves (when multisampled) and reads RGBA8, top row first; the target stays bound.
    void ReadPixels(std::vector<uint8_t>& rgba) const;

    int Width() const { return width; }
    int Height() const { return height; }
    int Samples() const { return samples; }
    bool IsValid() const { return drawFramebuffer != 0; }

private:
    int width = 0;
    int height = 0;
    int samples = 0;
    unsigned int drawFramebuffer = 0;
    unsigned int colorBuffer = 0;
    unsigned int depthBuffer = 0;
    unsigned int resolveFramebuffer = 0;  // only when multisampled
    unsigned int resolveColorBuffer = 0;
};

// Reads the bound read framebuffer (RGBA8) into rgba, flipping to top row first.
void ReadFramebufferPixels(int width, int height, std::vector<uint8_t>& rgba);

}  // namespace bw
