#include "engine/render_texture.h"

#include <algorithm>

#include <epoxy/gl.h>

namespace bw {

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depthBits) {
    return std::shared_ptr<RenderTexture>(new RenderTexture(width, height, depthBits));
}

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : width(std::max(width, 1)), height(std::max(height, 1)), depthBits(depthBits) {}

RenderTexture::~RenderTexture() {
    // Only textures that were drawn into own GL objects, and those exist only while a GL
    // context does.
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
    if (colorTexture) glDeleteTextures(1, &colorTexture);
}

}  // namespace bw
