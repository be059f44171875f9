#pragma once
// UiButton: a control that is clicked — pointer (or finger) down and up over the same button.
// A drag that passes the event system's threshold inside a scroll list cancels the click and
// scrolls instead. While pressed the button draws slightly smaller (pressedScale) and its
// target graphic takes the pressed tint; while it refuses presses (interactable false, or an
// opacity group above it that is not interactable) it takes the disabled tint and clicks do
// nothing. Tints multiply the graphic's own colour when drawn; its colour field is unchanged.
//
// Click handlers: code adds them with AddClickHandler; scene data binds named operations
// (engine/ui_actions.h):
//
//   { "type": "UiButton",
//     "onClick": [ { "call": "BridgeCanvasMain.TurnCoorespondingTab", "target": "Canvas", "argument": 2 },
//                  { "call": "GameObject.SetActive", "target": "Canvas/Panel", "argument": false } ] }
//
// "target" is a path like any reference (absent: the button's own object; "." and "./X" inside
// a template); in a copy of a template it points into the copy. Bindings run in their order,
// before the code handlers.

#include <functional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/ui/ui_actions.h"
#include "engine/ui/ui_rect.h"

namespace bw {

class Scene;
class UiImage;

// One scene-data binding of a click.
struct UiClickBinding {
    std::string call;              // a UiActions name
    UiArgument argument;
    std::string targetPath;        // as written in the scene ("" = the button's own object)
    GameObject* target = nullptr;  // resolved (null = the button's own object)
};

class UiButton : public UiPart {
public:
    // ---- set by the scene ----
    bool interactable = true;                 // accepts presses
    UiImage* targetGraphic = nullptr;         // tinted; null: the image on the same object
    glm::vec4 normalColor{1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledColor{0.8f, 0.8f, 0.8f, 1.0f};
    float pressedScale = 0.95f;
    std::vector<UiClickBinding> onClick;

    // ---- operations ----
    // Adds a handler run on every click; returns an id for RemoveClickHandler.
    int AddClickHandler(std::function<void()> handler);
    void RemoveClickHandler(int id);
    // Adds a binding from code (what an "onClick" entry does).
    void AddBinding(std::string call, GameObject* target, UiArgument argument = {});
    void SetInteractable(bool value) { interactable = value; }
    // Interactable and not under a canvas group that refuses interaction.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed; }
    // Runs the bindings and handlers, as a click does (whether or not it is interactable).
    void Click();
    // True when a click does something: a binding from the scene or a handler from code.
    bool HasClickAction() const { return !onClick.empty() || !handlers.empty(); }
    // The graphic tinted by the button (targetGraphic, or the image on its object).
    UiImage* Graphic() const;
    // The tint the graphic takes now (normal, pressed or disabled).
    glm::vec4 CurrentTint() const;

    // Resolves the "onClick" target paths of every button in a loaded scene and its templates;
    // throws SceneError for a path that names nothing (a SceneLoader validator).
    static void ResolveSceneBindings(const Scene& scene);

    // ---- lifecycle ----
    const char* TypeName() const override { return "UiButton"; }
    void Reflect(FieldVisitor& visitor) override;
    void OnDisable() override;

private:
    friend class UiEventSystem;

    void SetPressed(bool value);

    std::vector<std::pair<int, std::function<void()>>> handlers;
    int nextHandlerId = 1;
    bool pressed = false;
};

}  // namespace bw
