/*
 * Moves a content rect inside a viewport rect: at once for drags and wheel steps, then by
 * spring-back or inertia in Update. Measure brings the layout up to date and gives the content's
 * lower-left corner in the viewport's space; Overshoot turns that corner into a signed distance
 * past the allowed range, and both Drag and Update correct their step with it. The drag leaves a
 * smoothed speed in velocity, which Update uses up after EndDrag, so Update does nothing while
 * dragging is set.
 */
#include "engine/ui/ui_scroll_list.h"

#include <array>
#include <cmath>

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_rect.h"

namespace bw {

namespace {

// In the order of UiScrollMovement's enumerators, so that a name's index is the enum's value; a
// new mode needs its name at the same place.
constexpr std::array<const char*, 3> kMovementNames{"Elastic", "Clamped", "Unrestricted"};

// Content speeds below this (canvas units per second) count as stopped.
constexpr float kStopSpeed = 1.0f;

}  // namespace

void UiScrollList::Reflect(FieldVisitor& visitor) {
    visitor.Field("content", content);
    visitor.Field("horizontal", horizontal);
    visitor.Field("vertical", vertical);
    visitor.FieldEnum("movementType", movementType, kMovementNames);
    visitor.Field("elasticity", elasticity);
    visitor.Field("inertia", inertia);
    visitor.Field("decelerationRate", decelerationRate);
    visitor.Field("scrollSensitivity", scrollSensitivity);
    visitor.Field("clip", clip);
}

namespace {

struct Extent {
    glm::vec2 viewport{0.0f};
    glm::vec2 contentSize{0.0f};
    glm::vec2 contentMin{0.0f};  // content's lower-left in the viewport's space (origin its lower-left)
};

Extent Measure(UiRect& viewport, UiRect& content) {
    if (UiCanvas* canvas = viewport.Canvas()) {
        canvas->EnsureLayout();
    }
    Extent extent;
    extent.viewport = viewport.ComputedSize();
    extent.contentSize = content.ComputedSize();
    const glm::mat3 toViewport = glm::inverse(viewport.LocalToCanvas()) * content.LocalToCanvas();
    const glm::vec3 lowerLeft = toViewport * glm::vec3(content.LocalBounds().min, 1.0f);
    // The pivot offset turns pivot-relative coordinates into ones measured from the viewport's
    // lower-left corner: (-100, -150) in a 200 × 300 viewport with pivot (0.5, 0.5) becomes (0,
    // 0).
    extent.contentMin = glm::vec2(lowerLeft) + viewport.pivot * extent.viewport;
    return extent;
}

}  // namespace

// Reads the computed sizes as they stand, so callers run Measure first. Content 500 high in a 300
// high view may have its lower edge from -200 (top shown) to 0 (bottom shown); at -230 the result
// is -30. Content 100 high gets 200 for both limits, which holds it at the top.
glm::vec2 UiScrollList::Overshoot(glm::vec2 contentMin) const {
    const UiRect* viewport = GetComponent<UiRect>();
    if (!viewport || !content) {
        return glm::vec2(0.0f);
    }
    const glm::vec2 view = viewport->ComputedSize();
    const glm::vec2 size = content->ComputedSize();
    glm::vec2 overshoot(0.0f);
    // Horizontal: the left end rests at the viewport's left edge. Vertical: the top at its top.
    const float lowestX = std::min(view.x - size.x, 0.0f);
    const float highestX = 0.0f;
    const float lowestY = view.y - size.y;
    const float highestY = std::max(view.y - size.y, 0.0f);
    if (horizontal) {
        if (contentMin.x < lowestX) overshoot.x = contentMin.x - lowestX;
        if (contentMin.x > highestX) overshoot.x = contentMin.x - highestX;
    }
    if (vertical) {
        if (contentMin.y < lowestY) overshoot.y = contentMin.y - lowestY;
        if (contentMin.y > highestY) overshoot.y = contentMin.y - highestY;
    }
    return overshoot;
}

void UiScrollList::MoveContentTo(glm::vec2 position) {
    if (content && content->anchoredPosition != position) {
        content->SetAnchoredPosition(position);
    }
}

glm::vec2 UiScrollList::NormalizedPosition() const {
    UiRect* viewport = GetComponent<UiRect>();
    if (!viewport || !content) {
        return glm::vec2(0.0f);
    }
    const Extent extent = Measure(*viewport, *content);
    const glm::vec2 room = extent.contentSize - extent.viewport;
    glm::vec2 position(0.0f);
    position.x = room.x > 0.0f ? -extent.contentMin.x / room.x : 0.0f;
    // With 500 high content in a 300 high view, room is 200: a lower edge at -200 gives 1, one at
    // 0 gives 0. Content without room reports the top.
    position.y = room.y > 0.0f ? -extent.contentMin.y / room.y : 1.0f;
    return position;
}

void UiScrollList::SetNormalizedPosition(glm::vec2 position) {
    UiRect* viewport = GetComponent<UiRect>();
    if (!viewport || !content) {
        return;
    }
    const Extent extent = Measure(*viewport, *content);
    const glm::vec2 room = glm::max(extent.contentSize - extent.viewport, glm::vec2(0.0f));
    const glm::vec2 wantedMin = -position * room;
    glm::vec2 move = wantedMin - extent.contentMin;
    if (!horizontal) move.x = 0.0f;
    if (!vertical) move.y = 0.0f;
    MoveContentTo(content->anchoredPosition + move);
    velocity = glm::vec2(0.0f);
}

void UiScrollList::BeginDrag() {
    dragging = true;
    velocity = glm::vec2(0.0f);
}

void UiScrollList::Drag(glm::vec2 canvasDelta) {
    UiRect* viewport = GetComponent<UiRect>();
    if (!viewport || !content) {
        return;
    }
    glm::vec2 delta(horizontal ? canvasDelta.x : 0.0f, vertical ? canvasDelta.y : 0.0f);
    const Extent extent = Measure(*viewport, *content);
    // Measured where the step would end, so Clamped can take off just the excess: a step of 30
    // that ends 10 past the limit becomes 20.
    const glm::vec2 overshoot = Overshoot(extent.contentMin + delta);
    if (movementType == UiScrollMovement::Clamped) {
        delta -= overshoot;
    } else if (movementType == UiScrollMovement::Elastic) {
        // Past an end the content follows the finger at half speed.
        for (int axis = 0; axis < 2; ++axis) {
            // Equal signs mean the step leads farther out; a drag back towards the range keeps its
            // full speed.
            if (overshoot[axis] != 0.0f && delta[axis] * overshoot[axis] > 0.0f) delta[axis] *= 0.5f;
        }
    }
    MoveContentTo(content->anchoredPosition + delta);
    const float dt = std::max(Time::unscaledDeltaTime, 1e-3f);
    // Averaging with the previous value evens out jerky events: 8 units in 0.016 seconds are 500 a
    // second, so from rest velocity becomes 250.
    velocity = glm::mix(velocity, delta / dt, 0.5f);
}

void UiScrollList::EndDrag() {
    dragging = false;
    if (!inertia) {
        velocity = glm::vec2(0.0f);
    }
}

void UiScrollList::Scroll(float wheelSteps) {
    // The wheel turned away from the user shows what is above (moves the content down) and
    // what is to the left in a horizontal list.
    glm::vec2 delta(0.0f);
    if (vertical) {
        delta.y = -wheelSteps * scrollSensitivity;
    } else if (horizontal) {
        delta.x = wheelSteps * scrollSensitivity;
    }
    velocity = glm::vec2(0.0f);
    Drag(delta);
    // Drag has just derived a velocity from the step; without this reset the wheel would start
    // inertia.
    velocity = glm::vec2(0.0f);
}

void UiScrollList::Update() {
    UiRect* viewport = GetComponent<UiRect>();
    if (!viewport || !content || dragging) {
        return;
    }
    const float dt = Time::unscaledDeltaTime;
    if (dt <= 0.0f) {
        return;
    }
    const Extent extent = Measure(*viewport, *content);
    const glm::vec2 overshoot = Overshoot(extent.contentMin);
    glm::vec2 move(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        if (overshoot[axis] != 0.0f && movementType != UiScrollMovement::Unrestricted) {
            // Spring back to the end, within about `elasticity` seconds.
            const float keep = movementType == UiScrollMovement::Clamped
                                   ? 0.0f
                                   : std::exp(-dt * 3.0f / std::max(elasticity, 1e-3f));
            // With elasticity 0.1 and dt 0.02, keep is about 0.55, so 40 units of overshoot become
            // 22. Below half a unit the rest is dropped, since the decay alone only approaches the
            // end.
            const float remaining = std::abs(overshoot[axis] * keep) < 0.5f ? 0.0f : overshoot[axis] * keep;
            move[axis] = remaining - overshoot[axis];
            velocity[axis] = 0.0f;
        } else if (inertia && velocity[axis] != 0.0f) {
            velocity[axis] *= std::pow(decelerationRate, dt);
            if (std::abs(velocity[axis]) < kStopSpeed) velocity[axis] = 0.0f;
            move[axis] = velocity[axis] * dt;
        } else {
            velocity[axis] = 0.0f;
        }
    }
    if (move != glm::vec2(0.0f)) {
        MoveContentTo(content->anchoredPosition + move);
    }
}

void UiScrollList::OnDisable() {
    if (UiEventSystem* events = UiEventSystem::Current()) {
        events->Forget(*this);
    }
    dragging = false;
    velocity = glm::vec2(0.0f);
    UiPart::OnDisable();
}

}  // namespace bw
