#pragma once
// The debug console for testers: a registry of named actions that game code adds and removes,
// and an overlay (Dear ImGui) showing the log and one button per action. The registry works
// with no window at all; the overlay needs a Window.
//
//   DebugConsole::AddAction("Level up", [] { ... });
//   DebugConsole::RemoveAction("Level up");
//   DebugConsole::SetSection("Events", [](std::vector<std::string>& lines) { ... });
//
// The overlay opens and closes with the backquote key or F1, and with a three-finger tap.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

union SDL_Event;

namespace bw {

class Window;

// Tells a quick tap of three fingers (all down together, little movement, lifted within
// kMaxSeconds) from other touches. Positions are normalised 0..1 window coordinates.
class ThreeFingerTap {
public:
    void OnFingerDown(int64_t id, glm::vec2 position, double seconds);
    void OnFingerMove(int64_t id, glm::vec2 position);
    // True when this lift completes a three-finger tap.
    bool OnFingerUp(int64_t id, double seconds);
    void Reset();

    static constexpr double kMaxSeconds = 0.5;
    static constexpr float kMaxTravel = 0.05f;

private:
    struct Finger {
        int64_t id;
        glm::vec2 start;
        bool moved;
    };
    std::vector<Finger> fingers;  // fingers currently down
    int fingersInGesture = 0;      // most fingers down at once since the first touched
    double gestureStart = 0.0;
    bool spoiled = false;          // a finger travelled too far
};

class DebugConsole {
public:
    // --- the action registry (no window needed) ------------------------------------------

    // Adds or replaces the action of this name.
    static void AddAction(std::string name, std::function<void()> action);
    // False when there was no such action.
    static bool RemoveAction(const std::string& name);
    static bool HasAction(const std::string& name);
    // Runs the action; false when it is unknown. An action may add or remove actions.
    static bool RunAction(const std::string& name);
    // In the order they were added.
    static std::vector<std::string> ActionNames();
    static void RemoveAllActions();

    // --- sections: live text shown between the actions and the log (no window needed) -----

    // Fills the lines a section shows; called each time the overlay draws it.
    using SectionFill = std::function<void(std::vector<std::string>& lines)>;
    // Adds or replaces the section of this title.
    static void SetSection(std::string title, SectionFill fill);
    // False when there was no such section.
    static bool RemoveSection(const std::string& title);
    // In the order they were added.
    static std::vector<std::string> SectionTitles();
    // What the section would show now; empty for an unknown title.
    static std::vector<std::string> SectionLines(const std::string& title);

    // --- the overlay ----------------------------------------------------------------------

    // Creates the ImGui context over the window (its GL context must be current) and starts
    // listening to its events. False and a logged reason on failure.
    static bool Attach(Window& window);
    // Before the window is destroyed, with its GL context current.
    static void Detach();
    static bool IsAttached();

    static void Show(bool visible);
    static void Toggle();
    static bool IsVisible();

    // While visible, ImGui wants the pointer (it is over the console) or the keyboard.
    static bool WantsPointer();
    static bool WantsKeyboard();

    // Draws the overlay into the bound framebuffer, after the scene and before the swap.
    // Does nothing while hidden or detached.
    static void Draw();

    // Called by the window for every event; toggles on the keys and the gesture, and passes
    // input to ImGui while visible. Attach() hooks this up.
    static void ProcessEvent(const SDL_Event& event);
};

}  // namespace bw
