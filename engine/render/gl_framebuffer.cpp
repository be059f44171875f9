/*
 * Builds an off-screen target from renderbuffers and reads its pixels back into memory. Create
 * makes the framebuffer that is drawn into and, when multisampled, a second single-sampled one;
 * ReadPixels copies the first into the second before reading. The GL names are owned by the
 * object, and 0 stands for none. Creating, reading and deleting need the GL context to be current.
 */
#include "engine/render/gl_framebuffer.h"

#include <algorithm>

#include <epoxy/gl.h>
#include <fmt/format.h>

namespace bw {

namespace {

bool CheckComplete(const char* what, std::string* error) {
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        return true;
    }
    if (error) {
        *error = fmt::format("{} framebuffer is incomplete (status 0x{:x})", what, status);
    }
    return false;
}

}  // namespace

GlFramebuffer::~GlFramebuffer() { Destroy(); }

bool GlFramebuffer::Create(int newWidth, int newHeight, int newSamples, std::string* error) {
    // Frees the old buffers first, so Create can be called again for a new size.
    Destroy();
    // A size of zero or less becomes 1, so the storage is never empty.
    width = std::max(newWidth, 1);
    height = std::max(newHeight, 1);

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for 8 where the driver allows 4 gives 4. A result of 1 or less is stored as 0, which
    // the storage calls below take as single-sampled.
    samples = std::min(newSamples, static_cast<int>(maxSamples));
    if (samples <= 1) {
        samples = 0;
    }

    glGenRenderbuffers(1, &colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);

    glGenFramebuffers(1, &drawFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    if (!CheckComplete("render", error)) {
        Destroy();
        return false;
    }

    // Colour only, since depth is not read back. Size and format match the drawn buffer, as a
    // multisample resolve requires.
    if (samples > 0) {
        glGenRenderbuffers(1, &resolveColorBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColorBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glGenFramebuffers(1, &resolveFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColorBuffer);
        if (!CheckComplete("resolve", error)) {
            Destroy();
            return false;
        }
    }

    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // Creating the resolve framebuffer left it bound, so the drawing one is bound again.
    Bind();
    return true;
}

void GlFramebuffer::Destroy() {
    // A target that was never created makes no GL call here, so it can be destroyed without a
    // context.
    if (drawFramebuffer == 0 && colorBuffer == 0) {
        return;
    }
    GLuint framebuffers[] = {drawFramebuffer, resolveFramebuffer};
    // Names still 0 are ignored by the delete calls, so a plain or half-built target needs no
    // special case.
    GLuint renderbuffers[] = {colorBuffer, depthBuffer, resolveColorBuffer};
    glDeleteFramebuffers(2, framebuffers);
    glDeleteRenderbuffers(3, renderbuffers);
    drawFramebuffer = colorBuffer = depthBuffer = resolveFramebuffer = resolveColorBuffer = 0;
}

void GlFramebuffer::Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer); }

void GlFramebuffer::ReadPixels(std::vector<uint8_t>& rgba) const {
    if (resolveFramebuffer != 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // glReadPixels cannot read a multisampled framebuffer, so the read goes to the resolved
        // copy.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer);
    }
    ReadFramebufferPixels(width, height, rgba);
    Bind();
}

void ReadFramebufferPixels(int width, int height, std::vector<uint8_t>& rgba) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    rgba.resize(rowBytes * static_cast<size_t>(height));
    // Rows are packed without padding, matching rowBytes. The setting stays in force afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    // GL rows run bottom to top; images run top to bottom.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* top = rgba.data() + static_cast<size_t>(y) * rowBytes;
        uint8_t* bottom = rgba.data() + static_cast<size_t>(height - 1 - y) * rowBytes;
        // Swaps row pairs in place. With 5 rows, 0 swaps with 4 and 1 with 3, and the middle row
        // stays.
        std::swap_ranges(top, top + rowBytes, bottom);
    }
}

}  // namespace bw
