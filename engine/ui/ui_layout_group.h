#pragma once
// UiLayoutGroup: places the active children of its object in a row ("Horizontal", left to
// right) or a column ("Vertical", top to bottom) by sibling order, with spacing between them
// and padding inside the rect; inactive children take no place. Moving a child to the first
// place (GameObject::SetSiblingIndex(0)) moves it to the start of the row.
//
// Children are sized by their sizeDelta (their anchors are ignored), unless the group
// controls that axis: controlChildWidth / controlChildHeight make them fill the inner size
// across the row, and share it equally along it. childAlignment places the whole row inside
// the rect ("UpperLeft" … "LowerRight"). fitContent sets the group's own size along its
// direction to what the children take (the content of a scroll list).

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_rect.h"

namespace bw {

enum class UiLayoutDirection { Horizontal, Vertical };

class UiLayoutGroup : public UiPart {
public:
    // ---- set by the scene ----
    UiLayoutDirection direction = UiLayoutDirection::Vertical;
    float spacing = 0.0f;
    glm::vec4 padding{0.0f};                         // left, right, top, bottom
    TextAlign childAlignment = TextAlign::UpperLeft;
    bool controlChildWidth = false;
    bool controlChildHeight = false;
    bool fitContent = false;

    // ---- operations ----
    // The size the children take along the direction, padding included (canvas units).
    float ContentLength() const;

    // ---- lifecycle ----
    const char* TypeName() const override { return "UiLayoutGroup"; }
    void Reflect(FieldVisitor& visitor) override;

private:
    friend class UiCanvas;
    // Gives every active child its rectangle; called by the canvas's layout pass before the
    // children are placed. ownSize is the group's rect size.
    void Arrange(glm::vec2 ownSize);
};

}  // namespace bw
