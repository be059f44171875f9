#pragma once
// The game's window and its OpenGL context (SDL2), and the event pump that feeds Input and
// reports the app's life cycle. Headless runs make no Window at all.
//
//   std::string error;
//   auto window = Window::Create(options, &error);   // null and a reason when impossible
//   while (true) {
//       Input::BeginFrame();
//       if (!window->PumpEvents(events)) break;
//       window->BindFrameTarget(); ...draw...; window->SwapBuffers();
//   }
//
// OpenGL 3.3 core. Windowed: a resizable, HiDPI-aware window, 4x MSAA when the driver has it,
// vsync. Offscreen: SDL's offscreen video driver over EGL, no display needed; frames go to a
// multisampled off-screen target that ReadPixels resolves.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

struct SDL_Window;
union SDL_Event;

namespace bw {

class GlFramebuffer;

enum class WindowMode { Windowed, Offscreen };

struct WindowOptions {
    WindowMode mode = WindowMode::Windowed;
    int width = 540;   // window size; portrait by default
    int height = 960;
    std::string title = "Bridgewright";
    int msaaSamples = 4;  // 0 or 1: none
    bool vsync = true;    // windowed mode only
};

// What PumpEvents reports. Each callback may be empty.
struct PlatformEvents {
    std::function<void()> onPaused;    // minimised, focus lost, sent to the background
    std::function<void()> onResumed;   // none of those any more
    std::function<void()> onQuit;      // window closed, quit asked for, app terminating
    std::function<void(glm::ivec2 drawableSize)> onResized;
};

class Window {
public:
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every waiting event: input goes to Input, the life cycle to the callbacks.
    // Returns false once the app is quitting. The frame calls Input::BeginFrame() first.
    bool PumpEvents(const PlatformEvents& events);

    // Binds the framebuffer frames are drawn into (the window's, or the offscreen target).
    void BindFrameTarget();
    // Binds the same framebuffer for the overlays drawn over the finished scene (the
    // interface, the console) with multisampling off: they cost one sample a pixel and their
    // edges are those of a single-sampled picture, each pixel's samples written alike.
    // BindFrameTarget turns multisampling back on.
    void BindOverlayTarget();
    // Shows the frame (windowed); offscreen there is nothing to show.
    void SwapBuffers();
    // The current frame's pixels, RGBA, top row first, DrawableSize() large.
    std::vector<uint8_t> ReadPixels() const;
    void ReadPixels(std::vector<uint8_t>& rgba) const;

    glm::ivec2 DrawableSize() const;  // pixels
    glm::ivec2 WindowSize() const;    // window coordinates (smaller than pixels on HiDPI)
    WindowMode Mode() const { return mode; }
    int MsaaSamples() const { return msaaSamples; }
    bool IsPaused() const { return reportedPaused; }
    bool IsQuitting() const { return quitting; }
    // "renderer / version" of the GL context, for the log.
    std::string GlDescription() const;

    // Every SDL event is shown to the observers before the window handles it (debug console).
    int AddEventObserver(std::function<void(const SDL_Event&)> observer);
    void RemoveEventObserver(int id);

    SDL_Window* SdlWindow() const { return window; }
    void* GlContext() const { return context; }

private:
    Window() = default;
    void HandleEvent(const SDL_Event& event, const PlatformEvents& events);
    void HandleInput(const SDL_Event& event);
    glm::vec2 ToInputPosition(float x, float y) const;
    void UpdatePaused(const PlatformEvents& events);
    void Resized(const PlatformEvents& events);
    void Quit(const PlatformEvents& events);
    void SetMultisampling(bool on);

    WindowMode mode = WindowMode::Windowed;
    SDL_Window* window = nullptr;
    void* context = nullptr;
    int msaaSamples = 0;
    std::unique_ptr<GlFramebuffer> offscreenTarget;

    // The app is paused while any of these holds.
    bool minimised = false;
    bool unfocused = false;
    bool inBackground = false;
    bool reportedPaused = false;
    bool quitting = false;

    std::map<int, std::function<void(const SDL_Event&)>> observers;
    int nextObserver = 1;
};

}  // namespace bw
