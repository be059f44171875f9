#pragma once
// UiScrollList: a viewport (its own rect) that shows a part of a larger content rect (a
// child) and moves it when dragged with the pointer or a finger, or with the mouse wheel.
// Children are clipped to the viewport. After a drag the content keeps moving (inertia) and
// slows down; "Elastic" lets it go past the ends while dragged and springs back, "Clamped"
// stops at the ends. A typical list: the content anchored at the top of the viewport
// (anchorMin [0, 1], anchorMax [1, 1], pivot [0.5, 1]) with a vertical UiLayoutGroup whose
// fitContent sets its height.

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/ui/ui_rect.h"

namespace bw {

class UiRect;

enum class UiScrollMovement { Elastic, Clamped, Unrestricted };

class UiScrollList : public UiPart {
public:
    // ---- set by the scene ----
    UiRect* content = nullptr;
    bool horizontal = false;
    bool vertical = true;
    UiScrollMovement movementType = UiScrollMovement::Elastic;  // "Elastic" | "Clamped" | "Unrestricted"
    float elasticity = 0.1f;           // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;   // velocity kept after one second
    float scrollSensitivity = 60.0f;   // canvas units per wheel step
    bool clip = true;                  // clip the children to the viewport

    // ---- operations ----
    // 0..1 per axis: (0, 0) shows the content's lower-left end, (0, 1) the top of a vertical list.
    glm::vec2 NormalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 position);
    glm::vec2 Velocity() const { return velocity; }
    void StopMovement() { velocity = glm::vec2(0.0f); }
    bool IsDragging() const { return dragging; }

    // Called by the event system (canvas units).
    void BeginDrag();
    void Drag(glm::vec2 canvasDelta);
    void EndDrag();
    void Scroll(float wheelSteps);

    // ---- lifecycle ----
    const char* TypeName() const override { return "UiScrollList"; }
    void Reflect(FieldVisitor& visitor) override;
    void Update() override;
    void OnDisable() override;

private:
    // How far the content is past the allowed range (canvas units, per axis; 0 inside it).
    glm::vec2 Overshoot(glm::vec2 position) const;
    void MoveContentTo(glm::vec2 position);

    glm::vec2 velocity{0.0f};
    glm::vec2 lastDragDelta{0.0f};
    bool dragging = false;
};

}  // namespace bw
