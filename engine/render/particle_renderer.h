#pragma once
// Draws the particles of every active ParticleEffect as camera-facing quads with a soft round
// sprite made in the fragment shader, all in one instanced draw call.
//
//   ParticleRenderer particles;
//   particles.Init(&error);                                // once, with a current GL context
//   particles.Draw(camera, cameraComponent->cullingMask, aspect);   // after the meshes
//
// Blending is premultiplied (ONE, ONE_MINUS_SRC_ALPHA) with depth test on and depth write off:
// over a render texture cleared to transparent it leaves colour already multiplied by alpha,
// so the interface shows that texture with the same premultiplied blend. Additive effects
// write alpha 0 and so add light in both places.
//
// OpenGL 3.3 core, restricted to what GLES 3.0 also has.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/render/gl_shader.h"
#include "engine/render/renderer.h"

namespace bw {

// One quad as the GPU gets it.
struct ParticleQuad {
    glm::vec4 centerAndSize;  // world centre, diameter in world units
    glm::vec4 color;          // sRGB, premultiplied by alpha; alpha 0 adds light
};

// The quads of every live particle of the active effects whose object's layer is in
// cullingMask, farthest from the camera first (reusing quads' storage). Needs no GL.
void GatherParticleQuads(const RenderCamera& camera, uint32_t cullingMask, std::vector<ParticleQuad>& quads);

class ParticleRenderer {
public:
    ParticleRenderer() = default;
    ~ParticleRenderer();
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;

    // Builds the shader and buffers in the current GL context. False and a reason on failure.
    bool Init(std::string* error = nullptr);
    void Shutdown();
    bool IsReady() const { return ready; }

    // Draws into the bound framebuffer with its current viewport; clears nothing. aspect is
    // accepted so the call reads like the camera's own (the projection already holds it).
    // Depth::Tested keeps particles behind what the target's depth holds; Depth::Ignored draws
    // them over everything (a picture drawn in place of a texture of its own, which held
    // nothing but them).
    enum class Depth { Tested, Ignored };
    void Draw(const RenderCamera& camera, uint32_t cullingMask, float aspect, Depth depth = Depth::Tested);

    // Draw calls of the current frame (Time::frameCount) so far, and particles of the last Draw.
    int DrawCallsLastFrame() const { return drawCalls; }
    int ParticlesLastDraw() const { return particlesDrawn; }
    // Where the last Draw's particles lie on the view, in 0..1 view coordinates (min x, min y,
    // max x, max y; origin bottom-left); min = max when it drew none.
    glm::vec4 LastDrawViewBounds() const { return lastViewBounds; }

private:
    bool ready = false;
    GlProgram program;
    int uniformViewProjection = -1;
    int uniformCameraRight = -1;
    int uniformCameraUp = -1;
    unsigned int vertexArray = 0;
    unsigned int quadBuffer = 0;
    size_t quadBufferBytes = 0;

    // Kept between frames so steady-state frames do not allocate.
    std::vector<ParticleQuad> quads;

    int64_t countedFrame = -1;
    int drawCalls = 0;
    int particlesDrawn = 0;
    glm::vec4 lastViewBounds{0.0f};
};

}  // namespace bw
