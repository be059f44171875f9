/*
 * Turns a list of mesh instances into a few instanced GL draws, with light, fog and sRGB encoding
 * done in the shaders. Init compiles one program per feature combination and uploads meshes and
 * textures; until it succeeds, Draw does nothing. For one camera, Draw clears, drops what cannot
 * be seen, sorts the rest into batches, uploads them as one buffer and draws batch by batch, with
 * the sky last. The batches, instance data and frame uniforms are members reused from draw to
 * draw, so SortIntoBatches, UploadInstances and DrawBatch depend on running in that order.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/render/gl_textures.h"

namespace bw {

namespace {

// Attribute slots shared by the meshes' vertex arrays and the shader.
constexpr GLuint kPositionSlot = 0;
constexpr GLuint kNormalSlot = 1;
constexpr GLuint kModelSlot = 2;  // a mat4: slots 2..5
constexpr GLuint kColorSlot = 6;
// UploadMesh sets up kModelSlot up to this slot as per-instance attributes, so this one has to
// stay the highest. The numbers are repeated in the layout lines of kVertexShader.
constexpr GLuint kTextureOffsetSlot = 7;

constexpr GLint kTextureUnit = 0;

// Shader variants: each combination of these features is its own program, so a surface pays
// only for what it uses (a software rasterizer runs both sides of a branch). Light and fog are
// worked out per vertex: exact for flat faces under the sun and an orthographic view, smooth
// enough for round ones; an untextured pixel then only shows its colour.
constexpr int kVariantTextured = 1;  // samples a procedural texture
// The flags are bits, and their sum is the index into variants: 3 is textured and shiny, 5 is
// textured water.
constexpr int kVariantShiny = 2;     // a specular highlight
constexpr int kVariantWater = 4;     // moving ripples that mirror the sky (on a finely split plane)

// The plane water is drawn on: cells × cells squares, a few to each of its ripples' waves
// on a water plane of up to 250 units.
constexpr int kWaterGridCells = 40;

// BuildShaders puts the variant's #define lines in front of this text. Light, colour and fog are
// combined in linear values; an untextured variant encodes the result to sRGB here, while a
// textured one has to pass shade and added on separately, since the texel is multiplied in
// between. With uStretchedAcross at 1, the coordinate across a face runs from 0 to 1 whatever the
// face's size, instead of in world units.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec2 aTextureOffset;

uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uCameraForward;
uniform vec3 uFog;  // start, 1 / (end - start), amount
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uHemisphere;
uniform vec3 uFogColor;  // linear
#if defined(SHINY) || defined(WATER)
uniform bool uOrthographic;
uniform float uSpecular;
uniform float uShininess;
#endif
#ifdef WATER
uniform vec3 uSkyZenith;  // linear
uniform float uShimmer;
uniform float uTime;
#endif
#ifdef TEXTURED
uniform vec2 uTextureScale;  // tiles per world unit
uniform float uStretchedAcross;
out vec2 vTexCoord;
out vec3 vShade;  // linear: what the texture is multiplied by
out vec3 vAdded;  // linear: what is added on top (highlight, mirrored sky, fog)
#else
out vec3 vColor;  // the final colour, sRGB
#endif

void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    // For a model of rotation and per-axis scale, the inverse transpose scales the normal by
    // 1/scale instead of scale: divide by the squared axis lengths before the model's 3×3.
    vec3 axisLengthSquared = vec3(dot(aModel[0].xyz, aModel[0].xyz),
                                  dot(aModel[1].xyz, aModel[1].xyz),
                                  dot(aModel[2].xyz, aModel[2].xyz));
    vec3 normal = normalize(mat3(aModel) * (aNormal / max(axisLengthSquared, vec3(1e-12))));
    vec3 toLight = -uLightDirection;
    float surface = 1.0;
    vec3 mirroredSky = vec3(0.0);
#if defined(SHINY) || defined(WATER)
    vec3 toEye = uOrthographic ? -uCameraForward : normalize(uCameraPosition - world.xyz);
#endif
#ifdef WATER
    // Calm water: three long, slow wave trains tilt the (level) surface a little...
    vec2 p = world.xz;
    vec2 slope = vec2(0.22, 0.08) * cos(dot(p, vec2(0.22, 0.08)) + uTime * 0.7)
               + vec2(-0.10, 0.26) * cos(dot(p, vec2(-0.10, 0.26)) + uTime * 0.9)
               + vec2(0.25, -0.17) * cos(dot(p, vec2(0.25, -0.17)) + uTime * 1.3);
    normal = normalize(normal + vec3(slope.x, 0.0, slope.y) * (0.6 * uShimmer));
    // ...and it mirrors the sky: the pale horizon where it tilts toward the eye, bluer else.
    vec3 mirrored = reflect(-toEye, normal);
    mirroredSky = mix(uFogColor, uSkyZenith, sqrt(clamp(mirrored.y, 0.0, 1.0))) * (0.30 * uShimmer);
    surface = 1.0 - 0.30 * uShimmer;
#endif
    vec3 light = surface * (uAmbient * (vec3(1.0) + uHemisphere * normal.y) +
                            uLightColor * max(dot(normal, toLight), 0.0));
    vec3 added = mirroredSky;
#if defined(SHINY) || defined(WATER)
    vec3 halfway = normalize(toLight + toEye);
    added += uLightColor * uSpecular * pow(max(dot(normal, halfway), 0.0), uShininess);
#endif

    // The fog over all of it: final = texture × shade + added.
    float depth = dot(world.xyz - uCameraPosition, uCameraForward);
    float fog = clamp((depth - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
    vec3 shade = aColor.rgb * light * (1.0 - fog);
    added = added * (1.0 - fog) + uFogColor * fog;
#ifdef TEXTURED
    vShade = shade;
    vAdded = added;
#else
    // One colour across a flat face, a smooth change across a round one: encode it here.
    vColor = pow(clamp(shade + added, 0.0, 1.0), vec3(1.0 / 2.2));
#endif

#ifdef TEXTURED
    // The face's own coordinates in world units: u along local x (z on the ±x faces),
    // v along local z (y on the ±z faces).
    vec3 axisLength = sqrt(axisLengthSquared);
    vec3 local = aPosition * axisLength;
    vec3 facing = abs(aNormal);
    vec2 coord;
    float across;
    if (facing.x > facing.y && facing.x > facing.z) {
        coord = local.zy;
        across = axisLength.y;
    } else if (facing.z > facing.y) {
        coord = local.xy;
        across = axisLength.y;
    } else {
        coord = local.xz;
        across = axisLength.z;
    }
    coord.y = mix(coord.y, coord.y / max(across, 1e-6) + 0.5, uStretchedAcross);
    vTexCoord = coord * uTextureScale + aTextureOffset;
#endif
    gl_Position = uViewProjection * world;
}
)";

// The clamp comes before the power because GLSL leaves pow undefined for a negative base.
constexpr const char* kFragmentShader = R"(
#ifdef TEXTURED
in vec2 vTexCoord;
in vec3 vShade;
in vec3 vAdded;
uniform sampler2D uTexture;
#else
in vec3 vColor;
#endif

layout(location = 0) out vec4 fragColor;

void main() {
#ifdef TEXTURED
    vec3 lit = texture(uTexture, vTexCoord).rgb * vShade + vAdded;
    fragColor = vec4(pow(clamp(lit, 0.0, 1.0), vec3(1.0 / 2.2)), 1.0);
#else
    fragColor = vec4(vColor, 1.0);
#endif
}
)";

// The sky: a grid over the whole screen at the far plane, so it shows only where nothing was
// drawn. Its colours are worked out per vertex; the gradient is smooth enough for that, and
// the pixels then cost next to nothing.
constexpr int kSkyColumns = 6;
// The shader below repeats both grid sizes as kColumns and kRows; DrawSky takes its vertex count
// from these, so the two places must change together.
constexpr int kSkyRows = 24;

// There are no vertex attributes: the position comes from gl_VertexID. Vertex 37 is in cell 6,
// which is column 0 of row 1; its corner 37 % 6 = 1 is (1, 0), so it sits at grid point (1, 1), or
// about (-0.67, -0.92) on screen. Directions below the horizon are clamped to height 0 and get the
// plain horizon colour.
constexpr const char* kSkyVertexShader = R"(
const int kColumns = 6;
const int kRows = 24;

uniform vec3 uHorizon;  // linear
uniform vec3 uZenith;   // linear
uniform vec3 uRight;    // scaled by the half-width of the view at distance 1
uniform vec3 uUp;       // scaled by the half-height
uniform vec3 uForward;

out vec3 vColor;

void main() {
    // Two counter-clockwise triangles a cell.
    const ivec2 corners[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
    int cell = gl_VertexID / 6;
    vec2 grid = vec2(ivec2(cell % kColumns, cell / kColumns) + corners[gl_VertexID % 6]);
    vec2 screen = grid / vec2(float(kColumns), float(kRows)) * 2.0 - 1.0;

    vec3 direction = normalize(uForward + screen.x * uRight + screen.y * uUp);
    float height = clamp(direction.y, 0.0, 1.0);
    vColor = pow(mix(uHorizon, uZenith, pow(height, 0.6)), vec3(1.0 / 2.2));
    gl_Position = vec4(screen, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragmentShader = R"(
in vec3 vColor;

layout(location = 0) out vec4 fragColor;

void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

struct TextureName {
    TextureKind kind;
    const char* name;
};
// TextureKindName indexes this table by the kind's value, so the rows must stand in the order of
// the enum.
constexpr TextureName kTextureNames[] = {
    {TextureKind::None, ""},          {TextureKind::Stripes, "stripes"}, {TextureKind::Lanes, "lanes"},
    {TextureKind::Checker, "checker"}, {TextureKind::Planks, "planks"},   {TextureKind::Grass, "grass"},
};
// A kind added without a name here stops the build instead of sending TextureKindName past the end
// of the table. The order of the rows is not checked.
static_assert(std::size(kTextureNames) == kTextureKindCount);

// Batches of one shader variant follow each other, so programs change as little as possible.
uint64_t BatchKey(int variant, MeshKind mesh, MeshDetail detail, TextureKind texture, int material) {
    // Bias the material so negative ids sort before positive ones.
    const uint32_t biasedMaterial = static_cast<uint32_t>(material) ^ 0x80000000u;
    // From the top: variant from bit 48, mesh in bits 42 to 47, detail in 40 and 41, texture in 32
    // to 39, material in the low 32. With the bias, material -1 becomes 0x7FFFFFFF and 0 becomes
    // 0x80000000. A field that outgrew its bits would run into its neighbour and mix up batches.
    return (static_cast<uint64_t>(variant) << 48) | (static_cast<uint64_t>(mesh) << 42) |
           (static_cast<uint64_t>(detail) << 40) | (static_cast<uint64_t>(texture) << 32) | biasedMaterial;
}

// SortIntoBatches calls this for the key and DrawBatch for the program, both from the same
// material and texture, so the two agree. An untextured material with specular 0.45 and shimmer 1
// gives 2 | 4 = 6.
int VariantOf(const RenderMaterial& material, TextureKind texture) {
    int variant = 0;
    if (texture != TextureKind::None) variant |= kVariantTextured;
    if (material.specular > 0.0f) variant |= kVariantShiny;
    if (material.shimmer > 0.0f) variant |= kVariantWater;
    return variant;
}

// The six planes of a view (x, y, z the inward normal, w the offset), from its matrix.
struct Frustum {
    // Two planes for each clip axis x, y and z: first the lower bound, then the upper one.
    glm::vec4 planes[6];

    // A point is in view when -w <= x <= w in clip space, and likewise for y and z. Written as w +
    // x >= 0 and w - x >= 0, each bound is the point's dot product with a sum or difference of two
    // matrix rows. glm stores columns, hence the transpose.
    explicit Frustum(const glm::mat4& viewProjection) {
        const glm::mat4 rows = glm::transpose(viewProjection);
        for (int axis = 0; axis < 3; ++axis) {
            planes[axis * 2] = rows[3] + rows[axis];
            planes[axis * 2 + 1] = rows[3] - rows[axis];
        }
        for (glm::vec4& plane : planes) {
            // The offset is divided along with the normal, so a plane's value at a point becomes a
            // distance in world units, which Excludes can compare with a radius. The floor avoids
            // dividing by zero.
            plane /= std::max(glm::length(glm::vec3(plane)), 1e-12f);
        }
    }

    // True when the sphere lies wholly behind one plane: at distance -3 a radius of 2 is out, at
    // -1.5 it stays. A sphere outside near a corner of the view may be behind no single plane and
    // is kept, which costs a draw but loses nothing visible.
    bool Excludes(const glm::vec3& centre, float radius) const {
        for (const glm::vec4& plane : planes) {
            if (glm::dot(glm::vec3(plane), centre) + plane.w < -radius) {
                return true;
            }
        }
        return false;
    }
};

// The plain 2.2 power is the exact inverse of the 1 / 2.2 in the shaders, so a colour under light
// of 1 comes out as it went in. 0.5 becomes about 0.22. Changing one side alone would shift the
// whole picture.
float SrgbToLinear(float value) { return std::pow(value, 2.2f); }

glm::vec3 SrgbToLinear(const glm::vec4& color) {
    return {SrgbToLinear(color.r), SrgbToLinear(color.g), SrgbToLinear(color.b)};
}

// An instance with no extent draws nothing: a model whose axes do not span the mesh.
bool IsFlat(const RenderInstance& instance) {
    const glm::mat3 axes(instance.model);
    // The plane has no thickness of its own, so its y scale may be 0; it is flat when its x and z
    // axes are parallel or one of them is zero. Solid meshes go by the determinant, so a box
    // scaled by (5, 0, 2) is dropped. The test is for exactly zero: very thin meshes are still
    // drawn.
    if (instance.mesh == MeshKind::Plane) {
        return glm::cross(axes[0], axes[2]) == glm::vec3(0.0f);
    }
    return glm::determinant(axes) == 0.0f;
}

}  // namespace

// An unknown name and the empty name both give None; IsTextureName tells them apart, as it accepts
// the empty one.
TextureKind TextureKindFromName(std::string_view name) {
    for (const TextureName& entry : kTextureNames) {
        if (name == entry.name) {
            return entry.kind;
        }
    }
    return TextureKind::None;
}

const char* TextureKindName(TextureKind kind) { return kTextureNames[static_cast<int>(kind)].name; }

bool IsTextureName(std::string_view name) {
    for (const TextureName& entry : kTextureNames) {
        if (name == entry.name) {
            return true;
        }
    }
    return false;
}

// Takes 0xRRGGBB and ignores the top eight bits. 0xBFE3F5 gives about (0.75, 0.89, 0.96).
glm::vec4 ColorFromRgb(uint32_t rgb, float alpha) {
    return glm::vec4(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(rgb & 0xFF) / 255.0f, alpha);
}

// size is half the visible height and aspect is width over height: size 7 with aspect 2 shows 14
// units by 28. The up vector must not be parallel to the line from eye to target, or lookAt has no
// sideways axis to build from.
RenderCamera RenderCamera::Orthographic(float size, float aspect, float nearPlane, float farPlane,
                                        glm::vec3 eye, glm::vec3 target, glm::vec3 up) {
    RenderCamera camera;
    camera.view = glm::lookAt(eye, target, up);
    camera.projection = glm::ortho(-size * aspect, size * aspect, -size, size, nearPlane, farPlane);
    camera.position = eye;
    return camera;
}

// The angle is the vertical one. It ends up in projection[1][1] as 1 / tan(half the angle), about
// 1.73 for 60 degrees, and DrawSky reads it back from there. The near plane must be greater than
// 0.
RenderCamera RenderCamera::Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane,
                                       glm::vec3 eye, glm::vec3 target, glm::vec3 up) {
    RenderCamera camera;
    camera.view = glm::lookAt(eye, target, up);
    camera.projection = glm::perspective(glm::radians(fovYDegrees), aspect, nearPlane, farPlane);
    camera.position = eye;
    return camera;
}

Renderer::~Renderer() { Shutdown(); }

// Needs a current GL context. It can be called again, since it starts by releasing what an earlier
// call made. After a failure everything is released and Draw stays a no-op. Materials set
// beforehand are kept, because Shutdown leaves them alone.
bool Renderer::Init(std::string* error) {
    Shutdown();
    std::string reason;
    if (!BuildShaders(&reason)) {
        Log::Errorf("renderer: {}", reason);
        if (error) {
            *error = reason;
        }
        Shutdown();
        return false;
    }
    const auto* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString can return null, which a string_view must not be built from.
    const std::string_view name = rendererName ? rendererName : "";
    // A match on one of these software rasterizers is what makes Submit flush.
    softwareRasterizer = name.find("llvmpipe") != std::string_view::npos || name.find("softpipe") != std::string_view::npos ||
                         name.find("SwiftShader") != std::string_view::npos;
    glGenBuffers(1, &instanceBuffer);
    glGenBuffers(1, &waterCellBuffer);
    BuildMeshes();
    BuildTextures();
    // Stays without attributes, as the sky is built from gl_VertexID. A core-profile context still
    // refuses to draw with no vertex array bound.
    glGenVertexArrays(1, &skyVertexArray);

    // GL holds an error until it is read, so one check here covers the buffer, mesh and texture
    // uploads above.
    GLenum glError = glGetError();
    if (glError != GL_NO_ERROR) {
        reason = fmt::format("GL error 0x{:x} while creating meshes and textures", glError);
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

bool Renderer::BuildShaders(std::string* error) {
    for (int variant = 0; variant < kShaderVariantCount; ++variant) {
        std::string defines;
        if (variant & kVariantTextured) defines += "#define TEXTURED\n";
        if (variant & kVariantShiny) defines += "#define SHINY\n";
        if (variant & kVariantWater) defines += "#define WATER\n";
        // The loop index is the flag combination itself, which is what lets DrawBatch find a
        // program with VariantOf.
        ShaderVariant& shader = variants[variant];
        std::string reason;
        if (!shader.program.Build(defines + kVertexShader, defines + kFragmentShader, &reason)) {
            if (error) {
                *error = fmt::format("shader variant {}: {}", variant, reason);
            }
            return false;
        }
        const GlProgram& program = shader.program;
        ShaderUniforms& uniforms = shader.uniforms;
        // The #ifdefs leave some of these uniforms out of some variants. GL reports such a name as
        // location -1 and ignores values set there, so DrawBatch can set the lot without asking
        // which variant it has.
        uniforms.viewProjection = program.Uniform("uViewProjection");
        uniforms.lightDirection = program.Uniform("uLightDirection");
        uniforms.lightColor = program.Uniform("uLightColor");
        uniforms.ambient = program.Uniform("uAmbient");
        uniforms.hemisphere = program.Uniform("uHemisphere");
        uniforms.cameraPosition = program.Uniform("uCameraPosition");
        uniforms.cameraForward = program.Uniform("uCameraForward");
        uniforms.orthographic = program.Uniform("uOrthographic");
        uniforms.fog = program.Uniform("uFog");
        uniforms.fogColor = program.Uniform("uFogColor");
        uniforms.skyZenith = program.Uniform("uSkyZenith");
        uniforms.specular = program.Uniform("uSpecular");
        uniforms.shininess = program.Uniform("uShininess");
        uniforms.shimmer = program.Uniform("uShimmer");
        uniforms.time = program.Uniform("uTime");
        uniforms.stretchedAcross = program.Uniform("uStretchedAcross");
        uniforms.textureScale = program.Uniform("uTextureScale");
        uniforms.textureSampler = program.Uniform("uTexture");
        // glUniform acts on the program in use, so this has to come before the sampler is set. The
        // value stays with the program, and drawing then just binds a texture to that unit.
        program.Use();
        glUniform1i(uniforms.textureSampler, kTextureUnit);
    }
    glUseProgram(0);

    if (!skyProgram.Build(kSkyVertexShader, kSkyFragmentShader, error)) {
        return false;
    }
    skyHorizon = skyProgram.Uniform("uHorizon");
    skyZenith = skyProgram.Uniform("uZenith");
    skyBasisRight = skyProgram.Uniform("uRight");
    skyBasisUp = skyProgram.Uniform("uUp");
    skyBasisForward = skyProgram.Uniform("uForward");
    return true;
}

void Renderer::BuildMeshes() {
    for (int kind = 0; kind < kMeshKindCount; ++kind) {
        for (MeshDetail detail : {MeshDetail::Full, MeshDetail::Low, MeshDetail::Tiny, MeshDetail::Speck}) {
            // Kinds without detail levels fill the Full entry alone. The others stay empty, and
            // SortIntoBatches picks them just for kinds where HasDetailLevels holds.
            if (detail == MeshDetail::Full || HasDetailLevels(static_cast<MeshKind>(kind))) {
                UploadMesh(BuildMesh(static_cast<MeshKind>(kind), detail), meshes[kind][static_cast<int>(detail)]);
            }
        }
        // True when the speck mesh has fewer indices than the tiny one. If both had 36, a separate
        // speck batch would cost a draw call and save no triangles. For a kind without levels both
        // counts are 0, which gives false.
        ownSpeck[kind] = meshes[kind][static_cast<int>(MeshDetail::Speck)].indexCount <
                         meshes[kind][static_cast<int>(MeshDetail::Tiny)].indexCount;
    }
    // 40 cells a side make 41 × 41 = 1681 vertices, well within the 16-bit indices used here, and
    // 40 × 40 × 6 = 9600 indices.
    UploadMesh(BuildPlaneGrid(kWaterGridCells), waterGrid);
    // The vertex array goes first, so that later buffer bindings cannot alter the last mesh's.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Renderer::UploadMesh(const MeshData& data, GpuMesh& mesh) {
    mesh.indexCount = static_cast<int>(data.indices.size());
    glGenVertexArrays(1, &mesh.vertexArray);
    glBindVertexArray(mesh.vertexArray);
    glGenBuffers(1, &mesh.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &mesh.indexBuffer);
    // The vertex array records its element buffer binding, so it must be bound before this and the
    // buffer must stay bound. That is also why DrawBatch puts the water grid's buffer back after
    // borrowing the slot.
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
    for (GLuint slot = kModelSlot; slot <= kTextureOffsetSlot; ++slot) {
        glEnableVertexAttribArray(slot);
        // Divisor 1 moves a slot on once per instance instead of once per vertex. The setting is
        // kept in the vertex array, and each of the matrix's four columns needs its own.
        glVertexAttribDivisor(slot, 1);
    }
}

void Renderer::BuildTextures() {
    for (int kind = 0; kind < kTextureKindCount; ++kind) {
        const TextureImage image = BuildTextureImage(static_cast<TextureKind>(kind));
        textures[kind] = UploadTexture(image);
        // Tiles per world unit: a tile 4 units long gives 0.25. Tile sizes must not be 0, and that
        // includes the entry for None, which is built like the rest so that the arrays can be
        // indexed by kind.
        textureScales[kind] = 1.0f / image.tileSize;
        textureStretched[kind] = image.stretchedAcross;
    }
}

void Renderer::Shutdown() {
    // Variant 0 is the first thing Init makes, so without it, the instance buffer and the sky
    // program there is nothing to release. Returning here makes no GL call, which lets a renderer
    // that was not initialised be destroyed without a context.
    if (!variants[0].program.IsValid() && instanceBuffer == 0 && !skyProgram.IsValid()) {
        return;
    }
    // Meshes that were not uploaded still hold 0 for their names, and glDelete calls ignore 0.
    // Resetting the struct keeps a later call from deleting the names twice.
    auto release = [](GpuMesh& mesh) {
        glDeleteVertexArrays(1, &mesh.vertexArray);
        glDeleteBuffers(1, &mesh.vertexBuffer);
        glDeleteBuffers(1, &mesh.indexBuffer);
        mesh = GpuMesh{};
    };
    for (auto& levels : meshes) {
        for (GpuMesh& mesh : levels) {
            release(mesh);
        }
    }
    release(waterGrid);
    glDeleteBuffers(1, &waterCellBuffer);
    waterCellBuffer = 0;
    glDeleteTextures(kTextureKindCount, textures);
    std::fill(std::begin(textures), std::end(textures), 0u);
    glDeleteVertexArrays(1, &skyVertexArray);
    skyVertexArray = 0;
    glDeleteBuffers(1, &instanceBuffer);
    instanceBuffer = 0;
    // Must be cleared with the buffer: UploadInstances would otherwise take a new, empty buffer
    // for one that already has storage.
    instanceBufferBytes = 0;
    for (ShaderVariant& shader : variants) {
        shader.program.Destroy();
    }
    skyProgram.Destroy();
    ready = false;
}

// The counters run on through the Draw calls that follow, so with several cameras they hold the
// sum for the frame.
void Renderer::BeginFrame(int width, int height) {
    SetViewport(width, height);
    drawCalls = 0;
    instancesDrawn = 0;
}

// The height also goes into the choice of mesh detail, so a target of another size needs its own
// call before Draw. A height of 0 is kept as 1.
void Renderer::SetViewport(int width, int height) {
    glViewport(0, 0, width, height);
    viewportHeight = std::max(height, 1);
}

void Renderer::Submit() const {
    if (softwareRasterizer) {
        glFlush();
    }
}

// Blocks the calling thread until GL has finished the commands issued so far.
void Renderer::WaitForGpu() const { glFinish(); }

// Replaces an earlier material of the same id. Its specular and shimmer decide the shader at the
// next Draw; ids that were not set draw with a default RenderMaterial.
void Renderer::SetMaterial(int id, const RenderMaterial& material) { materials[id] = material; }

// Draws into whatever framebuffer is bound, with the viewport last set. The instances are read
// during the call and not kept.
void Renderer::Draw(const RenderCamera& camera, const DirectionalLight& light,
                    std::span<const RenderInstance> instances, uint32_t cullingMask) {
    if (!ready) {
        return;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // glClear obeys the depth mask, so it must be on before the clear below as well as for the
    // meshes.
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Front faces are counter-clockwise on screen. A model that mirrors its mesh, with a negative
    // determinant, turns that round and has its outer faces culled.
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    // A plane over the whole view (the water) paints every pixel: then neither the sky nor the
    // clear colour would show, and only the depth needs clearing.
    const glm::mat4 viewProjection = camera.projection * camera.view;
    const bool covered = IsScreenCoveredByAPlane(instances, cullingMask, viewProjection);
    if (camera.clear) {
        // Depth and stencil together even though nothing uses the stencil: a combined buffer
        // cleared in full is a plain fill, while clearing its depth alone has to keep every
        // stencil byte (a software rasterizer then reads and rewrites the whole buffer).
        const GLbitfield depthStencil = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
        glClearColor(camera.clearColor.r, camera.clearColor.g, camera.clearColor.b, camera.clearColor.a);
        // glClear obeys this mask too, so with fewer bits set the clear would no longer be a full
        // one.
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(covered ? depthStencil : GL_COLOR_BUFFER_BIT | depthStencil);
    }

    SortIntoBatches(instances, cullingMask, viewProjection);
    if (!batches.empty()) {
        UploadInstances();

        FrameUniforms& frame = frameUniforms;
        frame.viewProjection = viewProjection;
        // Normalising a zero vector would give NaN and spread it through the lighting, so a light
        // without a direction shines straight down.
        frame.lightDirection = glm::length(light.direction) > 0.0f ? glm::normalize(light.direction) : glm::vec3(0, -1, 0);
        frame.lightColor = light.color * light.intensity;
        frame.ambient = light.ambient;
        frame.hemisphere = light.hemisphere;
        frame.cameraPosition = camera.position;
        // The third row of the view matrix is the camera's backward axis in world space, since a
        // view looks along its own -z.
        frame.cameraForward = -glm::vec3(camera.view[0][2], camera.view[1][2], camera.view[2][2]);
        frame.orthographic = camera.IsOrthographic();
        const bool fog = camera.fogEnd > camera.fogStart && camera.fogAmount > 0.0f;
        // A fog from 60 to 240 with amount 0.6 is sent as (60, 1/180, 0.6); at depth 150 the
        // shader gets 0.5 × 0.6 = 0.3 of fog. Without fog the zero amount cancels it, and the
        // condition keeps the division away from a zero or negative range.
        frame.fog = fog ? glm::vec3(camera.fogStart, 1.0f / (camera.fogEnd - camera.fogStart), camera.fogAmount)
                        : glm::vec3(0.0f);
        frame.fogColor = SrgbToLinear(camera.skyHorizon);
        frame.skyZenith = SrgbToLinear(camera.skyZenith);
        // Uniform values belong to a program, so a new camera makes those in each variant stale.
        // Without this reset a second Draw would show meshes through the first one's view.
        for (ShaderVariant& shader : variants) {
            shader.hasFrameUniforms = false;
        }
        glActiveTexture(GL_TEXTURE0 + kTextureUnit);

        for (size_t i = 0; i < batches.size(); ++i) {
            DrawBatch(batches[i]);
            // A software rasterizer starts on a frame only once it is handed over, and until
            // then the submitting thread sets up every triangle alone. The first batch (boxes,
            // most of what covers the view) goes at once, so the rasterizer fills the picture
            // with it while the rest is set up; a second hand-over later gains less than the
            // pass it adds costs.
            if (i == 0 && batches.size() > 1) {
                Submit();
            }
        }
        glBindVertexArray(0);
    }
    // Outside the block above, so a view with no meshes still gets its sky.
    if (camera.drawSky && !covered) {
        DrawSky(camera);
    }
}

// Rebuilds instanceData and batches for one view. Each batch is a run of neighbouring entries in
// instanceData, described by its first index and its count.
void Renderer::SortIntoBatches(std::span<const RenderInstance> instances, uint32_t cullingMask,
                               const glm::mat4& viewProjection) {
    const Frustum frustum(viewProjection);
    // Pixels a world unit covers at clip depth w: height × P[1][1] / (2 w); w = 1 when orthographic.
    const glm::vec4 depthRow(viewProjection[0][3], viewProjection[1][3], viewProjection[2][3], viewProjection[3][3]);
    const float pixelsPerUnitAtOne = static_cast<float>(viewportHeight) * 0.5f * std::abs(viewProjection[1][1]);

    sortItems.clear();
    for (size_t i = 0; i < instances.size(); ++i) {
        const RenderInstance& instance = instances[i];
        // IsFlat also keeps matrices without a usable inverse transpose away from the shader's
        // normals.
        if ((cullingMask & LayerMask(instance.layer)) == 0 || IsFlat(instance)) {
            continue;
        }
        // The unit mesh's corners lie within half the sum of the axis lengths of the centre.
        const glm::vec3 centre(instance.model[3]);
        const glm::vec3 axisLengths(glm::length(glm::vec3(instance.model[0])), glm::length(glm::vec3(instance.model[1])),
                                    glm::length(glm::vec3(instance.model[2])));
        // A slab of 5 × 0.4 × 2.8 gets a radius of 4.1, while its corners are about 2.87 from the
        // centre. Too large a radius lets a few extra meshes through but drops none that show.
        if (frustum.Excludes(centre, 0.5f * (axisLengths.x + axisLengths.y + axisLengths.z))) {
            continue;
        }
        MeshDetail detail = MeshDetail::Full;
        if (HasDetailLevels(instance.mesh)) {
            // In a perspective view, a centre at or behind the eye has w of 0 or less even though
            // part of the mesh may be in view. Without the floor the size would be infinite or
            // negative, and a negative one would pick the coarsest mesh.
            const float w = std::max(glm::dot(depthRow, glm::vec4(centre, 1.0f)), 1e-4f);
            const float largest = std::max(axisLengths.x, std::max(axisLengths.y, axisLengths.z));
            const float pixels = largest * pixelsPerUnitAtOne / w;
            // A speck that is no coarser than the tiny level joins the tiny ones' batch.
            const bool speck = pixels < kSpeckDetailPixels && ownSpeck[static_cast<int>(instance.mesh)];
            // Tested from the smallest limit up. A kind without its own speck falls through to
            // Tiny, which relies on the speck limit being no higher than the tiny one.
            detail = speck                        ? MeshDetail::Speck
                     : pixels < kTinyDetailPixels ? MeshDetail::Tiny
                     : pixels < kLowDetailPixels  ? MeshDetail::Low
                                                  : MeshDetail::Full;
        }
        const auto found = materials.find(instance.material);
        // A missing id falls back to the default material just as in DrawBatch. If the two fell
        // back differently, a batch would be sorted under one program and drawn with another.
        const int variant = VariantOf(found != materials.end() ? found->second : RenderMaterial{}, instance.texture);
        sortItems.push_back({BatchKey(variant, instance.mesh, detail, instance.texture, instance.material),
                             static_cast<uint32_t>(i)});
    }
    // std::sort does not keep equal items in order, so the index breaks ties and instances of one
    // batch stay in the order they were given.
    std::sort(sortItems.begin(), sortItems.end(), [](const SortItem& a, const SortItem& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });

    // clear keeps the capacity, so these vectors stop allocating once they have held the largest
    // view.
    instanceData.clear();
    batches.clear();
    for (const SortItem& item : sortItems) {
        const RenderInstance& instance = instances[item.index];
        // Equal keys are neighbours after the sort, so comparing with the last batch is enough.
        // Keys A, A, B give one batch with first 0 and count 2, and one with first 2 and count 1.
        if (batches.empty() || batches.back().key != item.key) {
            // Reads back the two detail bits of BatchKey; the shift here has to follow the layout
            // there.
            const auto detail = static_cast<MeshDetail>((item.key >> 40) & 3u);
            batches.push_back({item.key, instance.mesh, detail, instance.material, instance.texture,
                               static_cast<int>(instanceData.size()), 0});
        }
        // Colours become linear here because the vertex shader multiplies them by the light. The
        // batch was pushed first, so its start index is this entry's position.
        instanceData.push_back({instance.model, glm::vec4(SrgbToLinear(instance.color), instance.color.a),
                                instance.textureOffset});
        ++batches.back().count;
    }
}

void Renderer::UploadInstances() {
    const size_t bytes = instanceData.size() * sizeof(InstanceData);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    if (bytes > instanceBufferBytes) {
        // Grows to at least twice the old size: from 1000 bytes, a need of 1200 gives 2000 and a
        // need of 5000 gives 5000. It does not shrink again before Shutdown, so a steady scene
        // allocates once.
        instanceBufferBytes = std::max(bytes, instanceBufferBytes * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceBufferBytes), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instanceData.data());
}

void Renderer::DrawBatch(const Batch& batch) {
    auto found = materials.find(batch.material);
    const RenderMaterial material = found != materials.end() ? found->second : RenderMaterial{};
    ShaderVariant& shader = variants[VariantOf(material, batch.texture)];
    const ShaderUniforms& uniforms = shader.uniforms;
    shader.program.Use();
    // Sent at a program's first batch in this Draw and skipped for the rest: 20 batches over 3
    // programs send them three times.
    if (!shader.hasFrameUniforms) {
        const FrameUniforms& frame = frameUniforms;
        glUniformMatrix4fv(uniforms.viewProjection, 1, GL_FALSE, glm::value_ptr(frame.viewProjection));
        glUniform3fv(uniforms.lightDirection, 1, glm::value_ptr(frame.lightDirection));
        glUniform3fv(uniforms.lightColor, 1, glm::value_ptr(frame.lightColor));
        glUniform3fv(uniforms.ambient, 1, glm::value_ptr(frame.ambient));
        glUniform3fv(uniforms.hemisphere, 1, glm::value_ptr(frame.hemisphere));
        glUniform3fv(uniforms.cameraPosition, 1, glm::value_ptr(frame.cameraPosition));
        glUniform3fv(uniforms.cameraForward, 1, glm::value_ptr(frame.cameraForward));
        glUniform1i(uniforms.orthographic, frame.orthographic ? 1 : 0);
        glUniform3fv(uniforms.fog, 1, glm::value_ptr(frame.fog));
        glUniform3fv(uniforms.fogColor, 1, glm::value_ptr(frame.fogColor));
        glUniform3fv(uniforms.skyZenith, 1, glm::value_ptr(frame.skyZenith));
        glUniform1f(uniforms.time, time);
        shader.hasFrameUniforms = true;
    }
    // Set for each batch, since batches with different materials can share a program and it still
    // holds the last one's values.
    glUniform1f(uniforms.specular, material.specular);
    glUniform1f(uniforms.shininess, material.shininess);
    glUniform1f(uniforms.shimmer, material.shimmer);

    const int texture = static_cast<int>(batch.texture);
    if (batch.texture != TextureKind::None) {
        glUniform1f(uniforms.stretchedAcross, textureStretched[texture] ? 1.0f : 0.0f);
        glUniform2fv(uniforms.textureScale, 1, glm::value_ptr(textureScales[texture]));
        glBindTexture(GL_TEXTURE_2D, textures[texture]);
    }

    // The ripples are worked out at the vertices, so a plane with its few corners could not show
    // them. The grid covers the same unit square and takes the same model matrix. Water on another
    // kind of mesh keeps that mesh.
    const bool waterPlane = (VariantOf(material, batch.texture) & kVariantWater) != 0 && batch.mesh == MeshKind::Plane;
    const GpuMesh& mesh = waterPlane ? waterGrid : meshes[static_cast<int>(batch.mesh)][static_cast<int>(batch.detail)];
    glBindVertexArray(mesh.vertexArray);
    // Most of a big water plane lies outside the view: its cells there are left out, which
    // leaves the picture as it is (a cell wholly outside draws no pixel) and spares setting up
    // their triangles. A batch of several planes draws them whole.
    int indexCount = mesh.indexCount;
    // Instances in one call share the index buffer, so a choice of cells made for one plane would
    // cut holes in another.
    if (waterPlane && batch.count == 1) {
        indexCount = UploadVisibleWaterCells(instanceData[static_cast<size_t>(batch.first)].model);
        // With no cell in view, the element buffer was left as it was, so there is nothing to
        // restore before returning.
        if (indexCount == 0) {
            return;
        }
    }
    // glVertexAttribPointer records the buffer bound at the time of the call, so this must come
    // before the pointers below.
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
    glVertexAttribPointer(kTextureOffsetSlot, 2, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<const void*>(base + offsetof(InstanceData, textureOffset)));

    glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr, batch.count);
    // The counts differ exactly when UploadVisibleWaterCells bound its own buffer, because it
    // returns early with the full count when all cells are kept.
    if (indexCount != mesh.indexCount) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);  // the grid's own, for the next frame
    }
    ++drawCalls;
    instancesDrawn += batch.count;
}

// Returns how many indices to draw. It expects the grid's vertex array to be bound, since the
// element buffer it binds is recorded there, and frameUniforms to hold the current view. When all
// cells or none are in view it uploads nothing and leaves the grid's own buffer in place.
int Renderer::UploadVisibleWaterCells(const glm::mat4& model) {
    // Each cell against the view by the circle around it (half the sum of its sides).
    const Frustum frustum(frameUniforms.viewProjection);
    constexpr int cells = kWaterGridCells;
    const float cellSize = 1.0f / static_cast<float>(cells);
    // On a plane of 80 × 80 a cell is 2 units a side, so the radius is 2; the corners are about
    // 1.41 from the centre, which leaves a margin.
    const float radius = 0.5f * cellSize * (glm::length(glm::vec3(model[0])) + glm::length(glm::vec3(model[2])));
    waterCellIndices.clear();
    // Rows, columns and corners as BuildPlaneGrid makes them, so the cells kept are drawn as before.
    const int stride = cells + 1;
    for (int row = 0; row < cells; ++row) {
        // Rows start at the +z edge and columns at the -x edge: the first cell's centre is
        // (-0.4875, 0.4875) in x and z.
        const float z = 0.5f - (static_cast<float>(row) + 0.5f) * cellSize;
        for (int column = 0; column < cells; ++column) {
            const float x = (static_cast<float>(column) + 0.5f) * cellSize - 0.5f;
            if (frustum.Excludes(glm::vec3(model * glm::vec4(x, 0.0f, z, 1.0f)), radius)) {
                continue;
            }
            // For row 1 and column 2, a = 41 + 2 = 43, b = 44, d = 84 and c = 85, giving the
            // triangles 43, 44, 85 and 43, 85, 84. The highest index is 1680, so 16 bits are
            // enough.
            const auto a = static_cast<uint16_t>(row * stride + column);
            const auto b = static_cast<uint16_t>(a + 1);
            const auto d = static_cast<uint16_t>(a + stride);
            const auto c = static_cast<uint16_t>(d + 1);
            waterCellIndices.insert(waterCellIndices.end(), {a, b, c, a, c, d});
        }
    }
    const int count = static_cast<int>(waterCellIndices.size());
    if (count == waterGrid.indexCount || count == 0) {
        return count;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, waterCellBuffer);
    // Replaces the storage as a whole, so a draw still waiting from an earlier view keeps the
    // indices it was given.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(waterCellIndices.size() * sizeof(uint16_t)),
                 waterCellIndices.data(), GL_STREAM_DRAW);
    return count;
}

bool Renderer::IsScreenCoveredByAPlane(std::span<const RenderInstance> instances, uint32_t cullingMask,
                                       const glm::mat4& viewProjection) const {
    // The rays through the screen's four corners, from the near to the far plane.
    const glm::mat4 inverse = glm::inverse(viewProjection);
    glm::vec3 rayStart[4];
    glm::vec3 rayEnd[4];
    for (int corner = 0; corner < 4; ++corner) {
        // Bit 0 of the corner picks left or right and bit 1 bottom or top: corner 2 is (-1, 1).
        const glm::vec2 ndc(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f);
        const glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
        const glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
        // The division by w undoes the perspective; for an orthographic view w is 1.
        rayStart[corner] = glm::vec3(nearPoint) / nearPoint.w;
        rayEnd[corner] = glm::vec3(farPoint) / farPoint.w;
    }
    // A plane (convex, opaque) that every corner ray meets from its front covers the screen.
    for (const RenderInstance& instance : instances) {
        if (instance.mesh != MeshKind::Plane || (cullingMask & LayerMask(instance.layer)) == 0 || IsFlat(instance)) {
            continue;
        }
        const glm::vec3 origin(instance.model[3]);
        const glm::vec3 across(instance.model[0]);
        const glm::vec3 along(instance.model[2]);
        const glm::vec3 normal = glm::cross(along, across);  // the unit plane faces local +y
        bool covers = true;
        for (int corner = 0; corner < 4 && covers; ++corner) {
            const glm::vec3 ray = rayEnd[corner] - rayStart[corner];
            const float facing = glm::dot(ray, normal);
            // Facing is negative when the ray runs against the normal and so meets the front. A
            // positive value means the culled back side, and 0 a ray along the plane, which would
            // also divide by zero below.
            if (facing >= 0.0f) {
                covers = false;
                break;
            }
            // t is 0 at the near plane and 1 at the far one. A hit outside that range would be
            // clipped and leave the corner bare.
            const float t = glm::dot(origin - rayStart[corner], normal) / facing;
            const glm::vec3 offset = rayStart[corner] + t * ray - origin;
            // The projection gives the hit in the unit plane's own coordinates, which end at 0.5.
            // On a plane 80 wide, a hit 30 units out is 30 × 80 / 6400 = 0.375 and inside, while
            // 45 units gives 0.5625 and misses. This takes the plane's two axes to be at right
            // angles, and the IsFlat test above keeps their lengths from being zero.
            covers = t >= 0.0f && t <= 1.0f && std::abs(glm::dot(offset, across) / glm::dot(across, across)) <= 0.5f &&
                     std::abs(glm::dot(offset, along) / glm::dot(along, along)) <= 0.5f;
        }
        if (covers) {
            return true;
        }
    }
    return false;
}

void Renderer::DrawSky(const RenderCamera& camera) {
    // The view's half extents at distance 1: the camera's own for a perspective one, a
    // 60-degree view's for an orthographic one.
    const float aspect = camera.projection[1][1] / camera.projection[0][0];
    // The rays of an orthographic view are parallel and would give the sky a single colour, so it
    // borrows a spread: tan(30°) is about 0.58.
    const float halfHeight = camera.IsOrthographic() ? std::tan(glm::radians(30.0f)) : 1.0f / camera.projection[1][1];
    // The first two rows of the view matrix are the camera's right and up axes in world space.
    const glm::vec3 right = glm::vec3(camera.view[0][0], camera.view[1][0], camera.view[2][0]) * halfHeight * aspect;
    const glm::vec3 up = glm::vec3(camera.view[0][1], camera.view[1][1], camera.view[2][1]) * halfHeight;
    const glm::vec3 forward = -glm::vec3(camera.view[0][2], camera.view[1][2], camera.view[2][2]);

    // Behind everything: only where the depth is still the cleared far value.
    glEnable(GL_DEPTH_TEST);
    // The sky lies at depth 1, the same as the cleared value, so GL_LESS would reject it
    // everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    skyProgram.Use();
    glUniform3fv(skyHorizon, 1, glm::value_ptr(SrgbToLinear(camera.skyHorizon)));
    glUniform3fv(skyZenith, 1, glm::value_ptr(SrgbToLinear(camera.skyZenith)));
    glUniform3fv(skyBasisRight, 1, glm::value_ptr(right));
    glUniform3fv(skyBasisUp, 1, glm::value_ptr(up));
    glUniform3fv(skyBasisForward, 1, glm::value_ptr(forward));
    glBindVertexArray(skyVertexArray);
    // 6 × 24 cells of 6 vertices are 864, made in the shader with no buffer behind them.
    glDrawArrays(GL_TRIANGLES, 0, kSkyColumns * kSkyRows * 6);
    glBindVertexArray(0);
    // Put back for the drawing that follows; with the mask left off, even a depth clear would do
    // nothing.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    ++drawCalls;
}

// Builds the same 31 instances at each call: one water plane, nine slabs with two pillars apiece,
// and three boxes. The materials come back in the scene and have to reach SetMaterial before Draw,
// or the water draws with the default one.
RenderTestScene MakeRenderTestScene(float aspect) {
    constexpr int kWaterMaterial = 1;
    RenderTestScene scene;

    // Looking along the deck (-z), down at 40 degrees.
    const glm::vec3 target(0.0f, 0.0f, 0.0f);
    const float pitch = glm::radians(40.0f);
    // 30 units from the target at 40 degrees puts the eye at about (0, 19.3, 23.0).
    const glm::vec3 eye = target + 30.0f * glm::vec3(0.0f, std::sin(pitch), std::cos(pitch));
    scene.camera = RenderCamera::Orthographic(7.0f, aspect, 0.1f, 100.0f, eye, target);
    scene.camera.clearColor = ColorFromRgb(0xBFE3F5);

    scene.light.direction = glm::vec3(0.5f, -1.0f, -0.35f);
    scene.light.color = glm::vec3(1.0f, 0.97f, 0.9f);
    scene.light.intensity = 0.85f;
    scene.light.ambient = glm::vec3(0.32f, 0.35f, 0.4f);
    scene.materials[kWaterMaterial] = RenderMaterial{0.45f, 48.0f, 1.0f};

    auto place = [&](MeshKind mesh, int material, glm::vec3 position, glm::vec3 size, uint32_t rgb,
                     float yawDegrees = 0.0f) {
        // Each glm call multiplies on the right, so a vertex is scaled first, then turned, then
        // moved. Another order would shear the turned boxes or swing them around the origin.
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
        // z runs from 12 down to -12 in steps of 3, and slabs 2.8 long leave gaps of 0.2. A pillar
        // 2 high centred at -1.2 reaches from -2.2 up to -0.2, the underside of the slab.
        float z = 12.0f - 3.0f * static_cast<float>(i);
        place(MeshKind::Box, 0, {0, 0, z}, {5.0f, 0.4f, 2.8f}, 0xC8C8C4);
        place(MeshKind::Cylinder, 0, {-1.8f, -1.2f, z}, {0.6f, 2.0f, 0.6f}, 0xA9A9A4);
        place(MeshKind::Cylinder, 0, {1.8f, -1.2f, z}, {0.6f, 2.0f, 0.6f}, 0xA9A9A4);
    }

    // A row of team-coloured boxes standing on the middle slab, turned to show two sides.
    const uint32_t teams[] = {0xE5483C, 0x3B7DDD, 0xF2C230};
    for (int i = 0; i < 3; ++i) {
        // x takes -1.6, 0 and 1.6. Boxes 0.8 high centred at 0.6 have their base at 0.2, the top
        // of the slab.
        float x = -1.6f + 1.6f * static_cast<float>(i);
        place(MeshKind::Box, 0, {x, 0.6f, 0}, {0.9f, 0.8f, 0.9f}, teams[i], 30.0f);
    }
    return scene;
}

}  // namespace bw
