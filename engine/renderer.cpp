/*
 * Draws lists of mesh instances with OpenGL, using one shader program, one vertex array per mesh
 * kind and a single instance buffer shared by them. Init builds these objects and must succeed
 * before Draw does anything. Each Draw sorts its instances by mesh and material, uploads them in
 * that order, then issues one instanced call per run of equal keys. BeginFrame sets the viewport
 * and zeroes the counters that the draws add to. The camera helpers and the test scene at the end
 * only compute plain data and need no GL context.
 */
#include "engine/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/log.h"

namespace bw {

namespace {

// Attribute slots shared by the meshes' vertex arrays and the shader.
constexpr GLuint kPositionSlot = 0;
constexpr GLuint kNormalSlot = 1;
// A mat4 attribute takes four consecutive slots, one per column, so the next free slot is 6. Init
// loops from here to kColorSlot and relies on the two being adjacent. The numbers must match the
// layout locations in the vertex shader.
constexpr GLuint kModelSlot = 2;  // a mat4: slots 2..5
constexpr GLuint kColorSlot = 6;

// aModel and aColor advance per instance, the other inputs per vertex. As an example of the normal
// correction, an axis scaled by 2 has squared length 4, so that component becomes n / 4 * 2 = n /
// 2. The lower bound of 1e-12 avoids dividing by zero when an axis is scaled to nothing.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aColor;

uniform mat4 uViewProjection;

out vec3 vWorldPosition;
out vec3 vNormal;
out vec4 vColor;

void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    // For a model of rotation and per-axis scale, the inverse transpose scales the normal by
    // 1/scale instead of scale: divide by the squared axis lengths before the model's 3×3.
    vec3 axisLengthSquared = vec3(dot(aModel[0].xyz, aModel[0].xyz),
                                  dot(aModel[1].xyz, aModel[1].xyz),
                                  dot(aModel[2].xyz, aModel[2].xyz));
    vNormal = mat3(aModel) * (aNormal / max(axisLengthSquared, vec3(1e-12)));
    vWorldPosition = world.xyz;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

// Lighting is computed in linear space: the sRGB colour is decoded with a 2.2 power, lit, clamped
// and encoded again at the end. Interpolation shortens normals, hence the normalize per fragment.
// The highlight is added without the albedo, so it takes the light's colour, and it is skipped
// when uSpecular is 0.
constexpr const char* kFragmentShader = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec4 vColor;

uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform float uSpecular;
uniform float uShininess;

layout(location = 0) out vec4 fragColor;

void main() {
    vec3 normal = normalize(vNormal);
    vec3 toLight = -uLightDirection;
    vec3 albedo = pow(vColor.rgb, vec3(2.2));

    float diffuse = max(dot(normal, toLight), 0.0);
    vec3 lit = albedo * (uAmbient + uLightColor * diffuse);
    if (uSpecular > 0.0) {
        vec3 toEye = normalize(uCameraPosition - vWorldPosition);
        vec3 halfway = normalize(toLight + toEye);
        lit += uLightColor * uSpecular * pow(max(dot(normal, halfway), 0.0), uShininess);
    }
    fragColor = vec4(pow(clamp(lit, 0.0, 1.0), vec3(1.0 / 2.2)), vColor.a);
}
)";

// Packs mesh and material into one integer, so that a single comparison orders by mesh first and
// material second. With the top bit flipped, material -1 becomes 0x7FFFFFFF and 0 becomes
// 0x80000000, which keeps their signed order.
uint64_t BatchKey(MeshKind mesh, int material) {
    // Bias the material so negative ids sort before positive ones.
    uint32_t biasedMaterial = static_cast<uint32_t>(material) ^ 0x80000000u;
    return (static_cast<uint64_t>(mesh) << 32) | biasedMaterial;
}

}  // namespace

// Reads red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7. Higher bits are ignored,
// so alpha comes only from the parameter. 0x3B7DDD gives a red of 59 / 255, about 0.231.
glm::vec4 ColorFromRgb(uint32_t rgb, float alpha) {
    return glm::vec4(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(rgb & 0xFF) / 255.0f, alpha);
}

RenderCamera RenderCamera::Orthographic(float size, float aspect, float nearPlane, float farPlane,
                                        glm::vec3 eye, glm::vec3 target, glm::vec3 up) {
    RenderCamera camera;
    // lookAt needs eye and target to differ and up not to be parallel to the line between them;
    // otherwise the view matrix is degenerate.
    camera.view = glm::lookAt(eye, target, up);
    // Size 7 with aspect 2 shows x from -14 to 14 and y from -7 to 7 around the view axis.
    camera.projection = glm::ortho(-size * aspect, size * aspect, -size, size, nearPlane, farPlane);
    camera.position = eye;
    return camera;
}

RenderCamera RenderCamera::Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane,
                                       glm::vec3 eye, glm::vec3 target, glm::vec3 up) {
    RenderCamera camera;
    camera.view = glm::lookAt(eye, target, up);
    camera.projection = glm::perspective(glm::radians(fovYDegrees), aspect, nearPlane, farPlane);
    camera.position = eye;
    return camera;
}

// If Init succeeded, its GL context must still be current here, because Shutdown deletes GL
// objects.
Renderer::~Renderer() { Shutdown(); }

// Starts with Shutdown, so calling it again rebuilds everything instead of leaking the earlier
// objects. ready is set only at the very end, which keeps Draw inactive after a failure.
bool Renderer::Init(std::string* error) {
    Shutdown();
    std::string reason;
    if (!program.Build(kVertexShader, kFragmentShader, &reason)) {
        Log::Errorf("renderer: {}", reason);
        if (error) {
            *error = reason;
        }
        return false;
    }
    uniformViewProjection = program.Uniform("uViewProjection");
    uniformLightDirection = program.Uniform("uLightDirection");
    uniformLightColor = program.Uniform("uLightColor");
    uniformAmbient = program.Uniform("uAmbient");
    uniformCameraPosition = program.Uniform("uCameraPosition");
    uniformSpecular = program.Uniform("uSpecular");
    uniformShininess = program.Uniform("uShininess");

    glGenBuffers(1, &instanceBuffer);
    for (int kind = 0; kind < kMeshKindCount; ++kind) {
        MeshData data = BuildMesh(static_cast<MeshKind>(kind));
        GpuMesh& mesh = meshes[kind];
        mesh.indexCount = static_cast<int>(data.indices.size());

        glGenVertexArrays(1, &mesh.vertexArray);
        glBindVertexArray(mesh.vertexArray);
        glGenBuffers(1, &mesh.vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &mesh.indexBuffer);
        // The element buffer binding is stored in the bound vertex array, so DrawBatch gets the
        // indices by binding the vertex array alone. Their uint16_t type has to agree with
        // GL_UNSIGNED_SHORT in the draw call.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);

        glEnableVertexAttribArray(kPositionSlot);
        glVertexAttribPointer(kPositionSlot, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(kNormalSlot);
        glVertexAttribPointer(kNormalSlot, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
        // The instance attributes are pointed at each batch's range when it is drawn.
        for (GLuint slot = kModelSlot; slot <= kColorSlot; ++slot) {
            glEnableVertexAttribArray(slot);
            // Divisor 1 advances the attribute once per instance instead of once per vertex.
            glVertexAttribDivisor(slot, 1);
        }
    }
    // The vertex array is unbound first, so later element buffer bindings cannot change the last
    // mesh.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    GLenum glError = glGetError();
    if (glError != GL_NO_ERROR) {
        reason = fmt::format("GL error 0x{:x} while creating meshes", glError);
        Log::Errorf("renderer: {}", reason);
        if (error) {
            *error = reason;
        }
        Shutdown();
        return false;
    }
    ready = true;
    return true;
}

// Returns early when nothing was built, so a renderer that was never initialised deletes nothing
// here and needs no context. Materials are kept, and a later Init draws with them again.
void Renderer::Shutdown() {
    if (!program.IsValid() && instanceBuffer == 0) {
        return;
    }
    for (GpuMesh& mesh : meshes) {
        glDeleteVertexArrays(1, &mesh.vertexArray);
        glDeleteBuffers(1, &mesh.vertexBuffer);
        glDeleteBuffers(1, &mesh.indexBuffer);
        mesh = GpuMesh{};
    }
    glDeleteBuffers(1, &instanceBuffer);
    instanceBuffer = 0;
    // Has to return to 0 with the buffer: UploadInstances would otherwise take the next, still
    // unallocated buffer for one that has room.
    instanceBufferBytes = 0;
    program.Destroy();
    ready = false;
}

// The counters add up over all Draw calls until the next BeginFrame, so a frame with several
// cameras reports their sum.
void Renderer::BeginFrame(int width, int height) {
    glViewport(0, 0, width, height);
    drawCalls = 0;
    instancesDrawn = 0;
}

void Renderer::SetMaterial(int id, const RenderMaterial& material) { materials[id] = material; }

void Renderer::Draw(const RenderCamera& camera, const DirectionalLight& light,
                    std::span<const RenderInstance> instances) {
    if (!ready) {
        return;
    }
    // The full state is set on each call, so nothing depends on what other GL code left behind.
    // Depth writes must be on before the clear, since glClear respects the depth mask. With
    // blending off, alpha is stored in the target but does not mix colours.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    if (camera.clear) {
        glClearColor(camera.clearColor.r, camera.clearColor.g, camera.clearColor.b, camera.clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Tested after the clear, so an empty scene still shows the background.
    if (instances.empty()) {
        return;
    }

    SortIntoBatches(instances);
    UploadInstances();

    program.Use();
    glm::mat4 viewProjection = camera.projection * camera.view;
    // Normalizing a zero vector would give NaN and spoil all lighting, so a zero direction shines
    // straight down.
    glm::vec3 direction = glm::length(light.direction) > 0.0f ? glm::normalize(light.direction)
                                                             : glm::vec3(0, -1, 0);
    glm::vec3 lightColor = light.color * light.intensity;
    glUniformMatrix4fv(uniformViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(uniformLightDirection, 1, glm::value_ptr(direction));
    glUniform3fv(uniformLightColor, 1, glm::value_ptr(lightColor));
    glUniform3fv(uniformAmbient, 1, glm::value_ptr(light.ambient));
    glUniform3fv(uniformCameraPosition, 1, glm::value_ptr(camera.position));

    for (const Batch& batch : batches) {
        DrawBatch(batch);
    }
    glBindVertexArray(0);
}

// Rebuilds instanceData in sorted order, with batches as consecutive ranges over it. Inputs Box/0,
// Plane/1, Box/0 give two batches, one of two boxes and one of a single plane.
void Renderer::SortIntoBatches(std::span<const RenderInstance> instances) {
    sortItems.clear();
    for (size_t i = 0; i < instances.size(); ++i) {
        sortItems.push_back({BatchKey(instances[i].mesh, instances[i].material), static_cast<uint32_t>(i)});
    }
    // std::sort is not stable; comparing the index on equal keys keeps input order within a batch
    // and makes the result repeatable.
    std::sort(sortItems.begin(), sortItems.end(), [](const SortItem& a, const SortItem& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });

    instanceData.clear();
    batches.clear();
    for (const SortItem& item : sortItems) {
        const RenderInstance& instance = instances[item.index];
        if (batches.empty() || batches.back().mesh != instance.mesh || batches.back().material != instance.material) {
            // first is the size before the push, which is where this batch's first instance lands.
            // count starts at 0 and grows with each instance, including this one.
            batches.push_back({instance.mesh, instance.material, static_cast<int>(instanceData.size()), 0});
        }
        instanceData.push_back({instance.model, instance.color});
        ++batches.back().count;
    }
}

// Storage grows to at least double and never shrinks before Shutdown, so reallocation becomes
// rare. An instance takes 80 bytes: with room for 10 (800 bytes), an 11th grows the buffer to
// 1600, while a jump to 25 allocates exactly 2000.
void Renderer::UploadInstances() {
    const size_t bytes = instanceData.size() * sizeof(InstanceData);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    if (bytes > instanceBufferBytes) {
        instanceBufferBytes = std::max(bytes, instanceBufferBytes * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceBufferBytes), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instanceData.data());
}

// Expects the program in use and this frame's instances uploaded, as Draw arranges. Both material
// uniforms are set for each batch, so no highlight carries over from the one before.
void Renderer::DrawBatch(const Batch& batch) {
    auto found = materials.find(batch.material);
    const RenderMaterial material = found != materials.end() ? found->second : RenderMaterial{};
    glUniform1f(uniformSpecular, material.specular);
    glUniform1f(uniformShininess, material.shininess);

    const GpuMesh& mesh = meshes[static_cast<int>(batch.mesh)];
    glBindVertexArray(mesh.vertexArray);
    // glVertexAttribPointer records the buffer bound at the time of the call, so this must precede
    // the pointers below. For first = 3 the base is 240, column 2 of the model starts at 272 and
    // the colour at 304.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // GLES 3.0 has no base-instance draws, so the instance attributes start at the batch.
    const size_t base = static_cast<size_t>(batch.first) * sizeof(InstanceData);
    for (GLuint column = 0; column < 4; ++column) {
        glVertexAttribPointer(kModelSlot + column, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<const void*>(base + offsetof(InstanceData, model) +
                                                            column * sizeof(glm::vec4)));
    }
    glVertexAttribPointer(kColorSlot, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<const void*>(base + offsetof(InstanceData, color)));

    // The null pointer is an offset of 0 into the vertex array's index buffer.
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr, batch.count);
    ++drawCalls;
    instancesDrawn += batch.count;
}

RenderTestScene MakeRenderTestScene(float aspect) {
    constexpr int kWaterMaterial = 1;
    RenderTestScene scene;

    // Looking along the deck (-z), down at 40 degrees.
    const glm::vec3 target(0.0f, 0.0f, 0.0f);
    const float pitch = glm::radians(40.0f);
    // Puts the eye 30 units from the target, at about (0, 19.3, 23.0). Under an orthographic
    // projection this distance does not affect size, only what falls between the clip planes.
    const glm::vec3 eye = target + 30.0f * glm::vec3(0.0f, std::sin(pitch), std::cos(pitch));
    scene.camera = RenderCamera::Orthographic(7.0f, aspect, 0.1f, 100.0f, eye, target);
    scene.camera.clearColor = ColorFromRgb(0xBFE3F5);

    scene.light.direction = glm::vec3(0.5f, -1.0f, -0.35f);
    scene.light.color = glm::vec3(1.0f, 0.97f, 0.9f);
    scene.light.intensity = 0.85f;
    scene.light.ambient = glm::vec3(0.32f, 0.35f, 0.4f);
    scene.materials[kWaterMaterial] = RenderMaterial{0.45f, 48.0f};

    auto place = [&](MeshKind mesh, int material, glm::vec3 position, glm::vec3 size, uint32_t rgb,
                     float yawDegrees = 0.0f) {
        // Each call multiplies on the right, so a vertex is scaled first, then turned, then moved.
        // Another order would skew turned boxes or scale their positions.
        glm::mat4 model = glm::translate(glm::mat4(1.0f), position);
        model = glm::rotate(model, glm::radians(yawDegrees), glm::vec3(0, 1, 0));
        model = glm::scale(model, size);
        scene.instances.push_back({mesh, material, model, ColorFromRgb(rgb)});
    };

    // Water under everything, well below the deck so nothing touches it.
    place(MeshKind::Plane, kWaterMaterial, {0, -1.5f, 0}, {80, 1, 80}, 0x3AA6C9);

    // A deck of grey concrete slabs along the view direction, resting on pillars.
    // Pillars reach below the water line so no face lies in the water's plane.
    for (int i = 0; i < 9; ++i) {
        // z runs from 12 down to -12, with i = 4 at 0. Slabs 2.8 long at a spacing of 3 leave gaps
        // of 0.2.
        float z = 12.0f - 3.0f * static_cast<float>(i);
        place(MeshKind::Box, 0, {0, 0, z}, {5.0f, 0.4f, 2.8f}, 0xC8C8C4);
        place(MeshKind::Cylinder, 0, {-1.8f, -1.2f, z}, {0.6f, 2.0f, 0.6f}, 0xA9A9A4);
        place(MeshKind::Cylinder, 0, {1.8f, -1.2f, z}, {0.6f, 2.0f, 0.6f}, 0xA9A9A4);
    }

    // A row of team-coloured boxes standing on the middle slab, turned to show two sides.
    const uint32_t teams[] = {0xE5483C, 0x3B7DDD, 0xF2C230};
    for (int i = 0; i < 3; ++i) {
        // x takes -1.6, 0 and 1.6, centring the row on the slab.
        float x = -1.6f + 1.6f * static_cast<float>(i);
        place(MeshKind::Box, 0, {x, 0.6f, 0}, {0.9f, 0.8f, 0.9f}, teams[i], 30.0f);
    }
    return scene;
}

}  // namespace bw
