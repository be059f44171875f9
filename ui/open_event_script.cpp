/*
 * Reports one event from the first enabled instance, which then persists across scenes while later
 * ones destroy themselves.
 */
#include "ui/open_event_script.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "services/adapters/attribution.h"

namespace bw {

void OpenEventScript::Reflect(FieldVisitor& visitor) { visitor.Field("eventName", eventName); }

void OpenEventScript::OnEnable() {
    if (reported) {
        return;
    }
    if (instance && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    reported = true;
    DontDestroyOnLoad(gameObject()->Root());
    Attribution::Current().TrackEvent(eventName);
}

void OpenEventScript::OnDestroy() {
    // A destroyed duplicate must not clear the pointer, or the next copy would report again.
    if (instance == this) {
        instance = nullptr;
    }
}

}  // namespace bw
