#include "engine/render/gl_framebuffer.h"

#include <algorithm>

#include <epoxy/gl.h>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/render/presentation.h"

namespace bw {

namespace {

// The resolve pass: each pixel the mean of its samples, added in sample order and scaled, as
// the driver's own resolve does it.
constexpr const char* kResolveVertexShader = R"(
layout(location = 0) in vec2 aPosition;
uniform vec2 uSize;
void main() {
    gl_Position = vec4(aPosition / uSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kResolveFragmentShader = R"(
uniform sampler2DMS uScene;
layout(location = 0) out vec4 fragColor;
void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec4 sum = texelFetch(uScene, pixel, 0);
    for (int i = 1; i < SAMPLES; ++i) {
        sum += texelFetch(uScene, pixel, i);
    }
    fragColor = sum * (1.0 / float(SAMPLES));
}
)";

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
    Destroy();
    width = std::max(newWidth, 1);
    height = std::max(newHeight, 1);

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(newSamples, static_cast<int>(maxSamples));
    if (samples <= 1) {
        samples = 0;
    }

    if (samples > 0) {
        // Fixed sample locations: the depth renderbuffer beside it has them.
        glGenTextures(1, &colorTexture);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, colorTexture);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA8, width, height, GL_TRUE);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    } else {
        glGenRenderbuffers(1, &colorBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    }
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);

    glGenFramebuffers(1, &drawFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    if (samples > 0) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, colorTexture, 0);
    } else {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    if (!CheckComplete("render", error)) {
        Destroy();
        return false;
    }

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
    Bind();
    return true;
}

void GlFramebuffer::Destroy() {
    if (drawFramebuffer == 0 && colorBuffer == 0 && colorTexture == 0) {
        return;
    }
    GLuint framebuffers[] = {drawFramebuffer, resolveFramebuffer};
    GLuint renderbuffers[] = {colorBuffer, depthBuffer, resolveColorBuffer};
    glDeleteFramebuffers(2, framebuffers);
    glDeleteRenderbuffers(3, renderbuffers);
    glDeleteTextures(1, &colorTexture);
    drawFramebuffer = colorBuffer = colorTexture = depthBuffer = resolveFramebuffer = resolveColorBuffer = 0;
    if (resolveVertexArray != 0) {
        glDeleteVertexArrays(1, &resolveVertexArray);
        glDeleteBuffers(1, &resolveVertexBuffer);
        resolveVertexArray = resolveVertexBuffer = 0;
    }
    resolveProgram.Destroy();
    resolveProgramFailed = false;
}

void GlFramebuffer::Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer); }

void GlFramebuffer::ReadPixels(std::vector<uint8_t>& rgba) const {
    if (resolveFramebuffer != 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer);
    }
    ReadFramebufferPixels(width, height, rgba);
    Bind();
}

void GlFramebuffer::BindResolved() {
    if (resolveFramebuffer == 0) {
        Bind();
        return;
    }
    const std::vector<glm::ivec4>& cover = Presentation::InterfaceCover();
    if (cover.empty() || !ResolveAround(cover)) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
}

bool GlFramebuffer::ResolveAround(std::span<const glm::ivec4> cover) {
    if (resolveProgramFailed) {
        return false;
    }
    if (!resolveProgram.IsValid()) {
        const std::string samplesLine = fmt::format("#define SAMPLES {}\n", samples);
        std::string reason;
        if (!resolveProgram.Build(samplesLine + kResolveVertexShader, samplesLine + kResolveFragmentShader, &reason)) {
            Log::Warningf("framebuffer: the resolve pass is not available, resolving whole ({})", reason);
            resolveProgramFailed = true;
            return false;
        }
        resolveSizeUniform = resolveProgram.Uniform("uSize");
        resolveProgram.Use();
        glUniform1i(resolveProgram.Uniform("uScene"), 0);
        glGenVertexArrays(1, &resolveVertexArray);
        glGenBuffers(1, &resolveVertexBuffer);
        glBindVertexArray(resolveVertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, resolveVertexBuffer);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), nullptr);
        glBindVertexArray(0);
    }

    // Two counter-clockwise triangles a rect.
    UncoveredRects(width, height, cover, resolveRects);
    resolveVertices.clear();
    for (const glm::ivec4& rect : resolveRects) {
        const glm::vec2 low(static_cast<float>(rect.x), static_cast<float>(rect.y));
        const glm::vec2 high(static_cast<float>(rect.x + rect.z), static_cast<float>(rect.y + rect.w));
        resolveVertices.insert(resolveVertices.end(), {low, {high.x, low.y}, high, low, high, {low.x, high.y}});
    }
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
    if (resolveVertices.empty()) {
        return true;
    }

    const GLboolean blendWasOn = glIsEnabled(GL_BLEND);
    const GLboolean scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
    const GLboolean cullWasOn = glIsEnabled(GL_CULL_FACE);
    GLint activeTexture = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, width, height);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, colorTexture);
    resolveProgram.Use();
    glUniform2f(resolveSizeUniform, static_cast<float>(width), static_cast<float>(height));
    glBindVertexArray(resolveVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, resolveVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(resolveVertices.size() * sizeof(glm::vec2)),
                 resolveVertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(resolveVertices.size()));

    glBindVertexArray(0);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glActiveTexture(static_cast<GLenum>(activeTexture));
    if (blendWasOn) glEnable(GL_BLEND);
    if (scissorWasOn) glEnable(GL_SCISSOR_TEST);
    if (cullWasOn) glEnable(GL_CULL_FACE);
    return true;
}

void UncoveredRects(int width, int height, std::span<const glm::ivec4> cover, std::vector<glm::ivec4>& out) {
    out.clear();
    // The covers clipped to the screen, as x0, y0, x1, y1.
    std::vector<glm::ivec4> boxes;
    std::vector<int> edges{0, height};
    for (const glm::ivec4& rect : cover) {
        const glm::ivec4 box(std::max(rect.x, 0), std::max(rect.y, 0), std::min(rect.x + rect.z, width),
                             std::min(rect.y + rect.w, height));
        if (box.z > box.x && box.w > box.y) {
            boxes.push_back(box);
            edges.push_back(box.y);
            edges.push_back(box.w);
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    std::vector<glm::ivec2> spans;      // the covered x ranges of a band, merged
    std::vector<glm::ivec2> open;       // the uncovered ranges of the band below, still growing
    std::vector<int> openFirst;         // where in out each of those starts
    std::vector<glm::ivec2> uncovered;
    for (size_t band = 0; band + 1 < edges.size(); ++band) {
        const int low = edges[band];
        const int high = edges[band + 1];
        if (high <= 0 || low >= height) {
            continue;
        }
        spans.clear();
        for (const glm::ivec4& box : boxes) {
            if (box.y <= low && box.w >= high) {
                spans.push_back({box.x, box.z});
            }
        }
        std::sort(spans.begin(), spans.end(), [](glm::ivec2 a, glm::ivec2 b) { return a.x < b.x; });
        uncovered.clear();
        int x = 0;
        for (const glm::ivec2& span : spans) {
            if (span.x > x) {
                uncovered.push_back({x, span.x});
            }
            x = std::max(x, span.y);
        }
        if (x < width) {
            uncovered.push_back({x, width});
        }
        // A band whose uncovered ranges are those of the band below grows that band's rects.
        if (uncovered == open) {
            for (int index : openFirst) {
                out[static_cast<size_t>(index)].w += high - low;
            }
            continue;
        }
        open = uncovered;
        openFirst.clear();
        for (const glm::ivec2& range : uncovered) {
            openFirst.push_back(static_cast<int>(out.size()));
            out.push_back({range.x, low, range.y - range.x, high - low});
        }
    }
}

void GlFramebuffer::ReadResolvedPixels(std::vector<uint8_t>& rgba) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer != 0 ? resolveFramebuffer : drawFramebuffer);
    ReadFramebufferPixels(width, height, rgba);
}

void ReadFramebufferPixels(int width, int height, std::vector<uint8_t>& rgba) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    rgba.resize(rowBytes * static_cast<size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    // GL rows run bottom to top; images run top to bottom.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* top = rgba.data() + static_cast<size_t>(y) * rowBytes;
        uint8_t* bottom = rgba.data() + static_cast<size_t>(height - 1 - y) * rowBytes;
        std::swap_ranges(top, top + rowBytes, bottom);
    }
}

}  // namespace bw
