#pragma once
// The components that put a scene on screen: a MeshRenderer draws a procedural mesh in a
// colour, a Camera says where the view is, a Light where the sun is. The render system
// gathers them each rendered frame into the renderer's plain data.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"

namespace bw {

// Draws one unit mesh scaled, turned and placed by its object's transform.
class MeshRenderer : public Component {
public:
    // Set by the scene.
    MeshKind mesh = MeshKind::Box;
    int material = 0;
    glm::vec4 color{1.0f};  // sRGB; scene files take "#RRGGBB", "#RRGGBBAA" or [r, g, b, a]
    // A procedural texture multiplied into the colour: "" none, "stripes", "lanes", "checker",
    // "planks", "grass" (see TextureKind in engine/renderer.h for their looks and how they lie
    // on a surface). textureOffset shifts it in tiles (1 = a whole tile; wraps; scrolling belts).
    std::string texture;
    glm::vec2 textureOffset{0.0f};

    // A renderer draws one mesh with one material: material index 0 is the only one.
    int MaterialCount() const { return 1; }
    // The main texture offset of material materialIndex; out-of-range indices do nothing.
    void SetTextureOffset(int materialIndex, const glm::vec2& offset);

    // The texture named by `texture` (None for an unknown name); cached while the name stays.
    TextureKind Texture() const;

    // Every enabled renderer on an active object, in no fixed order.
    static const std::vector<MeshRenderer*>& All();

    const char* TypeName() const override { return "MeshRenderer"; }
    void Reflect(FieldVisitor& visitor) override;
    bool CopyFieldsFrom(const Component& original) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int listSlot = -1;
    mutable std::string resolvedTextureName;
    mutable TextureKind resolvedTexture = TextureKind::None;
};

// A view of the scene along its object's forward (+Z) axis, up along the object's +Y.
class Camera : public Component {
public:
    // Set by the scene.
    bool orthographic = true;
    float orthographicSize = 10.0f;  // half the visible height, world units
    float fieldOfView = 60.0f;       // vertical, degrees (perspective)
    float nearClip = 0.1f;
    float farClip = 500.0f;
    glm::vec4 clearColor{0.53f, 0.78f, 0.93f, 1.0f};
    // Clear colour and depth before drawing ("clear"); false draws over what earlier cameras drew.
    bool clear = true;
    // Which layers it draws (bit per layer, engine/layers.h); scene files give the layer names,
    // "cullingMask": ["Default"] ("Everything" for all).
    uint32_t cullingMask = kEverythingMask;
    // Cameras draw in increasing depth; equal depths in the order they were enabled.
    float depth = 0.0f;
    // A screen camera that clears draws a sky behind everything: "sky", "skyHorizonColor",
    // "skyZenithColor" (sRGB). Cameras drawing into a texture show only their clear colour.
    bool sky = true;
    glm::vec4 skyHorizonColor{0.80f, 0.91f, 0.96f, 1.0f};
    glm::vec4 skyZenithColor{0.42f, 0.68f, 0.90f, 1.0f};
    // Distance fog toward the horizon colour, in world units along the view axis from the
    // camera: "fogStart", "fogEnd" (fogEnd <= fogStart: none), "fogAmount" (0..1, at fogEnd).
    float fogStart = 60.0f;
    float fogEnd = 240.0f;
    float fogAmount = 0.6f;
    // Set by code: draw into this texture instead of the screen (the texture keeps the camera's
    // image for the interface to show).
    std::shared_ptr<RenderTexture> targetTexture;

    // The first enabled camera on an active object that draws to the screen, or null.
    static Camera* Main();
    // Every enabled camera in drawing order: increasing depth, equal depths as enabled.
    static void AllInDrawOrder(std::vector<Camera*>& cameras);

    RenderCamera ToRenderCamera(float aspect) const;
    // A point in window pixels (origin bottom-left) at the given depth from the camera,
    // as a world point; and a world point as window pixels (z = depth).
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen, glm::ivec2 screenSize) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world, glm::ivec2 screenSize) const;

    const char* TypeName() const override { return "Camera"; }
    void Reflect(FieldVisitor& visitor) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // The view and projection of the last call, kept while the camera's place and lens stay
    // the same to the bit: the interface places every world-anchored label through them.
    struct LensKey {
        float values[15];
    };
    mutable bool lensCached = false;
    mutable LensKey cachedLens{};
    mutable RenderCamera cachedMatrices;
    // Brings cachedMatrices up to date for the aspect; the eye and the forward axis it read.
    const RenderCamera& Matrices(float aspect, glm::vec3* eyeOut, glm::vec3* forwardOut) const;
};

// The sun: shines along its object's forward axis.
class Light : public Component {
public:
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    glm::vec3 ambient{0.35f};

    static Light* Main();
    DirectionalLight ToDirectionalLight() const;

    const char* TypeName() const override { return "Light"; }
    void Reflect(FieldVisitor& visitor) override;
    void OnEnable() override;
    void OnDisable() override;
};

// Colours in scene files: "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] in 0..1.
void ColorField(FieldVisitor& visitor, const char* name, glm::vec4& color);

// Fills instances from every MeshRenderer (reusing the vector's storage), with their layers.
void GatherRenderInstances(std::vector<RenderInstance>& instances);

// Registers MeshRenderer, Camera and Light with the component registry.
void RegisterRenderComponents();

}  // namespace bw
