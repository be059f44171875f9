/*
 * Turns platform events into input that stays stable for a frame, held in one InputState shared by
 * the static Input methods. BeginFrame clears what lasts a single frame, the On... calls then
 * record events, and the getters read the result, so an event fed before BeginFrame loses its down
 * or up flag. Mouse and touch feed the same pointer flags and position. Nothing here locks, so
 * feeding and reading belong on one thread.
 */
#include "engine/platform/input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace bw {

namespace {

constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);

// Indexed by the numeric value of Key, so the order must match the enum exactly: Escape is 0,
// Space is 1. Leaving out a name still compiles, but shifts the later names and leaves the last
// one empty.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "Escape", "Space", "Enter", "Backquote", "Backspace", "Tab", "Delete",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "Home", "End", "PageUp", "PageDown",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Num0", "Num1", "Num2", "Num3", "Num4", "Num5", "Num6", "Num7", "Num8", "Num9",
};

struct InputState {
    // Kept apart from pointerTouch so that GetPointer stays true while either the button or the
    // finger is down.
    bool mouseHeld = false;
    std::optional<int64_t> pointerTouch;  // the finger acting as the pointer
    bool pointerDown = false;
    bool pointerUp = false;
    glm::vec2 pointerPosition{0.0f};
    float scroll = 0.0f;

    std::vector<Touch> touches;

    // Lasts across frames, while the two arrays below record only the changes since BeginFrame.
    std::array<bool, kKeyCount> keyHeld{};
    std::array<bool, kKeyCount> keyDown{};
    std::array<bool, kKeyCount> keyUp{};

    std::function<bool(int)> overInterfaceTest;
};

InputState state;

size_t KeyIndex(Key key) {
    return static_cast<size_t>(key);
}

// Rejects Key::Count and anything beyond it; a negative value turns into a huge size_t and fails
// too. Needed before indexing the key arrays.
bool ValidKey(Key key) {
    return KeyIndex(key) < kKeyCount;
}

// The result points into the vector, so it is good only until touches grows or is erased from.
Touch* FindTouch(int64_t id) {
    for (Touch& touch : state.touches) {
        if (touch.id == id) {
            return &touch;
        }
    }
    return nullptr;
}

bool Lifted(TouchPhase phase) {
    return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}

void TouchBegan(int64_t id, glm::vec2 position) {
    Touch* touch = FindTouch(id);
    if (touch == nullptr) {
        state.touches.push_back(Touch{id, position, glm::vec2(0.0f), TouchPhase::Began});
    } else {
        // The same finger id lifted and touched again within one frame.
        *touch = Touch{id, position, glm::vec2(0.0f), TouchPhase::Began};
    }

    // Only a free pointer is claimed. With finger 5 as the pointer, finger 7 merely joins the
    // list, and when 5 lifts, 7 does not take over; the next finger to begin does.
    if (!state.pointerTouch) {
        state.pointerTouch = id;
        state.pointerDown = true;
        state.pointerPosition = position;
    }
}

void TouchMoved(Touch& touch, TouchPhase phase, glm::vec2 position) {
    // Adds up, since several moves can arrive in one frame: x going 10, 14, 11 gives +4 and -3, a
    // delta of 1.
    touch.deltaPosition += position - touch.position;
    touch.position = position;
    // A finger that began this frame reports Began until the next frame, even if it moved.
    if (touch.phase != TouchPhase::Began) {
        touch.phase = phase;
    }
    if (state.pointerTouch == touch.id) {
        state.pointerPosition = position;
    }
}

// The entry stays in the list so the game can see the lift; BeginFrame removes it. The phase
// replaces even Began, so a tap within one frame lists only as Ended or Canceled, while
// pointerDown and pointerUp can both be set.
void TouchLifted(Touch& touch, TouchPhase phase, glm::vec2 position) {
    touch.deltaPosition += position - touch.position;
    touch.position = position;
    touch.phase = phase;
    if (state.pointerTouch == touch.id) {
        state.pointerTouch.reset();
        state.pointerUp = true;
        state.pointerPosition = position;
    }
}

}  // namespace

std::string_view KeyName(Key key) {
    return ValidKey(key) ? kKeyNames[KeyIndex(key)] : std::string_view("Unknown");
}

std::optional<Key> KeyFromName(std::string_view name) {
    for (size_t i = 0; i < kKeyCount; ++i) {
        const std::string_view candidate = kKeyNames[i];
        // With both end iterators given, std::equal also compares lengths, so "F1" does not match
        // "F10". The unsigned char casts keep tolower defined for bytes above 0x7F.
        const bool same = std::equal(candidate.begin(), candidate.end(), name.begin(), name.end(),
                                     [](char a, char b) {
                                         return std::tolower(static_cast<unsigned char>(a)) ==
                                                std::tolower(static_cast<unsigned char>(b));
                                     });
        if (same) {
            return static_cast<Key>(i);
        }
    }
    return std::nullopt;
}

// ---- read ----

bool Input::GetPointerDown() {
    return state.pointerDown;
}

bool Input::GetPointer() {
    return state.mouseHeld || state.pointerTouch.has_value();
}

bool Input::GetPointerUp() {
    return state.pointerUp;
}

glm::vec2 Input::PointerPosition() {
    return state.pointerPosition;
}

int Input::TouchCount() {
    return static_cast<int>(state.touches.size());
}

Touch Input::GetTouch(int index) {
    if (index < 0 || index >= TouchCount()) {
        return Touch{-1, glm::vec2(0.0f), glm::vec2(0.0f), TouchPhase::Canceled};
    }
    return state.touches[static_cast<size_t>(index)];
}

float Input::MouseScrollDelta() {
    return state.scroll;
}

bool Input::GetKeyDown(Key key) {
    return ValidKey(key) && state.keyDown[KeyIndex(key)];
}

bool Input::GetKey(Key key) {
    return ValidKey(key) && state.keyHeld[KeyIndex(key)];
}

bool Input::GetKeyUp(Key key) {
    return ValidKey(key) && state.keyUp[KeyIndex(key)];
}

bool Input::IsPointerOverInterface(int pointerId) {
    // An unset std::function tests false, which stops the call; calling it empty would throw.
    return state.overInterfaceTest && state.overInterfaceTest(pointerId);
}

void Input::SetPointerOverInterfaceTest(std::function<bool(int pointerId)> test) {
    state.overInterfaceTest = std::move(test);
}

// ---- feed ----

void Input::BeginFrame() {
    state.pointerDown = false;
    state.pointerUp = false;
    state.scroll = 0.0f;
    state.keyDown.fill(false);
    state.keyUp.fill(false);

    // Must come before the loop, which sets the remaining phases to Stationary: a lifted finger
    // would then no longer be recognised and would stay in the list.
    std::erase_if(state.touches, [](const Touch& touch) { return Lifted(touch.phase); });
    for (Touch& touch : state.touches) {
        touch.phase = TouchPhase::Stationary;
        touch.deltaPosition = glm::vec2(0.0f);
    }
}

void Input::OnMouseButton(bool down, glm::vec2 position) {
    state.pointerPosition = position;
    // Only a change of state raises a flag, so a repeated press while held gives no second down.
    if (down && !state.mouseHeld) {
        state.mouseHeld = true;
        state.pointerDown = true;
    } else if (!down && state.mouseHeld) {
        state.mouseHeld = false;
        state.pointerUp = true;
    }
}

void Input::OnMouseMove(glm::vec2 position) {
    // While a finger is the pointer, mouse motion must not pull the position away from it.
    if (!state.pointerTouch) {
        state.pointerPosition = position;
    }
}

void Input::OnMouseWheel(float delta) {
    // Summed, because several wheel events may arrive between two frames.
    state.scroll += delta;
}

void Input::OnTouch(int64_t id, TouchPhase phase, glm::vec2 position) {
    Touch* touch = FindTouch(id);
    // An entry that has lifted but is still listed counts as unknown, so a second Ended in the
    // same frame is dropped instead of raising pointerUp again.
    const bool known = touch != nullptr && !Lifted(touch->phase);

    if (phase == TouchPhase::Began || (!known && !Lifted(phase))) {
        // A move from a finger we never saw begin (it touched before the window had focus)
        // counts as its beginning.
        TouchBegan(id, position);
    } else if (!known) {
        // A lift with no live touch behind it has nothing to end.
        return;
    } else if (Lifted(phase)) {
        TouchLifted(*touch, phase, position);
    } else {
        TouchMoved(*touch, phase, position);
    }
}

void Input::OnKey(Key key, bool down) {
    if (!ValidKey(key)) {
        return;
    }
    const size_t index = KeyIndex(key);
    // A press and release within one frame sets both keyDown and keyUp and leaves keyHeld false,
    // so code that polls only GetKey does not see it.
    if (down && !state.keyHeld[index]) {
        state.keyHeld[index] = true;
        state.keyDown[index] = true;
    } else if (!down && state.keyHeld[index]) {
        state.keyHeld[index] = false;
        state.keyUp[index] = true;
    }
}

void Input::Reset() {
    state = InputState{};
}

}  // namespace bw
