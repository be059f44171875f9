#pragma once
// CanvasWidgets: the few things the canvas does to its interface objects — show or hide one,
// set a label's text, a bar's value, a picture's sprite or colour, whether a button accepts
// presses. Each takes the wired object (null is ignored: the canvas's fields may be left
// unwired in small test scenes) and finds the toolkit component on it.

#include <functional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bw {

class GameObject;
class UiCanvas;
class UiRect;

class CanvasWidgets {
public:
    // Changes the active flag only when it differs (no needless enable / disable).
    static void SetShown(GameObject* object, bool shown);
    // Visible: active in the hierarchy.
    static bool IsShown(const GameObject* object);
    static void SetLabel(GameObject* object, std::string_view text);
    // The first label on the object or below it (a button's caption, a template's text).
    static void SetLabelInChildren(GameObject* object, std::string_view text);
    // The label's text, or fallback when the object has no label.
    static std::string LabelText(const GameObject* object, std::string_view fallback);
    static void SetLabelColor(GameObject* object, const glm::vec4& color);
    // Every label on the object or below it.
    static void SetLabelColorInChildren(GameObject* object, const glm::vec4& color);
    static void SetBarValue(GameObject* object, float value);
    static float BarValue(const GameObject* object);
    // From now on the bar is shown while its value is above 0 and hidden otherwise.
    static void ShowBarWhilePositive(GameObject* bar);
    static void SetPicture(GameObject* object, std::string_view sprite);
    static glm::vec4 PictureColor(const GameObject* object);
    static void SetPictureColor(GameObject* object, const glm::vec4& color);
    // A filled picture's share (0..1).
    static void SetFill(GameObject* object, float amount);
    static float Fill(const GameObject* object);
    static void SetOpacity(GameObject* object, float alpha);
    // The rect's position relative to its anchors, in canvas units.
    static void SetAnchoredPosition(GameObject* object, glm::vec2 position);
    static glm::vec2 AnchoredPosition(const GameObject* object);
    // Places an interface element over the point of the world the main camera sees.
    static void PlaceAtWorldPoint(GameObject* object, const glm::vec3& world);
    // The same with the object's rect and its canvas found already (either may be null), for
    // an element placed every frame.
    static void PlaceAtWorldPoint(GameObject* object, UiRect* rect, UiCanvas* canvas, const glm::vec3& world);
    // Places an interface element over a screen point (pixels, origin bottom-left).
    static void PlaceAtScreenPoint(GameObject* object, glm::vec2 screen);
    static void SetInteractable(GameObject* object, bool interactable);
    static bool IsInteractable(const GameObject* object);
    // Replaces the click handler that `handlerId` names (-1: none yet) by this one.
    static void RebindClick(GameObject* object, int& handlerId, std::function<void()> handler);
};

}  // namespace bw
