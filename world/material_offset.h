#pragma once
// MaterialOffset: scrolls the texture of its object's renderer to animate moving surfaces
// (belts, flowing material). While animationActive, offset += speed x speedParam x frame time,
// each component wrapped into [0, 1).

#include <glm/vec2.hpp>

#include "engine/core/component.h"

namespace bw {

class MeshRenderer;

class MaterialOffset : public Component {
public:
    // ---- set by the scene ----
    glm::vec2 speed{1.0f, 0.0f};  // texture units per second
    float speedParam = 1.0f;
    bool animationActive = false;
    int matIndex = 0;  // which of the renderer's materials
    glm::vec2 offset{0.0f};

    // ---- kept ----
    MeshRenderer* myRenderer = nullptr;  // the renderer of the same object, taken at start

    // ---- lifecycle ----
    const char* TypeName() const override { return "MaterialOffset"; }
    void Reflect(FieldVisitor& visitor) override;
    void Start() override;
    void Update() override;
};

}  // namespace bw
