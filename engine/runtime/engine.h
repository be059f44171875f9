#pragma once
// The frame loop and everything it owns: the window (when there is one), the renderer, the
// sound output, the preference store, the routine runner and the delayed calls.
//
//   Engine engine(options);
//   if (!engine.Init(&error)) { ... }
//   engine.Run(limits);             // frames until quit or a limit
//   engine.Shutdown();              // quit broadcast, scene unload, final flush
//
// One frame: input → update of every enabled component → routines → delayed calls →
// removals → sound → render → scene change → the store's periodic flush. A frame longer than
// Time::maximumStepDeltaTime of game time runs its updates (to the removals) as several equal
// steps before the one sound update and the one render (Time::SplitFrame).
// removals → render → scene change → the store's periodic flush (and, every game hour, a
// backup of the store). A frame longer than Time::maximumStepDeltaTime of game time runs its
// updates (to the removals) as several equal steps before the one render (Time::SplitFrame).
//
// Tools that test the store's crash safety set two environment variables: BW_FLUSH_TRACE=FILE
// appends "<flush number> <frame> <game seconds>" to FILE after every write of the store,
// and BW_EXIT_AFTER_FLUSH=N ends the process with SIGKILL right after the N-th write.
//
// Modes: Windowed (an SDL window, real frame times), Headless (no window, GL or audio; fixed
// frame time, as fast as the CPU allows), Offscreen (SDL's offscreen driver: renders with no
// display, fixed frame time, for screenshots and render tests). Sound plays in the two modes
// with a window, unless EngineOptions::audio says otherwise.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/delayed_calls.h"
#include "engine/core/routine.h"
#include "engine/platform/window.h"
#include "engine/render/presentation.h"

namespace bw {

class AudioDevice;
class Camera;
struct DirectionalLight;
struct RenderInstance;
class DataDirectoryLock;
class ParticleRenderer;
class PreferenceStore;
class Renderer;
class SqlitePreferenceStore;

enum class EngineMode { Windowed, Headless, Offscreen };

// Whether a sound output is opened: Auto with a window (windowed, offscreen), not headless.
// Headless runs that test the sound ask for On.
enum class AudioMode { Auto, Off, On };

struct EngineOptions {
    EngineMode mode = EngineMode::Windowed;
    int width = 540;
    int height = 960;
    float fixedFrameSeconds = 1.0f / 60.0f;  // headless and offscreen frames
    float timeScale = 1.0f;
    std::optional<uint32_t> seed;             // none: seeded from the clock
    std::filesystem::path dataDirectory;      // empty: DefaultDataDirectory()
    bool memoryStore = false;                 // keep the preference store in memory only
    std::filesystem::path sceneList;          // empty: no scene list (a scene made in code)
    int startScene = 0;
    // Offscreen: render every frame (true) or only when a screenshot is asked for.
    bool renderEveryFrame = true;
    AudioMode audio = AudioMode::Auto;
    std::filesystem::path soundDirectory;     // empty: the clips the build made (BW_SOUND_DIR)
    // Headless and offscreen: frames keep their fixed step but wait for the wall clock, so the
    // game plays at its real pace (recordings of the sound, tests that listen to it).
    bool realTime = false;
    // SIGINT, SIGTERM and SIGHUP quit the loop the normal way (the game saves as at any quit).
    bool quitOnSignals = false;
};

// Why Init failed.
enum class StartFailure { None, DataDirectoryInUse, Other };

struct RunLimits {
    int64_t maxFrames = -1;      // -1: no limit
    double maxGameSeconds = -1;  // -1: no limit
};

class Engine {
public:
    explicit Engine(EngineOptions options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine, or null. Components reach routines and delayed calls through it.
    static Engine* Current();
    // Whether frames are drawn (a window, on screen or offscreen). Work that only serves the
    // picture (animation poses, particles) is skipped when not. True with no running engine,
    // so tests that drive components without one see them whole.
    static bool Presents();

    // Draws over the scene after every camera, before the debug console, with the screen's
    // framebuffer bound (the interface toolkit installs itself here); its preparing step runs
    // while the cameras' pictures are rasterized. Empty: nothing.
    using InterfaceDrawer = Presentation::InterfaceDrawer;
    static void SetInterfaceDrawer(InterfaceDrawer drawer);
    // Drawers outside the engine (the interface) add the draw calls they made to the frame's
    // count. Nothing when no engine runs.
    static void AddDrawCalls(int count);

    // Locks the data directory, opens the log file, the store, the window and renderer (when
    // the mode has them) and loads the start scene. False and a reason on failure; a data
    // directory another instance holds is StartFailure::DataDirectoryInUse.
    bool Init(std::string* error);
    StartFailure LastStartFailure() const { return startFailure; }

    // One frame. False once the app is quitting.
    bool Frame();
    // Frames until quit or a limit. Returns the frames run.
    int64_t Run(const RunLimits& limits);
    // Asks the loop to stop after this frame.
    void RequestQuit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }

    // Quit broadcast, unload of every scene, final flush of the store, window closed.
    // Idempotent; the destructor calls it.
    void Shutdown();
    // False when the progress did not all reach the disk: the last write of the store failed,
    // changes are still pending, or the store fell back to memory. True for an intended
    // memory store. Meaningful after Shutdown.
    bool ProgressSaved() const { return progressSaved; }

    // Renders the current state (offscreen or windowed) and writes it as a PNG.
    bool SaveScreenshot(const std::filesystem::path& file, std::string* error);
    // Renders the current state into the frame target without showing it (no swap); with
    // waitForGpu, returns only once the GPU has finished (benchmarks time whole frames).
    // False when the mode has no window.
    bool RenderFrame(bool waitForGpu = false);

    // The platform's life cycle (the window reports these; tests may call them).
    void OnPaused();
    void OnResumed();

    const EngineOptions& Options() const { return options; }
    RoutineRunner& Routines() { return routines; }
    DelayedCalls& Delayed() { return delayed; }
    PreferenceStore& Store() { return *store; }
    const std::filesystem::path& DataDirectory() const { return dataDirectory; }
    Window* GetWindow() const { return window.get(); }
    Renderer* GetRenderer() const { return renderer.get(); }
    // The sound output, or null (headless, audio off, or no device found).
    AudioDevice* GetAudio() const { return audio.get(); }
    // Every draw call of the last rendered frame: meshes and sky of each camera, particles,
    // and what other drawers reported through AddDrawCalls.
    int DrawCallsLastFrame() const { return frameDrawCalls; }
    bool IsPaused() const { return paused; }

private:
    bool OpenDataDirectory(std::string* error);
    void InstallFlushProbe();
    bool OpenWindow(std::string* error);
    void OpenAudio();
    void WaitForWallClock();
    void Render();
    static bool InPlaceCandidate(const Camera& camera, glm::ivec2 size, std::span<const RenderInstance> instances);
    int DrawTextureCamera(Camera& camera, const DirectionalLight& light, std::span<const RenderInstance> instances);

    EngineOptions options;
    std::filesystem::path dataDirectory;
    std::unique_ptr<DataDirectoryLock> dataDirectoryLock;
    std::unique_ptr<PreferenceStore> store;
    SqlitePreferenceStore* diskStore = nullptr;  // the store, when it is the SQLite one
    std::unique_ptr<Window> window;
    PlatformEvents platformEvents;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<ParticleRenderer> particleRenderer;
    std::unique_ptr<AudioDevice> audio;
    std::vector<Camera*> drawOrder;  // reused by every rendered frame
    std::vector<Camera*> waitingCameras;
    std::vector<Camera*> inPlaceCameras;
    int frameDrawCalls = 0;
    RoutineRunner routines;
    DelayedCalls delayed;
    double lastWallClock = 0.0;
    double realTimeStart = 0.0;  // wall clock at the first real-time frame
    double realTimeSeconds = 0.0;  // frame time handed out since then
    StartFailure startFailure = StartFailure::None;
    bool initialised = false;
    bool shutDown = false;
    bool quitRequested = false;
    bool paused = false;
    bool progressSaved = true;
    int flushTrace = -1;  // the tools' flush trace file (BW_FLUSH_TRACE), when asked for
};

}  // namespace bw
