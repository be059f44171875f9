/*
 * Turns the living particles into one list of quads, sorts it by depth and draws it as a single
 * instanced strip. GatherParticleQuads does the CPU side and makes no GL calls; Draw calls it,
 * uploads the result, sets the blend and depth state, draws, and puts back the state later passes
 * expect. Init has to succeed with a GL context current before Draw does anything beyond resetting
 * its counters. Shutdown returns the renderer to its unbuilt state, so Init can follow it again.
 */
#include "engine/render/particle_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <epoxy/gl.h>
#include <fmt/format.h>
#include <glm/common.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/particle_effect.h"

namespace bw {

namespace {

// Both slots must equal the layout(location) numbers in the vertex shader, because Init wires the
// buffer to these numbers and never asks the program for them.
constexpr GLuint kCenterSizeSlot = 0;
constexpr GLuint kColorSlot = 1;

// The quad's corners come from gl_VertexID (a strip of four), so no vertex buffer is needed.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec4 aCenterSize;
layout(location = 1) in vec4 aColor;

uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;

out vec2 vCorner;
out vec4 vColor;

void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
    float halfSize = 0.5 * aCenterSize.w;
    vec3 world = aCenterSize.xyz + (uCameraRight * corner.x + uCameraUp * corner.y) * halfSize;
    vCorner = corner;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// A soft disc: full in the middle, fading to nothing at the quad's inscribed circle.
constexpr const char* kFragmentShader = R"(
in vec2 vCorner;
in vec4 vColor;

layout(location = 0) out vec4 fragColor;

void main() {
    float coverage = 1.0 - smoothstep(0.3, 1.0, length(vCorner));
    if (coverage <= 0.0) {
        discard;
    }
    fragColor = vColor * coverage;
}
)";

}  // namespace

void GatherParticleQuads(const RenderCamera& camera, uint32_t cullingMask, std::vector<ParticleQuad>& quads) {
    quads.clear();
    for (const ParticleEffect* effect : ParticleEffect::Active()) {
        const GameObject* object = effect->gameObject();
        if (!object || (cullingMask & LayerMask(object->layer)) == 0) {
            continue;
        }
        for (const Particle& particle : effect->Particles()) {
            // A curve may leave 0..1. Clamping before the multiplication by alpha keeps the
            // premultiplied colour in range.
            const glm::vec4 color = glm::clamp(effect->ColorOf(particle), glm::vec4(0.0f), glm::vec4(1.0f));
            const float size = effect->SizeOf(particle);
            // Tested on the particle's own alpha, before it is premultiplied: an additive quad
            // carries alpha 0 on purpose and must not be dropped for it.
            if (color.a <= 0.0f || size <= 0.0f) {
                continue;
            }
            ParticleQuad quad;
            quad.centerAndSize = glm::vec4(effect->WorldPositionOf(particle), size);
            // For colour (1, 0.5, 0) at alpha 0.5 this stores (0.5, 0.25, 0) with alpha 0.5, so
            // half of the background remains. An additive effect stores the same rgb with alpha 0:
            // the destination factor is then 1 - 0 = 1, the background stays whole and the colour
            // is added. One blend function thus serves both kinds in one draw call.
            quad.color = glm::vec4(glm::vec3(color) * color.a, effect->additive ? 0.0f : color.a);
            quads.push_back(quad);
        }
    }

    // Farthest first, so nearer particles blend over farther ones. The view looks down its -Z.
    const glm::vec4 depthRow(camera.view[0][2], camera.view[1][2], camera.view[2][2], camera.view[3][2]);
    // The third row of the view matrix times the centre; glm indexes columns first, hence
    // view[column][2] above. Points in front have negative results, so an ascending sort puts -10
    // before -2, the farther one first.
    auto viewZ = [&depthRow](const ParticleQuad& quad) {
        return depthRow.x * quad.centerAndSize.x + depthRow.y * quad.centerAndSize.y +
               depthRow.z * quad.centerAndSize.z + depthRow.w;
    };
    // All effects are sorted together, so particles of overlapping effects interleave correctly by
    // centre. Quads at equal depth come out in no fixed order.
    std::sort(quads.begin(), quads.end(),
              [&viewZ](const ParticleQuad& a, const ParticleQuad& b) { return viewZ(a) < viewZ(b); });
}

ParticleRenderer::~ParticleRenderer() { Shutdown(); }

bool ParticleRenderer::Init(std::string* error) {
    // Releases what an earlier Init made, so calling Init twice does not leak GL objects.
    Shutdown();
    std::string reason;
    if (!program.Build(kVertexShader, kFragmentShader, &reason)) {
        Log::Errorf("particle renderer: {}", reason);
        if (error) {
            *error = reason;
        }
        return false;
    }
    uniformViewProjection = program.Uniform("uViewProjection");
    uniformCameraRight = program.Uniform("uCameraRight");
    uniformCameraUp = program.Uniform("uCameraUp");

    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &quadBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glEnableVertexAttribArray(kCenterSizeSlot);
    // The attribute pointer records the buffer bound at this moment, so quadBuffer must be bound
    // first. Draw may later give that same buffer new storage without setting up the vertex array
    // again.
    glVertexAttribPointer(kCenterSizeSlot, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleQuad),
                          reinterpret_cast<const void*>(offsetof(ParticleQuad, centerAndSize)));
    // Advances once per instance instead of once per vertex, so the four corners of a quad share
    // one ParticleQuad.
    glVertexAttribDivisor(kCenterSizeSlot, 1);
    glEnableVertexAttribArray(kColorSlot);
    glVertexAttribPointer(kColorSlot, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleQuad),
                          reinterpret_cast<const void*>(offsetof(ParticleQuad, color)));
    glVertexAttribDivisor(kColorSlot, 1);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    const GLenum glError = glGetError();
    if (glError != GL_NO_ERROR) {
        reason = fmt::format("GL error 0x{:x} while creating buffers", glError);
        Log::Errorf("particle renderer: {}", reason);
        if (error) {
            *error = reason;
        }
        Shutdown();
        return false;
    }
    ready = true;
    return true;
}

void ParticleRenderer::Shutdown() {
    // With nothing built this returns before any GL call, so destroying a renderer that was never
    // initialised needs no context.
    if (!program.IsValid() && vertexArray == 0 && quadBuffer == 0) {
        return;
    }
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(1, &quadBuffer);
    vertexArray = 0;
    quadBuffer = 0;
    // A buffer made by a later Init has no storage yet, so the remembered size starts over.
    quadBufferBytes = 0;
    program.Destroy();
    ready = false;
}

namespace {

// The quads' extent on the view (0..1, bottom-left origin), a little generous, clamped.
glm::vec4 ViewBounds(const RenderCamera& camera, const std::vector<ParticleQuad>& quads) {
    const glm::mat4 viewProjection = camera.projection * camera.view;
    // How far one world unit reaches in clip space on each axis, before the division by w.
    const glm::vec2 perUnit(std::abs(camera.projection[0][0]), std::abs(camera.projection[1][1]));
    // Low starts above high, so if every quad is skipped the pair stays inverted and the check
    // after the loop returns empty bounds.
    glm::vec2 low(1.0f);
    glm::vec2 high(-1.0f);
    for (const ParticleQuad& quad : quads) {
        const glm::vec4 clip = viewProjection * glm::vec4(glm::vec3(quad.centerAndSize), 1.0f);
        // A centre level with or behind a perspective camera has no meaningful projection:
        // dividing by w would blow up or mirror it.
        if (clip.w <= 0.0f) continue;
        const glm::vec2 centre = glm::vec2(clip) / clip.w;
        // Half the diameter, rounded up for a billboard turned 45 degrees.
        const glm::vec2 half = perUnit * (quad.centerAndSize.w * 0.75f) / clip.w;
        low = glm::min(low, centre - half);
        high = glm::max(high, centre + half);
    }
    if (high.x < low.x || high.y < low.y) return glm::vec4(0.0f);
    // The margin is in -1..1 units and halves on the way to 0..1. A low edge of -0.5 becomes (-0.5
    // - 0.03125) * 0.5 + 0.5 = 0.234 instead of 0.25.
    const glm::vec2 margin(2.0f / 64.0f);
    low = glm::clamp((low - margin) * 0.5f + 0.5f, 0.0f, 1.0f);
    high = glm::clamp((high + margin) * 0.5f + 0.5f, 0.0f, 1.0f);
    return {low.x, low.y, high.x, high.y};
}

}  // namespace

void ParticleRenderer::Draw(const RenderCamera& camera, uint32_t cullingMask, float aspect, Depth depth) {
    (void)aspect;
    // The count restarts only when the frame number changes, so several Draw calls for different
    // cameras in one frame add up.
    if (countedFrame != Time::frameCount) {
        countedFrame = Time::frameCount;
        drawCalls = 0;
    }
    // Reset before the early returns, so a Draw that finds nothing reports zero particles and
    // empty bounds instead of the previous results.
    particlesDrawn = 0;
    lastViewBounds = glm::vec4(0.0f);
    if (!ready) {
        return;
    }
    GatherParticleQuads(camera, cullingMask, quads);
    if (quads.empty()) {
        return;
    }
    lastViewBounds = ViewBounds(camera, quads);

    // Orphan the buffer each frame so the driver need not wait for last frame's draw.
    const size_t bytes = quads.size() * sizeof(ParticleQuad);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    // The storage grows to the largest size needed so far and never shrinks until Shutdown; only
    // the first `bytes` of it are filled and drawn.
    quadBufferBytes = std::max(bytes, quadBufferBytes);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadBufferBytes), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), quads.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    if (depth == Depth::Tested) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthFunc(GL_LEQUAL);
    // Particles are tested against the scene's depth but write none, otherwise the soft,
    // transparent rim of one quad would cut out others.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // The camera's right and up in the world are the first two rows of its view rotation.
    const glm::vec3 right(camera.view[0][0], camera.view[1][0], camera.view[2][0]);
    const glm::vec3 up(camera.view[0][1], camera.view[1][1], camera.view[2][1]);
    const glm::mat4 viewProjection = camera.projection * camera.view;
    program.Use();
    glUniformMatrix4fv(uniformViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(uniformCameraRight, 1, glm::value_ptr(right));
    glUniform3fv(uniformCameraUp, 1, glm::value_ptr(up));

    glBindVertexArray(vertexArray);
    // There is no per-vertex data: gl_VertexID 0 to 3 gives the corners (-1,-1), (1,-1), (-1,1),
    // (1,1), which is the order a strip needs for a full quad.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(quads.size()));
    glBindVertexArray(0);

    // Leave the state the mesh pass and the interface expect.
    glEnable(GL_DEPTH_TEST);
    // Depth writes must be back on before the next depth clear, because glClear obeys the depth
    // mask.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);

    ++drawCalls;
    particlesDrawn = static_cast<int>(quads.size());
}

}  // namespace bw
