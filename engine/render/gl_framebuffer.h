#pragma once
// An off-screen colour + depth target. With samples > 1 it renders multisampled and resolves
// into a single-sampled copy before pixels are read, which reads back reliably on every
// driver (a multisampled window surface does not).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/gl_shader.h"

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
    // Resolves (when multisampled) and binds the single-sampled copy, so what is drawn next
    // is drawn once a pixel over the resolved image (overlays: the interface). Pixels the
    // interface has said it paints over opaquely (Presentation::InterfaceCover) are left as
    // they are: the overlay's draw gives them their colour.
    void BindResolved();
    // Reads the single-sampled copy as it is (after BindResolved and drawing on it).
    void ReadResolvedPixels(std::vector<uint8_t>& rgba) const;

    int Width() const { return width; }
    int Height() const { return height; }
    int Samples() const { return samples; }
    bool IsValid() const { return drawFramebuffer != 0; }

private:
    // Resolves every pixel outside cover with a pass of its own (a blit cannot leave parts
    // out in one pass). False when its program cannot be made: then nothing was drawn.
    bool ResolveAround(std::span<const glm::ivec4> cover);

    int width = 0;
    int height = 0;
    int samples = 0;
    unsigned int drawFramebuffer = 0;
    unsigned int colorBuffer = 0;   // single-sampled: a renderbuffer
    unsigned int colorTexture = 0;  // multisampled: a texture, so the resolve pass can read it
    unsigned int depthBuffer = 0;
    unsigned int resolveFramebuffer = 0;  // only when multisampled
    unsigned int resolveColorBuffer = 0;
    GlProgram resolveProgram;
    int resolveSizeUniform = -1;
    unsigned int resolveVertexArray = 0;
    unsigned int resolveVertexBuffer = 0;
    bool resolveProgramFailed = false;
    std::vector<glm::ivec4> resolveRects;
    std::vector<glm::vec2> resolveVertices;
};

// The parts of a width × height screen outside every rect of cover (x, y, width, height), as
// rects that do not overlap: bands between the covers' lower and upper edges, cut where covers
// span the whole band, with equal neighbouring bands merged.
void UncoveredRects(int width, int height, std::span<const glm::ivec4> cover, std::vector<glm::ivec4>& out);

// Reads the bound read framebuffer (RGBA8) into rgba, flipping to top row first.
void ReadFramebufferPixels(int width, int height, std::vector<uint8_t>& rgba);

}  // namespace bw
