#include "ui/click_feedback.h"

#include "engine/game_object.h"
#include "engine/time.h"

namespace bw {

float ClickFeedback::Progress() const {
    return (Time::time - startTime) * 0.9f;
}

void ClickFeedback::OnEnable() {
    startTime = Time::time;
}

void ClickFeedback::Update() {
    if (Progress() > 1.0f) {
        GameObject* marker = gameObject()->Parent() ? gameObject()->Parent() : gameObject();
        Destroy(marker);
    }
}

}  // namespace bw
