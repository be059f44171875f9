/*
 * Turns the pointer's state into button clicks, list drags and wheel scrolling. ProcessInput does
 * the work once a frame, started by Update or earlier by a pointer-over-interface query. It finds
 * the topmost element through the node lists of the canvases and remembers the pressed button and
 * list until the pointer goes up. A press becomes either a drag or a click: starting a drag gives
 * up the button.
 */
#include "engine/ui/ui_event_system.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "engine/core/field_visitor.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_raw_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_scroll_list.h"
#include "engine/ui/ui_text.h"

namespace bw {

namespace {

UiEventSystem* current = nullptr;

bool CatchesPointer(const UiNode& node) {
    if (!node.blocksRaycasts) {
        return false;
    }
    return (node.image && node.image->raycastTarget) || (node.text && node.text->raycastTarget) ||
           (node.rawImage && node.rawImage->raycastTarget);
}

bool Hits(const UiCanvas& canvas, const UiNode& node, glm::vec2 screenPoint, float scale) {
    if (node.clip >= 0 && !canvas.Clips()[static_cast<size_t>(node.clip)].Contains(screenPoint)) {
        return false;
    }
    // Clips are in screen pixels but rects in canvas units, so the point is divided by the scale
    // first: (270, 480) at 0.5 becomes (540, 960).
    const glm::vec3 local = glm::inverse(node.rect->LocalToCanvas()) * glm::vec3(screenPoint / scale, 1.0f);
    return node.rect->LocalBounds().Contains(glm::vec2(local));
}

// node points into the canvas's own list, so it is good only until that canvas is laid out again.
struct Hit {
    const UiNode* node = nullptr;
    float scale = 1.0f;
};

Hit HitAt(glm::vec2 screenPoint) {
    const std::vector<UiCanvas*>& canvases = UiCanvas::All();
    for (auto canvas = canvases.rbegin(); canvas != canvases.rend(); ++canvas) {
        (*canvas)->EnsureLayout();
        const float scale = (*canvas)->ScaleFactor();
        const std::vector<UiNode>& nodes = (*canvas)->Nodes();
        for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
            if (CatchesPointer(*node) && Hits(**canvas, *node, screenPoint, scale)) {
                return Hit{&*node, scale};
            }
        }
    }
    return Hit{};
}

}  // namespace

void UiEventSystem::Reflect(FieldVisitor& visitor) { visitor.Field("dragThreshold", dragThreshold); }

UiEventSystem* UiEventSystem::Current() { return current; }

UiRect* UiEventSystem::RaycastTopmost(glm::vec2 screenPoint) {
    const Hit hit = HitAt(screenPoint);
    return hit.node ? hit.node->rect : nullptr;
}

UiButton* UiEventSystem::ButtonAt(glm::vec2 screenPoint) {
    const Hit hit = HitAt(screenPoint);
    return hit.node ? hit.node->button : nullptr;
}

bool UiEventSystem::IsPointerOverInterface(int pointerId) const {
    // Another component may ask before this one's Update has run; handling the input now lets a
    // press from this frame count in the answer.
    const_cast<UiEventSystem*>(this)->ProcessInput();
    if (pointerId < 0) {
        // On the frame of release pressActive is already false, yet the pointer still belongs to
        // the interface, even if the click removed what was under it.
        if (pressActive || pressEndedFrame == Time::frameCount) {
            return true;
        }
        return HitAt(Input::PointerPosition()).node != nullptr;
    }
    for (int i = 0; i < Input::TouchCount(); ++i) {
        const Touch touch = Input::GetTouch(i);
        if (touch.id == pointerId) {
            return HitAt(touch.position).node != nullptr;
        }
    }
    return false;
}

void UiEventSystem::OnEnable() {
    current = this;
    Input::SetPointerOverInterfaceTest([](int pointerId) {
        return current != nullptr && current->IsPointerOverInterface(pointerId);
    });
}

void UiEventSystem::OnDisable() {
    Release();
    // Another system enabled later may have taken over, and its registration must stay.
    if (current == this) {
        current = nullptr;
        Input::SetPointerOverInterfaceTest(nullptr);
    }
}

void UiEventSystem::Update() { ProcessInput(); }

void UiEventSystem::ProcessInput() {
    if (processedFrame == Time::frameCount) {
        return;
    }
    // Set before any handling, so a click handler that asks whether the pointer is over the
    // interface does not start the processing again.
    processedFrame = Time::frameCount;

    const glm::vec2 position = Input::PointerPosition();
    if (Input::GetPointerDown()) {
        PointerDown(position);
    }
    // Also runs on the frame of release, so the last movement reaches the list before the drag
    // ends.
    if (pressActive && (Input::GetPointer() || Input::GetPointerUp())) {
        PointerMoved(position);
    }
    if (Input::GetPointerUp() && pressActive) {
        PointerUp(position);
    }

    const float wheel = Input::MouseScrollDelta();
    if (wheel != 0.0f) {
        const Hit hit = HitAt(position);
        if (hit.node && hit.node->scrollList) {
            hit.node->scrollList->Scroll(wheel);
        }
    }
}

void UiEventSystem::PointerDown(glm::vec2 position) {
    Release();
    const Hit hit = HitAt(position);
    if (!hit.node) {
        return;
    }
    pressActive = true;
    pressPosition = position;
    lastPosition = position;
    pressScale = hit.scale;
    dragging = false;
    UiButton* button = hit.node->button;
    if (button && hit.node->interactable && button->interactable) {
        pressedButton = button;
        pressedButton->SetPressed(true);
    }
    pressedList = hit.node->scrollList;
}

void UiEventSystem::PointerMoved(glm::vec2 position) {
    // The distance is compared in canvas units: 15 pixels at scale 0.5 count as 30. Without a
    // scroll list the press never turns into a drag.
    if (!dragging && pressedList && glm::distance(position, pressPosition) / pressScale > dragThreshold) {
        dragging = true;
        if (pressedButton) {
            pressedButton->SetPressed(false);
            pressedButton = nullptr;
        }
        pressedList->BeginDrag();
        // Makes the first Drag include the distance covered before the threshold was passed.
        lastPosition = pressPosition;
    }
    if (dragging) {
        if (position != lastPosition) {
            pressedList->Drag((position - lastPosition) / pressScale);
        }
    } else if (pressedButton) {
        // Sliding off the button lifts it, and sliding back presses it again.
        pressedButton->SetPressed(ButtonAt(position) == pressedButton);
    }
    lastPosition = position;
}

void UiEventSystem::PointerUp(glm::vec2 position) {
    UiButton* clicked = nullptr;
    if (dragging) {
        pressedList->EndDrag();
    } else if (pressedButton && ButtonAt(position) == pressedButton && pressedButton->IsInteractable()) {
        clicked = pressedButton;
    }
    // The press state is cleared before the handlers run, since a click may disable the button or
    // this system.
    Release();
    pressEndedFrame = Time::frameCount;
    if (clicked) {
        clicked->Click();
    }
}

void UiEventSystem::Release() {
    if (pressedButton) {
        pressedButton->SetPressed(false);
    }
    if (dragging && pressedList) {
        pressedList->EndDrag();
    }
    pressedButton = nullptr;
    pressedList = nullptr;
    pressActive = false;
    dragging = false;
}

void UiEventSystem::Forget(const Component& component) {
    if (pressedButton == &component) {
        pressedButton = nullptr;
    }
    // dragging must fall together with the list, because PointerMoved calls the list without a
    // null check while it is set. pressActive stays, so the interface keeps the pointer until
    // release.
    if (pressedList == &component) {
        pressedList = nullptr;
        dragging = false;
    }
}

}  // namespace bw
