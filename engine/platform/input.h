#pragma once
// Input as the game reads it: the pointer, touches, keys and the scroll wheel of this frame.
//
// The platform layer feeds it: BeginFrame() at the start of every frame, then one call per
// event. Tests and the headless scripted player use the same feed calls to simulate input.
//
// Positions are window pixels with the origin at the BOTTOM-left corner, x to the right and
// y up (screen space of the usual engine). The platform layer converts from its top-left
// coordinates.
//
// The pointer is the primary mouse button or, on touch screens, the first finger: the finger
// that touched while no other finger was the pointer. It stays the pointer until it lifts.
// Down and up flags are kept for the whole frame, so a tap that begins and ends between two
// frames still reads as down and up in the same frame.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include <glm/vec2.hpp>

namespace bw {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int64_t id = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};  // movement during this frame
    TouchPhase phase = TouchPhase::Began;
};

enum class Key {
    Escape, Space, Enter, Backquote, Backspace, Tab, Delete,
    UpArrow, DownArrow, LeftArrow, RightArrow, Home, End, PageUp, PageDown,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Count
};

// "Escape", "F1", "A", "Num0", "UpArrow", ...; FromName accepts the same names, any case.
std::string_view KeyName(Key key);
std::optional<Key> KeyFromName(std::string_view name);

class Input {
public:
    // ---- read by the game ----

    // The pointer went down / is held / went up in this frame.
    static bool GetPointerDown();
    static bool GetPointer();
    static bool GetPointerUp();
    static glm::vec2 PointerPosition();

    // Fingers on the screen, oldest first; fingers lifted in this frame are still listed, with
    // phase Ended or Canceled.
    static int TouchCount();
    static Touch GetTouch(int index);  // out of range: id -1, phase Canceled

    // Wheel movement in this frame (positive: away from the user).
    static float MouseScrollDelta();

    static bool GetKeyDown(Key key);  // pressed in this frame
    static bool GetKey(Key key);      // held
    static bool GetKeyUp(Key key);    // released in this frame

    // Whether a pointer is over an interface element, answered by the interface toolkit.
    // pointerId -1 asks about the pointer (mouse or first finger), otherwise a touch id.
    // False while no test is set.
    static bool IsPointerOverInterface(int pointerId = -1);
    static void SetPointerOverInterfaceTest(std::function<bool(int pointerId)> test);

    // ---- fed by the platform layer ----

    // Clears this frame's down / up / pressed flags, scroll and touch movement; drops fingers
    // lifted last frame and marks the others Stationary.
    static void BeginFrame();
    static void OnMouseButton(bool down, glm::vec2 position);  // the primary button
    static void OnMouseMove(glm::vec2 position);
    static void OnMouseWheel(float delta);
    static void OnTouch(int64_t id, TouchPhase phase, glm::vec2 position);
    static void OnKey(Key key, bool down);  // repeats of a held key are ignored

    // Forgets everything, the pointer-over-interface test included (tests).
    static void Reset();
};

}  // namespace bw
