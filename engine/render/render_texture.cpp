/*
 * Keeps an offscreen colour image, with a depth buffer if asked for, whose wanted size and built
 * size are tracked apart. Creating and resizing touch no GL: they record numbers, and
 * BindForDrawing rebuilds the GL objects when the two sizes differ. A size the driver refused is
 * remembered so that it is not built again frame after frame. ReadPixels works from the built
 * size.
 */
#include "engine/render/render_texture.h"

#include <algorithm>

#include <epoxy/gl.h>
#include <fmt/format.h>

#include "engine/render/gl_framebuffer.h"

namespace bw {

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depthBits) {
    // make_shared cannot reach the private constructor, hence the plain new.
    return std::shared_ptr<RenderTexture>(new RenderTexture(width, height, depthBits));
}

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : width(std::max(width, 1)), height(std::max(height, 1)), depthBits(depthBits) {}

RenderTexture::~RenderTexture() {
    // Only textures that were drawn into own GL objects, and those exist only while a GL
    // context does.
    ReleaseGl();
}

void RenderTexture::Resize(int newWidth, int newHeight) {
    width = std::max(newWidth, 1);
    height = std::max(newHeight, 1);
}

void RenderTexture::ReleaseGl() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
    if (colorTexture) glDeleteTextures(1, &colorTexture);
    framebuffer = depthBuffer = colorTexture = 0;
    glWidth = glHeight = 0;
}

bool RenderTexture::BindForDrawing(std::string* error) {
    if (framebuffer != 0 && glWidth == width && glHeight == height) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        return true;
    }
    // Both refused values start at 0, which width and height, clamped to at least 1, cannot equal.
    if (refusedWidth == width && refusedHeight == height) {
        return false;
    }
    ReleaseGl();

    glGenTextures(1, &colorTexture);
    glBindTexture(GL_TEXTURE_2D, colorTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter needs mipmaps; with just level 0 filled, the texture would
    // count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
    if (depthBits > 0) {
        glGenRenderbuffers(1, &depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        if (error) {
            *error = fmt::format("render texture {}x{}: framebuffer is incomplete (status 0x{:x})", width, height, status);
        }
        // Deleting the bound framebuffer also puts the binding back to 0.
        ReleaseGl();
        refusedWidth = width;
        refusedHeight = height;
        return false;
    }
    // Set after the check, so matching sizes mean a complete framebuffer.
    glWidth = width;
    glHeight = height;
    return true;
}

std::vector<uint8_t> RenderTexture::ReadPixels() const {
    std::vector<uint8_t> rgba;
    if (framebuffer == 0) {
        return rgba;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // After a Resize from 540 × 960 to 720 × 1280 with no new draw, this still reads 540 × 960.
    ReadFramebufferPixels(glWidth, glHeight, rgba);
    return rgba;
}

}  // namespace bw
