/*
 * Runs a tap marker from enabling to removal: OnEnable records the start time that every later
 * Update measures age from, then age drives opacity, scale and the end.
 */
#include "ui/click_feedback.h"

#include <algorithm>

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "ui/canvas_widgets.h"

namespace bw {

void ClickFeedback::Reflect(FieldVisitor& visitor) {
    visitor.Field("spriteSwap", spriteSwap);
    visitor.Field("image", image);
}

float ClickFeedback::Progress() const {
    return (Time::time - startTime) * 0.9f;
}

float ClickFeedback::ScaleAt(float t) {
    // Halfway, t = 0.5 gives 0.9; the cap holds 1.5 on the last frame, when t has passed 1.
    return std::min(0.3f + (1.5f - 0.3f) * t, 1.5f);
}

void ClickFeedback::OnEnable() {
    startTime = Time::time;
    // The game manager makes the copy in the frame of the tap: it goes where the pointer is.
    if (GameObject* copy = gameObject()->Parent()) {
        CanvasWidgets::PlaceAtScreenPoint(copy, Input::PointerPosition());
    }
    Image()->SetLocalScale(glm::vec3(0.3f));
    CanvasWidgets::SetPicture(Image(), spriteSwap);
}

void ClickFeedback::Update() {
    const float t = Progress();
    GameObject* self = gameObject();
    self->SetLocalEulerAngles(self->localEulerAngles() + glm::vec3(0.0f, 0.0f, -180.0f * Time::deltaTime));
    CanvasWidgets::SetOpacity(Image(), OpacityAt(t));
    Image()->SetLocalScale(glm::vec3(ScaleAt(t)));
    if (t > 1.0f) {
        // Destroying the parent takes this image along; without a parent the object removes
        // itself.
        GameObject* marker = self->Parent() ? self->Parent() : self;
        Destroy(marker);
    }
}

}  // namespace bw
