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

#include "engine/component.h"
#include "engine/mesh.h"
#include "engine/layers.h"
#include "engine/render_texture.h"
#include "engine/renderer.h"

namespace bw {

// Draws one unit mesh scaled, turned and placed by its object's transform.
class MeshRenderer : public Component {
public:
    // Set by the scene.
    MeshKind mesh = MeshKind::Box;
    int material = 0;
    glm::vec4 color{1.0f};  // sRGB; scene files take "#RRGGBB", "#RRGGBBAA" or [r, g, b, a]
    // A procedural texture multiplied into the colour ("" none; "stripes", "checker", ...),
    // shifted by textureOffset in texture space (wraps; scrolling belts).
    std::string texture;
    glm::vec2 textureOffset{0.0f};

    // A renderer draws one mesh with one material: material index 0 is the only one.
    int MaterialCount() const { return 1; }
    // The main texture offset of material materialIndex; out-of-range indices do nothing.
    void SetTextureOffset(int materialIndex, const glm::vec2& offset);

    // Every enabled renderer on an active object, in no fixed order.
    static const std::vector<MeshRenderer*>& All();

    const char* TypeName() const override { return "MeshRenderer"; }
    void Reflect(FieldVisitor& visitor) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int listSlot = -1;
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
    // Which layers it draws (bit per layer, engine/layers.h).
    uint32_t cullingMask = kEverythingMask;
    // Cameras draw in increasing depth; equal depths in the order they were enabled.
    float depth = 0.0f;
    // Set by code: draw into this texture instead of the screen (the texture keeps the camera's
    // image for the interface to show).
    std::shared_ptr<RenderTexture> targetTexture;

    // The first enabled camera on an active object that draws to the screen, or null.
    static Camera* Main();

    RenderCamera ToRenderCamera(float aspect) const;
    // A point in window pixels (origin bottom-left) at the given depth from the camera,
    // as a world point; and a world point as window pixels (z = depth).
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen, glm::ivec2 screenSize) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world, glm::ivec2 screenSize) const;

    const char* TypeName() const override { return "Camera"; }
    void Reflect(FieldVisitor& visitor) override;
    void OnEnable() override;
    void OnDisable() override;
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

// Fills instances from every MeshRenderer (reusing the vector's storage).
void GatherRenderInstances(std::vector<RenderInstance>& instances);

// Registers MeshRenderer, Camera and Light with the component registry.
void RegisterRenderComponents();

}  // namespace bw
