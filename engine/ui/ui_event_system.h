#pragma once
// UiEventSystem: turns the pointer (mouse or first finger) into interface events. Put one in
// each scene (the canvas's object is a good place). Every frame it reads bw::Input and
//   - on pointer down: presses the button under the pointer (when it accepts presses) and
//     remembers the scroll list under it;
//   - while held: a movement beyond dragThreshold inside a scroll list cancels the press and
//     drags the list; elsewhere the button shows pressed only while the pointer is over it;
//   - on pointer up over the same button: a click;
//   - the mouse wheel scrolls the list under the pointer.
//
// What is under the pointer: the topmost element that catches the pointer (an image, or a
// label / raw image with raycastTarget) — canvases by sortingOrder, within one the later in
// drawing order (children over parents, later siblings over earlier). Inactive objects,
// elements under a canvas group with blocksRaycasts false, and parts of a scroll list's
// content outside its viewport are never hit. The click goes to the nearest button on the
// hit element or above it.
//
// It answers Input::IsPointerOverInterface (installed while it is enabled), computed on
// demand from the current layout, so every component gets the right answer in the frame of
// the tap whatever the update order. For the pointer it is also true while a press that began
// on the interface is held.

#include <cstdint>
#include <optional>

#include <glm/vec2.hpp>

#include "engine/core/component.h"

namespace bw {

class UiButton;
class UiRect;
class UiScrollList;

class UiEventSystem : public Component {
public:
    // ---- set by the scene ----
    float dragThreshold = 24.0f;  // canvas units the pointer must move before a press becomes a drag

    // ---- operations ----
    // The enabled event system, or null.
    static UiEventSystem* Current();

    // The topmost element catching the pointer at a screen point (drawable pixels, origin
    // bottom-left), or null.
    static UiRect* RaycastTopmost(glm::vec2 screenPoint);
    // The button that would get a click at the screen point (whether or not it accepts
    // presses), or null.
    static UiButton* ButtonAt(glm::vec2 screenPoint);
    // Whether the pointer (-1) or a touch is over the interface (see above).
    bool IsPointerOverInterface(int pointerId) const;

    UiButton* PressedButton() const { return pressedButton; }
    UiScrollList* DraggedList() const { return dragging ? pressedList : nullptr; }

    // Handles this frame's input, once a frame (Update calls it; so does the first
    // IsPointerOverInterface of a frame, so the answer never depends on the update order).
    void ProcessInput();
    // Drops a button or scroll list that is going away.
    void Forget(const Component& component);

    // ---- lifecycle ----
    const char* TypeName() const override { return "UiEventSystem"; }
    void Reflect(FieldVisitor& visitor) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void PointerDown(glm::vec2 position);
    void PointerMoved(glm::vec2 position);
    void PointerUp(glm::vec2 position);
    void Release();

    UiButton* pressedButton = nullptr;
    UiScrollList* pressedList = nullptr;
    bool pressActive = false;       // the pointer went down on the interface and is held
    int64_t pressEndedFrame = -1;   // the frame in which such a press ended
    bool dragging = false;
    float pressScale = 1.0f;        // pixels per canvas unit of the canvas pressed on
    glm::vec2 pressPosition{0.0f};
    glm::vec2 lastPosition{0.0f};
    int64_t processedFrame = -1;
};

}  // namespace bw
