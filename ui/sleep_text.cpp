/*
 * Moves one floating label through its short life: the first OnEnable offsets worldPosition, which
 * must be set by then, and picks a drift, after which Update moves, fades and places the label
 * until its time is up.
 */
#include "ui/sleep_text.h"

#include <algorithm>

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "ui/canvas_widgets.h"

namespace bw {

void SleepText::Reflect(FieldVisitor& visitor) { visitor.Field("worldPosition", worldPosition); }

// 0.15 s left gives 0.15 / 0.3 = 0.5; the clamp also turns the slightly negative life of the last
// frame into 0.
float SleepText::OpacityAt(float lifeLeft) { return std::clamp(lifeLeft / kFadeSeconds, 0.0f, 1.0f); }

void SleepText::OnEnable() {
    // A later enable keeps the position, drift and remaining life.
    if (started) {
        return;
    }
    started = true;
    const Random::EffectDraws effectDraws;  // only the picture: the game's draws stay the same
    worldPosition += Random::InsideUnitSphere() * 0.5f;
    const float r1 = Random::Range(-1.0f, 1.0f);
    const float r2 = Random::Range(-1.0f, 1.0f);
    movement = glm::vec3(r1 * 0.3f, 1.0f, r2 * 0.3f);
    life = kLifeSeconds;
    CanvasWidgets::PlaceAtWorldPoint(gameObject(), worldPosition);
}

void SleepText::Update() {
    worldPosition += movement * (2.0f * Time::deltaTime);
    life -= Time::deltaTime;
    CanvasWidgets::SetOpacity(gameObject(), OpacityAt(life));
    CanvasWidgets::PlaceAtWorldPoint(gameObject(), worldPosition);
    if (life < 0.0f) {
        Destroy(gameObject());
    }
}

}  // namespace bw
