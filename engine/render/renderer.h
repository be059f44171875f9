#pragma once
// The renderer: coloured procedural meshes lit by the sun, a hemisphere of sky light and the
// ambient, with procedural textures, calm water, distance fog and a sky behind everything,
// drawn instanced. Its input is plain data, so any object model can feed it.
//
//   Renderer renderer;
//   renderer.Init(&error);                      // once, with a current GL context
//   renderer.BeginFrame(width, height);         // every frame: viewport, counters
//   renderer.SetTime(seconds);                  // the water's ripples move with it
//   renderer.Draw(camera, light, instances);    // one instanced draw call per batch
//
// A batch is every instance of one (mesh, detail level, material, texture); the sky is one
// more call. Colours are sRGB; lighting happens in linear light (per vertex) and is written
// back as sRGB. OpenGL 3.3 core, restricted to what GLES 3.0 also has.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/layers.h"
#include "engine/render/gl_shader.h"
#include "engine/render/mesh.h"

namespace bw {

// Colours are sRGB with alpha, 0..1; 0xE5483C -> (0.898, 0.282, 0.235, 1).
glm::vec4 ColorFromRgb(uint32_t rgb, float alpha = 1.0f);

// Procedural textures, multiplied into an instance's colour. Texture coordinates are the
// surface's own size in world units: u runs along the object's local x (along z on the ±x
// faces), v along its local z (along y on the ±z faces). A texture offset shifts the
// pattern in tiles (1 = one whole tile), wrapping.
enum class TextureKind {
    None,
    Stripes,  // diagonal light and dark stripes, 0.5 units a tile (belts: scrolling shows on x and y)
    Lanes,    // near-black asphalt with white lane marks along u: solid edges, dashed lanes;
              // v is stretched over the surface's width; carries its own colours (use white)
    Checker,  // 1-unit squares, white and light grey
    Planks,   // boards 0.25 wide along u with dark seams and staggered joints
    Grass,    // soft light and dark patches, 4 units a tile
};
inline constexpr int kTextureKindCount = 6;

// "stripes", "lanes", "checker", "planks", "grass"; "" and unknown names are None.
TextureKind TextureKindFromName(std::string_view name);
// The name scene files use ("" for None).
const char* TextureKindName(TextureKind kind);
// Whether name is "" or one of the names above.
bool IsTextureName(std::string_view name);

struct RenderCamera {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 position{0.0f};
    glm::vec4 clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool clear = true;  // clear colour and depth before drawing

    // The sky: drawn behind everything (where nothing else is), from the horizon colour at
    // eye level to the zenith colour straight up. Orthographic cameras see it as a camera with
    // a 60-degree view would. sRGB.
    bool drawSky = false;
    glm::vec4 skyHorizon{0.80f, 0.91f, 0.96f, 1.0f};
    glm::vec4 skyZenith{0.42f, 0.68f, 0.90f, 1.0f};
    // Distance fog toward the horizon colour: none before fogStart (world units along the view
    // axis from the camera), at most fogAmount at fogEnd and beyond. fogEnd <= fogStart: none.
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    float fogAmount = 0.6f;

    // size is half the visible height in world units (the visible width is size × aspect × 2).
    static RenderCamera Orthographic(float size, float aspect, float nearPlane, float farPlane,
                                     glm::vec3 eye, glm::vec3 target, glm::vec3 up = {0, 1, 0});
    static RenderCamera Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane,
                                    glm::vec3 eye, glm::vec3 target, glm::vec3 up = {0, 1, 0});
    bool IsOrthographic() const { return projection[3][3] == 1.0f; }
};

// direction points from the light into the scene. color and ambient are linear multipliers.
// The ambient is brighter on faces looking up and dimmer on faces looking down (the sky's
// and the ground's light): hemisphere × n.y is added to 1 for each colour channel.
struct DirectionalLight {
    glm::vec3 direction{-0.3f, -1.0f, -0.4f};
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    glm::vec3 ambient{0.35f};
    glm::vec3 hemisphere{0.10f, 0.13f, 0.18f};
};

struct RenderInstance {
    MeshKind mesh = MeshKind::Box;
    int material = 0;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};  // sRGB; meshes are opaque (alpha is not used)
    TextureKind texture = TextureKind::None;
    glm::vec2 textureOffset{0.0f};  // in tiles
    int layer = kLayerDefault;      // drawn by cameras whose culling mask has this layer
};

// How a material id shades. Unknown ids shade as the default (plain Lambert).
struct RenderMaterial {
    float specular = 0.0f;    // strength of a Blinn-Phong highlight (water: ~0.5)
    float shininess = 32.0f;
    float shimmer = 0.0f;     // water: strength of the slow ripples that move its surface and
                              // mirror the sky (a plane of it is drawn finely split, 40 × 40)
};

class Renderer {
public:
    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Builds shaders, meshes, textures and buffers in the current GL context. False and a
    // reason on failure.
    bool Init(std::string* error = nullptr);
    void Shutdown();
    bool IsReady() const { return ready; }

    // Starts a frame on the bound framebuffer: viewport and draw counters.
    void BeginFrame(int width, int height);
    // Another target within the same frame (a camera drawing into a texture): viewport only.
    void SetViewport(int width, int height);
    // Game time in seconds, for the water's ripples.
    void SetTime(float seconds) { time = seconds; }
    // Clears (when the camera says so), draws the instances on a layer of cullingMask batched
    // by (mesh, material, texture), then the sky where nothing was drawn (not at all when one
    // plane covers the view; then only the depth is cleared). Instances wholly outside the
    // view are skipped, and so are the cells of a water plane's grid; round meshes small on
    // screen use a lower detail level.
    void Draw(const RenderCamera& camera, const DirectionalLight& light,
              std::span<const RenderInstance> instances, uint32_t cullingMask = kEverythingMask);
    // Returns once the GPU has finished everything asked of it (benchmarks).
    void WaitForGpu() const;

    void SetMaterial(int id, const RenderMaterial& material);

    // Draw calls and instances since BeginFrame, over every Draw of the frame.
    int DrawCallsLastFrame() const { return drawCalls; }
    int InstancesLastFrame() const { return instancesDrawn; }
    int BatchesLastDraw() const { return static_cast<int>(batches.size()); }

    // Round meshes narrower than these on screen (pixels) are drawn at a lower detail level.
    static constexpr float kLowDetailPixels = 32.0f;
    static constexpr float kTinyDetailPixels = 12.0f;
    static constexpr float kSpeckDetailPixels = 4.0f;

private:
    // Hands what was asked so far to the GPU without waiting for it (Draw does, after its first
    // batch) where that lets the CPU go on with other work meanwhile: a software rasterizer,
    // which runs on other cores. (A tiling GPU would only split its frame, so there it waits
    // for the frame's end.)
    void Submit() const;

    struct GpuMesh {
        unsigned int vertexArray = 0;
        unsigned int vertexBuffer = 0;
        unsigned int indexBuffer = 0;
        int indexCount = 0;
    };
    struct InstanceData {
        glm::mat4 model;
        glm::vec4 color;          // linear
        glm::vec2 textureOffset;
    };
    struct SortItem {
        uint64_t key;  // shader variant, mesh, detail, texture, material from the high bits down
        uint32_t index;
    };
    struct Batch {
        uint64_t key;
        MeshKind mesh;
        MeshDetail detail;
        int material;
        TextureKind texture;
        int first;
        int count;
    };
    struct ShaderUniforms {
        int viewProjection = -1;
        int lightDirection = -1;
        int lightColor = -1;
        int ambient = -1;
        int hemisphere = -1;
        int cameraPosition = -1;
        int cameraForward = -1;
        int orthographic = -1;
        int fog = -1;
        int fogColor = -1;
        int skyZenith = -1;
        int specular = -1;
        int shininess = -1;
        int shimmer = -1;
        int time = -1;
        int stretchedAcross = -1;
        int textureScale = -1;
        int textureSampler = -1;
    };
    // One program per combination of features (textured, shiny, water).
    static constexpr int kShaderVariantCount = 8;
    struct ShaderVariant {
        GlProgram program;
        ShaderUniforms uniforms;
        bool hasFrameUniforms = false;  // the current Draw's camera and light are set
    };
    // What every program of a Draw gets: the camera and the light.
    struct FrameUniforms {
        glm::mat4 viewProjection{1.0f};
        glm::vec3 lightDirection{0.0f};
        glm::vec3 lightColor{0.0f};
        glm::vec3 ambient{0.0f};
        glm::vec3 hemisphere{0.0f};
        glm::vec3 cameraPosition{0.0f};
        glm::vec3 cameraForward{0.0f};
        bool orthographic = false;
        glm::vec3 fog{0.0f};
        glm::vec3 fogColor{0.0f};
        glm::vec3 skyZenith{0.0f};
    };

    bool BuildShaders(std::string* error);
    void BuildMeshes();
    void UploadMesh(const MeshData& data, GpuMesh& mesh);
    void BuildTextures();
    void SortIntoBatches(std::span<const RenderInstance> instances, uint32_t cullingMask,
                         const glm::mat4& viewProjection);
    void UploadInstances();
    void DrawBatch(const Batch& batch);
    // Puts the cells of the water grid that a plane of this model shows in the current view
    // into the grid's index buffer of the frame; returns how many indices that is (all of the
    // grid's when every cell shows: the static buffer then stays).
    int UploadVisibleWaterCells(const glm::mat4& model);
    void DrawSky(const RenderCamera& camera);
    // Whether one plane hides the whole view (the sky then need not be drawn).
    bool IsScreenCoveredByAPlane(std::span<const RenderInstance> instances, uint32_t cullingMask,
                                 const glm::mat4& viewProjection) const;

    bool ready = false;
    bool softwareRasterizer = false;  // GL runs on the CPU (llvmpipe, softpipe, SwiftShader)
    ShaderVariant variants[kShaderVariantCount];
    FrameUniforms frameUniforms;
    GlProgram skyProgram;
    int skyHorizon = -1;
    int skyZenith = -1;
    int skyBasisRight = -1;
    int skyBasisUp = -1;
    int skyBasisForward = -1;
    unsigned int skyVertexArray = 0;

    GpuMesh meshes[kMeshKindCount][kMeshDetailCount];
    bool ownSpeck[kMeshKindCount] = {};  // the Speck level has fewer triangles than Tiny (else Tiny draws it)
    GpuMesh waterGrid;                  // planes of a water material
    unsigned int waterCellBuffer = 0;   // the indices of the cells in view (a plane alone in its batch)
    std::vector<uint16_t> waterCellIndices;
    unsigned int textures[kTextureKindCount] = {};
    glm::vec2 textureScales[kTextureKindCount] = {};  // tiles per world unit
    bool textureStretched[kTextureKindCount] = {};
    unsigned int instanceBuffer = 0;
    size_t instanceBufferBytes = 0;
    float time = 0.0f;
    int viewportHeight = 1;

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
