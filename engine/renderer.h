#pragma once
// The first renderer: coloured procedural meshes lit by one directional light plus ambient,
// drawn instanced. Its input is plain data, so any object model can feed it.
//
//   Renderer renderer;
//   renderer.Init(&error);                      // once, with a current GL context
//   renderer.BeginFrame(width, height);         // every frame
//   renderer.Draw(camera, light, instances);    // one instanced draw call per (mesh, material)
//
// OpenGL 3.3 core, restricted to what GLES 3.0 also has.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/gl_shader.h"
#include "engine/mesh.h"

namespace bw {

// Colours are sRGB with alpha, 0..1; 0xE5483C -> (0.898, 0.282, 0.235, 1).
glm::vec4 ColorFromRgb(uint32_t rgb, float alpha = 1.0f);

struct RenderCamera {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 position{0.0f};
    glm::vec4 clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool clear = true;  // clear colour and depth before drawing

    // size is half the visible height in world units (the visible width is size × aspect × 2).
    static RenderCamera Orthographic(float size, float aspect, float nearPlane, float farPlane,
                                     glm::vec3 eye, glm::vec3 target, glm::vec3 up = {0, 1, 0});
    static RenderCamera Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane,
                                    glm::vec3 eye, glm::vec3 target, glm::vec3 up = {0, 1, 0});
};

// direction points from the light into the scene. color and ambient are linear multipliers.
struct DirectionalLight {
    glm::vec3 direction{-0.3f, -1.0f, -0.4f};
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    glm::vec3 ambient{0.35f};
};

struct RenderInstance {
    MeshKind mesh = MeshKind::Box;
    int material = 0;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};  // sRGB
};

// How a material id shades. Unknown ids shade as the default (plain Lambert).
struct RenderMaterial {
    float specular = 0.0f;    // strength of a Blinn-Phong highlight (water: ~0.5)
    float shininess = 32.0f;
};

class Renderer {
public:
    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Builds shaders, meshes and buffers in the current GL context. False and a reason on failure.
    bool Init(std::string* error = nullptr);
    void Shutdown();
    bool IsReady() const { return ready; }

    // Starts a frame on the bound framebuffer: viewport and draw counters.
    void BeginFrame(int width, int height);
    // Clears (when the camera says so) and draws the instances, batched by (mesh, material).
    void Draw(const RenderCamera& camera, const DirectionalLight& light,
              std::span<const RenderInstance> instances);

    void SetMaterial(int id, const RenderMaterial& material);

    int DrawCallsLastFrame() const { return drawCalls; }
    int InstancesLastFrame() const { return instancesDrawn; }
    int BatchesLastDraw() const { return static_cast<int>(batches.size()); }

private:
    struct GpuMesh {
        unsigned int vertexArray = 0;
        unsigned int vertexBuffer = 0;
        unsigned int indexBuffer = 0;
        int indexCount = 0;
    };
    struct InstanceData {
        glm::mat4 model;
        glm::vec4 color;
    };
    struct SortItem {
        uint64_t key;  // mesh in the high half, material in the low half
        uint32_t index;
    };
    struct Batch {
        MeshKind mesh;
        int material;
        int first;
        int count;
    };

    void SortIntoBatches(std::span<const RenderInstance> instances);
    void UploadInstances();
    void DrawBatch(const Batch& batch);

    bool ready = false;
    GlProgram program;
    int uniformViewProjection = -1;
    int uniformLightDirection = -1;
    int uniformLightColor = -1;
    int uniformAmbient = -1;
    int uniformCameraPosition = -1;
    int uniformSpecular = -1;
    int uniformShininess = -1;

    GpuMesh meshes[kMeshKindCount];
    unsigned int instanceBuffer = 0;
    size_t instanceBufferBytes = 0;

    // Kept between frames so steady-state frames do not allocate.
    std::vector<SortItem> sortItems;
    std::vector<InstanceData> instanceData;
    std::vector<Batch> batches;
    std::map<int, RenderMaterial> materials;

    int drawCalls = 0;
    int instancesDrawn = 0;
};

// A small site to look at: calm water, grey concrete slabs and a row of boxes in the three
// team colours, seen by an orthographic camera looking down at 40 degrees.
struct RenderTestScene {
    RenderCamera camera;
    DirectionalLight light;
    std::vector<RenderInstance> instances;
    std::map<int, RenderMaterial> materials;  // give these to Renderer::SetMaterial
};
RenderTestScene MakeRenderTestScene(float aspect);

}  // namespace bw
