#pragma once
// Playing a running engine by pointer events alone, frame by frame: the end-to-end tests that
// click through the game as a player would.

#include <functional>

#include <glm/vec2.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/platform/preference_store.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_rect.h"

namespace bw::testing {

// One frame of the engine's loop, with this frame's pointer events fed after the input of the
// last frame was cleared (Engine::Frame clears it first thing, so events fed before it would
// not be seen).
inline void StepFrame(Engine& engine, const std::function<void()>& feed = {}) {
    Input::BeginFrame();
    if (feed) feed();
    Time::Advance(engine.Options().fixedFrameSeconds);
    SceneManager::Update();
    engine.Routines().Tick();
    engine.Delayed().Tick();
    SceneManager::ProcessRemovals();
    SceneManager::ProcessPendingLoad();
    engine.Store().Tick(Time::unscaledDeltaTime);
}

// Presses and releases the pointer at a screen point (two frames).
inline void TapAt(Engine& engine, glm::vec2 point) {
    StepFrame(engine, [point] {
        Input::OnMouseMove(point);
        Input::OnMouseButton(true, point);
    });
    StepFrame(engine, [point] { Input::OnMouseButton(false, point); });
}

// Taps the centre of a button as the screen shows it; false (and no tap) when it is hidden,
// refuses presses or something else lies on top of it there.
inline bool ClickButton(Engine& engine, GameObject* object) {
    if (!object || !object->activeInHierarchy()) return false;
    UiButton* button = object->GetComponent<UiButton>();
    if (!button || !button->IsInteractable()) return false;
    const glm::vec2 centre = object->GetComponent<UiRect>()->ScreenRect().Center();
    if (UiEventSystem::ButtonAt(centre) != button) return false;
    TapAt(engine, centre);
    return true;
}

}  // namespace bw::testing
