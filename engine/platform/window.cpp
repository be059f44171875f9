/*
 * Opens an SDL window with an OpenGL 3.3 core context, or an unseen one that draws into its own
 * framebuffer, and passes what SDL reports on to the engine. Create() sets everything up and the
 * destructor undoes it, also after a half-finished start. PumpEvents() shows each event to the
 * observers first, then HandleEvent() turns it into a quit, pause or resize callback or sends it
 * through HandleInput() to Input. A frame is drawn after BindFrameTarget(), its overlay after
 * BindOverlayTarget(), and then it is read back or swapped. Positions and sizes handed to the
 * engine are in drawable pixels, and positions count from the bottom-left.
 */
#include "engine/platform/window.h"

#include <optional>

#include <SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/platform/platform_services.h"
#include "engine/render/gl_framebuffer.h"

namespace bw {

namespace {

// Has to run before SDL_CreateWindow, because SDL picks the window's pixel format from these
// attributes. The reset drops whatever an earlier attempt set. A count of 0 or 1 turns both
// multisample attributes off.
void SetContextAttributes(int samples) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
}

struct KeyMapping {
    SDL_Scancode scancode;
    Key key;
};

// Keys by their place on the keyboard, so the console key is the one below Escape whatever
// the layout prints on it.
constexpr KeyMapping kKeys[] = {
    {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_SPACE, Key::Space}, {SDL_SCANCODE_RETURN, Key::Enter},
    {SDL_SCANCODE_KP_ENTER, Key::Enter}, {SDL_SCANCODE_GRAVE, Key::Backquote},
    {SDL_SCANCODE_BACKSPACE, Key::Backspace}, {SDL_SCANCODE_TAB, Key::Tab}, {SDL_SCANCODE_DELETE, Key::Delete},
    {SDL_SCANCODE_UP, Key::UpArrow}, {SDL_SCANCODE_DOWN, Key::DownArrow}, {SDL_SCANCODE_LEFT, Key::LeftArrow},
    {SDL_SCANCODE_RIGHT, Key::RightArrow}, {SDL_SCANCODE_HOME, Key::Home}, {SDL_SCANCODE_END, Key::End},
    {SDL_SCANCODE_PAGEUP, Key::PageUp}, {SDL_SCANCODE_PAGEDOWN, Key::PageDown},
    {SDL_SCANCODE_LSHIFT, Key::LeftShift}, {SDL_SCANCODE_RSHIFT, Key::RightShift},
    {SDL_SCANCODE_LCTRL, Key::LeftControl}, {SDL_SCANCODE_RCTRL, Key::RightControl},
    {SDL_SCANCODE_LALT, Key::LeftAlt}, {SDL_SCANCODE_RALT, Key::RightAlt},
};

// Maps the ranges by offset and the rest through kKeys; a key in neither gives nullopt, and
// HandleInput() then drops the event.
std::optional<Key> KeyFromScancode(SDL_Scancode scancode) {
    // Letters, digits and function keys run in the same order in both enumerations.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (scancode - SDL_SCANCODE_A));
    }
    // SDL orders the digit row 1 to 9 and then 0, as on the keyboard, so 0 cannot share this
    // offset and is matched alone below. For example, SDL_SCANCODE_3 is 2 past SDL_SCANCODE_1 and
    // gives Num1 + 2.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return static_cast<Key>(static_cast<int>(Key::Num1) + (scancode - SDL_SCANCODE_1));
    }
    if (scancode == SDL_SCANCODE_0) {
        return Key::Num0;
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + (scancode - SDL_SCANCODE_F1));
    }
    for (const KeyMapping& mapping : kKeys) {
        if (mapping.scancode == scancode) {
            return mapping.key;
        }
    }
    return std::nullopt;
}

bool Fail(std::string* error, std::string reason) {
    // Logged before the move below empties the string. The caller may pass a null error, in which
    // case the log line is the only report.
    Log::Error(reason);
    if (error) {
        *error = std::move(reason);
    }
    return false;
}

}  // namespace

// Returns null on failure, with the reason logged and copied to error when one is given. The order
// matters: the driver hint comes before video starts, the context before any GL query, and the
// offscreen target last.
std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
    const bool offscreen = options.mode == WindowMode::Offscreen;
    if (offscreen) {
        // Above SDL_VIDEODRIVER from the environment too: offscreen means offscreen.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    } else {
        // Clears an override left by an earlier offscreen window in the same process, which would
        // otherwise keep this one hidden too.
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    // SDL counts these starts, so each success needs one SDL_QuitSubSystem. A failed start needs
    // none, hence the plain return.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Fail(error, offscreen ? fmt::format("offscreen video cannot start: {}", SDL_GetError())
                              : fmt::format("no display: the window cannot open ({}); run with --headless, "
                                            "or --screenshot FILE to render offscreen",
                                            SDL_GetError()));
        return nullptr;
    }

    // With no window system SDL falls back to a driver that shows nothing; a game window
    // that nobody can see is no window.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!offscreen && (driver == "offscreen" || driver == "dummy" || driver == "evdev")) {
        // No Window exists yet to do this in its destructor, so the start above is paired by hand.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        Fail(error, fmt::format("no display: no window system was found (only SDL's '{}' video driver "
                                "started); run with --headless, or --screenshot FILE to render offscreen",
                                driver));
        return nullptr;
    }

    // From here on the object owns the video start: each early return below destroys it, and its
    // destructor releases whatever was made so far.
    std::unique_ptr<Window> self(new Window());
    self->mode = options.mode;

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (!offscreen) {
        flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    }
    // Offscreen frames are multisampled in their own target, so the surface needs none.
    int wantedSamples = offscreen ? 0 : options.msaaSamples;
    // With 4 samples wanted this tries 4 and then 0. With 0 wanted the list is {0, 0}, and the
    // check at the end of the body stops it after one try.
    for (int samples : {wantedSamples, 0}) {
        SetContextAttributes(samples);
        self->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, flags);
        if (self->window != nullptr) {
            self->context = SDL_GL_CreateContext(self->window);
            if (self->context != nullptr) {
                break;
            }
            // A window keeps the pixel format it was created with, so the next try needs a new
            // window. The null pointer also tells the check after the loop that no attempt worked.
            SDL_DestroyWindow(self->window);
            self->window = nullptr;
        }
        if (samples == 0) {
            break;
        }
        Log::Warningf("window: {}x MSAA is not available ({}), trying without", samples, SDL_GetError());
    }
    if (self->window == nullptr) {
        Fail(error, fmt::format("no OpenGL 3.3 core context: {}", SDL_GetError()));
        return nullptr;  // the destructor shuts the video subsystem down again
    }
    SDL_GL_MakeCurrent(self->window, self->context);

    // epoxy reports ten times the major version plus the minor: 3.3 is 33, and 21 prints as 2.1.
    if (epoxy_gl_version() < 33) {
        Fail(error, fmt::format("OpenGL {}.{} is too old; 3.3 is needed", epoxy_gl_version() / 10,
                                epoxy_gl_version() % 10));
        return nullptr;
    }

    if (offscreen) {
        SDL_GL_SetSwapInterval(0);
        glm::ivec2 size = self->DrawableSize();
        self->offscreenTarget = std::make_unique<GlFramebuffer>();
        std::string reason;
        if (!self->offscreenTarget->Create(size.x, size.y, options.msaaSamples, &reason)) {
            Fail(error, fmt::format("offscreen target: {}", reason));
            return nullptr;
        }
        // Taken from the target and not from the options, so the log and later readers see the
        // count actually in use.
        self->msaaSamples = self->offscreenTarget->Samples();
    } else {
        // Adaptive vsync where the driver has it, plain vsync otherwise.
        if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0) {
            SDL_GL_SetSwapInterval(1);
        } else if (!options.vsync) {
            SDL_GL_SetSwapInterval(0);
        }
        // Multisampling is on by default in a multisampled window (GLES has no switch for it).
        SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &self->msaaSamples);
    }

    PlatformServices::SetScreenSize(self->DrawableSize());
    glm::ivec2 windowSize = self->WindowSize();
    glm::ivec2 drawable = self->DrawableSize();
    Log::Infof("window: {} ({}) {}x{} (drawable {}x{}), {}, {}x MSAA", offscreen ? "offscreen" : "windowed",
               driver, windowSize.x, windowSize.y, drawable.x, drawable.y, self->GlDescription(),
               self->msaaSamples);
    return self;
}

// Copes with a window or context that was never made. The offscreen target must go while the
// context is current, since its GL objects belong to it; left to the implicit member cleanup, it
// would outlive the context. The context goes before its window, and the video subsystem last.
Window::~Window() {
    if (context != nullptr) {
        SDL_GL_MakeCurrent(window, context);
        offscreenTarget.reset();
        SDL_GL_DeleteContext(context);
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    PlatformServices::SetScreenSize({0, 0});
}

// Empties the queue and returns false once a quit was seen. Events queued behind the quit are
// still handled in the same call.
bool Window::PumpEvents(const PlatformEvents& events) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        for (auto it = observers.begin(); it != observers.end();) {
            // Fetched before the call so an observer can remove itself: erasing its entry
            // invalidates the current iterator but not this one.
            auto next = std::next(it);
            it->second(event);
            it = next;
        }
        HandleEvent(event, events);
    }
    return !quitting;
}

void Window::HandleEvent(const SDL_Event& event, const PlatformEvents& events) {
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            Quit(events);
            return;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            // Both background events land here. The second changes nothing, so UpdatePaused()
            // reports the pause once.
            inBackground = true;
            UpdatePaused(events);
            return;
        case SDL_APP_DIDENTERFOREGROUND:
            inBackground = false;
            UpdatePaused(events);
            return;
        case SDL_WINDOWEVENT:
            // Events of another SDL window in the process must not pause, resize or quit this one.
            if (event.window.windowID != SDL_GetWindowID(window)) {
                return;
            }
            // Cases that break have changed a pause flag and go on to UpdatePaused(); the others
            // return because pausing is not affected.
            switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED: minimised = true; break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED: minimised = false; break;
                case SDL_WINDOWEVENT_FOCUS_LOST: unfocused = true; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: unfocused = false; break;
                case SDL_WINDOWEVENT_CLOSE: Quit(events); return;
                case SDL_WINDOWEVENT_SIZE_CHANGED: Resized(events); return;
                default: return;
            }
            UpdatePaused(events);
            return;
        default:
            HandleInput(event);
            return;
    }
}

// Any one of the three flags pauses, and all must clear to resume. Say a window is minimised and
// then loses focus: the first event calls onPaused, the second nothing. Restoring it still leaves
// it unfocused, so onResumed waits for the focus event.
void Window::UpdatePaused(const PlatformEvents& events) {
    bool paused = minimised || unfocused || inBackground;
    if (paused == reportedPaused) {
        return;
    }
    // Stored before the callback, so events pumped from inside it do not report the same state
    // again.
    reportedPaused = paused;
    Log::Info(paused ? "app paused" : "app resumed");
    const auto& callback = paused ? events.onPaused : events.onResumed;
    if (callback) {
        callback();
    }
}

// The screen size and the offscreen target are updated first, so onResized already finds the new
// ones. The target keeps its sample count and is rebuilt only when its size differs. A failed
// rebuild is logged and the callback still runs.
void Window::Resized(const PlatformEvents& events) {
    glm::ivec2 size = DrawableSize();
    PlatformServices::SetScreenSize(size);
    if (offscreenTarget && (offscreenTarget->Width() != size.x || offscreenTarget->Height() != size.y)) {
        std::string reason;
        if (!offscreenTarget->Create(size.x, size.y, offscreenTarget->Samples(), &reason)) {
            Log::Errorf("offscreen target: {}", reason);
        }
    }
    if (events.onResized) {
        events.onResized(size);
    }
}

// Closing the last window makes SDL send both a close event and SDL_QUIT; the flag lets onQuit run
// for the first only.
void Window::Quit(const PlatformEvents& events) {
    if (quitting) {
        return;
    }
    quitting = true;
    Log::Info("app quitting");
    if (events.onQuit) {
        events.onQuit();
    }
}

glm::vec2 Window::ToInputPosition(float x, float y) const {
    // Window coordinates, origin top-left -> pixels, origin bottom-left.
    glm::vec2 windowSize = WindowSize();
    glm::vec2 drawable = DrawableSize();
    // On a high-DPI display the two sizes differ. With an 800x600 window and a 1600x1200 drawable
    // the scale is 2, so (100, 50) becomes (200, 1200 - 100) = (200, 1100). A window of zero size
    // uses scale 1 to avoid dividing by zero.
    glm::vec2 scale = windowSize.x > 0 && windowSize.y > 0 ? drawable / windowSize : glm::vec2(1.0f);
    return {x * scale.x, drawable.y - y * scale.y};
}

void Window::HandleInput(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as finger events; SDL's mouse copies of them would count twice.
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
                glm::vec2 position = ToInputPosition(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
                Input::OnMouseButton(event.type == SDL_MOUSEBUTTONDOWN, position);
            }
            return;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                Input::OnMouseMove(ToInputPosition(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            }
            return;
        case SDL_MOUSEWHEEL:
            if (event.wheel.which != SDL_TOUCH_MOUSEID) {
                float delta = event.wheel.preciseY;
                // A flipped wheel ("natural" scrolling) reports the opposite sign; negating it
                // gives Input one direction whatever the system setting.
                Input::OnMouseWheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -delta : delta);
            }
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are normalised to the window, 0..1 from the top-left.
            glm::vec2 drawable = DrawableSize();
            // Already a fraction of the window, so it is scaled by the drawable directly and not
            // through ToInputPosition(). In a 1600x1200 drawable, (0.25, 0.25) becomes (400, 900).
            glm::vec2 position(event.tfinger.x * drawable.x, (1.0f - event.tfinger.y) * drawable.y);
            TouchPhase phase = event.type == SDL_FINGERDOWN   ? TouchPhase::Began
                               : event.type == SDL_FINGERUP ? TouchPhase::Ended
                                                            : TouchPhase::Moved;
            Input::OnTouch(static_cast<int64_t>(event.tfinger.fingerId), phase, position);
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A held key sends further key-down events marked as repeats; skipping them gives
            // Input one press per physical press.
            if (event.key.repeat == 0) {
                if (std::optional<Key> key = KeyFromScancode(event.key.keysym.scancode)) {
                    Input::OnKey(*key, event.type == SDL_KEYDOWN);
                }
            }
            return;
        default:
            return;
    }
}

void Window::BindFrameTarget() {
    // Needed each frame because BindOverlayTarget() leaves the switch off, and GL keeps that state
    // until it is changed.
    SetMultisampling(true);
    if (offscreenTarget) {
        offscreenTarget->Bind();
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

// Binds the same target as the frame, so the overlay lands on top of it. Multisampling is switched
// off second because BindFrameTarget() switches it on.
void Window::BindOverlayTarget() {
    BindFrameTarget();
    SetMultisampling(false);
}

void Window::SetMultisampling(bool on) {
    // Desktop GL only: GLES has no such switch and always rasterizes the target's samples.
    if (!epoxy_is_desktop_gl()) {
        return;
    }
    if (on) {
        glEnable(GL_MULTISAMPLE);
    } else {
        glDisable(GL_MULTISAMPLE);
    }
}

// An offscreen frame is never shown, so there is nothing to swap; ReadPixels() fetches it from the
// target.
void Window::SwapBuffers() {
    if (mode == WindowMode::Windowed) {
        SDL_GL_SwapWindow(window);
    }
}

// Makes a new vector on each call; the overload below fills one the caller owns.
std::vector<uint8_t> Window::ReadPixels() const {
    std::vector<uint8_t> rgba;
    ReadPixels(rgba);
    return rgba;
}

// For a window this reads the back buffer, so call it after drawing and before SwapBuffers(): a
// swap leaves the back buffer's content undefined. It also leaves framebuffer 0 bound for reading.
void Window::ReadPixels(std::vector<uint8_t>& rgba) const {
    if (offscreenTarget) {
        offscreenTarget->ReadPixels(rgba);
        return;
    }
    glm::ivec2 size = DrawableSize();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    ReadFramebufferPixels(size.x, size.y, rgba);
}

// In pixels, the unit of the GL targets and of the screen size given to PlatformServices.
// WindowSize() is in the window system's units, which mouse events use.
glm::ivec2 Window::DrawableSize() const {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    return {width, height};
}

glm::ivec2 Window::WindowSize() const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    return {width, height};
}

// Needs a current context, as glGetString returns null without one.
std::string Window::GlDescription() const {
    return fmt::format("{} / {}", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                       reinterpret_cast<const char*>(glGetString(GL_VERSION)));
}

// Keep the returned id, since RemoveEventObserver() takes nothing else. Ids count upwards and are
// not reused after a removal, so an old id cannot hit a newer observer.
int Window::AddEventObserver(std::function<void(const SDL_Event&)> observer) {
    int id = nextObserver++;
    observers[id] = std::move(observer);
    return id;
}

// An id that is unknown or already removed does nothing.
void Window::RemoveEventObserver(int id) { observers.erase(id); }

}  // namespace bw
