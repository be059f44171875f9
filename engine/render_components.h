#pragma once
// The components that put a scene on screen: a MeshRenderer draws a procedural mesh in a
// colour, a Camera says where the view is, a Light where the sun is. The render system
// gathers them each rendered frame into the renderer's plain data.

#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/component.h"
#include "engine/mesh.h"
#include "engine/renderer.h"

namespace bw {

// Draws one unit mesh scaled, turned and placed by its object's transform.
class MeshRenderer : public Component {
public:
    // Set by the scene.
    MeshKind mesh = MeshKind::Box;
    int material = 0;
    glm::vec4 color{1.0f};  // sRGB; scene files take "#RRGGBB", "#RRGGBBAA" or [r, g, b, a]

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

    // The first enabled camera on an active object, or null.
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

// Fills instances from every MeshRenderer (reusing the vector's storage).
void GatherRenderInstances(std::vector<RenderInstance>& instances);

// Registers MeshRenderer, Camera and Light with the component registry.
void RegisterRenderComponents();

}  // namespace bw
