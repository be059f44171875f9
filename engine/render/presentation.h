#pragma once
// What the running frame loop tells the renderers and the interface about the picture: whether
// frames are drawn at all, the screen size it was asked for, the draw calls other drawers made
// and the drawer of the interface. The loop sets it; what reads it needs no loop.

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace bw {

class Presentation {
public:
    // Whether frames are drawn (a window, on screen or offscreen). Work that only serves the
    // picture (animation poses, particles) is skipped when not. True with no loop running, so
    // tests that drive components without one see them whole.
    static bool Presents();
    // Changes every time a loop starts; 0 while none runs. Lets a cache tell loops apart.
    static uint64_t Session();
    // The screen size the running loop was asked for (its window's size before the first frame).
    static glm::ivec2 RequestedSize();

    // Draws over the scene (the interface toolkit installs itself here). prepare, when set,
    // does the frame's CPU work (layout, what to draw, buffers) once every camera's picture is
    // asked for, so it runs while the GPU rasterizes what was handed over; draw draws after every camera,
    // before the debug console, with the screen's framebuffer bound. Empty: nothing.
    struct InterfaceDrawer {
        std::function<void(glm::ivec2 drawableSize)> prepare;
        std::function<void(glm::ivec2 drawableSize)> draw;
        explicit operator bool() const { return static_cast<bool>(draw); }
    };
    static void SetInterfaceDrawer(InterfaceDrawer drawer);
    static const InterfaceDrawer& Interface();
    // Drawers outside the renderer (the interface) add the draw calls they made to the frame's
    // count. Nothing when no loop runs.
    static void AddDrawCalls(int count);

    // The loop's side.
    static void Begin(glm::ivec2 requestedSize);  // a loop starts; nothing presented yet
    static void SetPresents(bool presents);
    static int TakeDrawCalls();  // the calls added since the last take
    static void End();
};

}  // namespace bw
