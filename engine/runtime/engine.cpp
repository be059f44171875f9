#include "engine/runtime/engine.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "engine/audio/audio_device.h"
#include "engine/core/component_services.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/debug/debug_console.h"
#include "engine/platform/data_directory.h"
#include "engine/platform/input.h"
#include "engine/platform/memory_preference_store.h"
#include "engine/platform/platform_services.h"
#include "engine/platform/quit_signals.h"
#include "engine/platform/sqlite_preference_store.h"
#include "engine/platform/window.h"
#include "engine/render/particle_renderer.h"
#include "engine/render/presentation.h"
#include "engine/render/render_components.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/runtime/register_engine_components.h"

namespace bw {

namespace {

Engine* currentEngine = nullptr;

// Reused by every rendered frame.
std::vector<RenderInstance>& FrameInstances() {
    static std::vector<RenderInstance> instances;
    return instances;
}

const char* ModeName(EngineMode mode) {
    switch (mode) {
        case EngineMode::Windowed: return "windowed";
        case EngineMode::Headless: return "headless";
        case EngineMode::Offscreen: return "offscreen";
    }
    return "?";
}

}  // namespace

Engine::Engine(EngineOptions engineOptions) : options(std::move(engineOptions)) {}

Engine::~Engine() { Shutdown(); }

Engine* Engine::Current() { return currentEngine; }

bool Engine::Init(std::string* error) {
    if (currentEngine && currentEngine != this) {
        if (error) *error = "another engine is running";
        return false;
    }
    currentEngine = this;
    Presentation::Begin({options.width, options.height});

    Time::Reset();
    Time::timeScale = options.timeScale;
    Input::Reset();
    const uint32_t seed = options.seed.value_or(static_cast<uint32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    Random::Seed(seed);

    ComponentServices& services = CurrentComponentServices();
    services.routines = &routines;
    services.delayed = &delayed;

    if (options.quitOnSignals) {
        InstallQuitSignals();
    }
    if (!OpenDataDirectory(error)) {
        if (startFailure == StartFailure::None) startFailure = StartFailure::Other;
        return false;
    }
    Log::Infof("bridgewright {} starting ({}, seed {}, data in {})", PlatformServices::AppVersion(),
               ModeName(options.mode), seed, dataDirectory.string());

    // A launch is a resume from the moment the game last saved; a moved clock serves the tests
    // that cross a day or a night with a real restart of the app.
    PlatformServices::SetColdStartResume(true);
    if (const char* offset = std::getenv("BW_CLOCK_OFFSET_SECONDS"); offset != nullptr && offset[0] != '\0') {
        PlatformServices::SetClockOffset(std::chrono::seconds(std::atoll(offset)));
        Log::Infof("clock moved by {} s", std::atoll(offset));
    }

    if (options.mode != EngineMode::Headless && !OpenWindow(error)) {
        startFailure = StartFailure::Other;
        return false;
    }
    // Before the start scene, so its clips load with it and its sources can play at once.
    OpenAudio();

    RegisterEngineComponents();
    if (!options.sceneList.empty()) {
        try {
            SceneManager::LoadSceneList(options.sceneList.string());
        } catch (const std::exception& e) {
            if (error) *error = e.what();
            startFailure = StartFailure::Other;
            return false;
        }
        SceneManager::LoadScene(options.startScene);
        if (!SceneManager::ProcessPendingLoad()) {
            if (error) *error = "the start scene could not be loaded (see the log)";
            startFailure = StartFailure::Other;
            return false;
        }
    }

    lastWallClock = Time::WallClockSeconds();
    initialised = true;
    return true;
}

bool Engine::OpenDataDirectory(std::string* error) {
    if (options.memoryStore) {
        store = std::make_unique<MemoryPreferenceStore>();
        PreferenceStore::SetCurrent(store.get());
        return true;
    }
    dataDirectory = options.dataDirectory.empty() ? DefaultDataDirectory() : options.dataDirectory;
    std::error_code failure;
    std::filesystem::create_directories(dataDirectory, failure);
    if (failure) {
        if (error) *error = "cannot create the data directory " + dataDirectory.string() + ": " + failure.message();
        return false;
    }
    // Before the log: a second instance must not write into the first one's files at all.
    std::string reason;
    bool heldByAnother = false;
    dataDirectoryLock = DataDirectoryLock::Acquire(dataDirectory, &reason, &heldByAnother);
    if (!dataDirectoryLock) {
        if (heldByAnother) {
            startFailure = StartFailure::DataDirectoryInUse;
            if (error) *error = reason;
            return false;
        }
        // A directory where no lock file can be made cannot hold the store either; the store
        // says so and keeps everything in memory.
        Log::Warningf("data directory: {}", reason);
    }
    Log::OpenFile(dataDirectory / "bridgewright.log");
    auto sqliteStore = std::make_unique<SqlitePreferenceStore>(dataDirectory);
    diskStore = sqliteStore.get();
    store = std::move(sqliteStore);
    PreferenceStore::SetCurrent(store.get());
    InstallFlushProbe();
    diskStore->BackUpAtStart();
    return true;
}

void Engine::InstallFlushProbe() {
    const char* traceFile = std::getenv("BW_FLUSH_TRACE");
    const char* exitAfter = std::getenv("BW_EXIT_AFTER_FLUSH");
    if ((traceFile == nullptr || traceFile[0] == '\0') && exitAfter == nullptr) {
        return;
    }
    if (traceFile != nullptr && traceFile[0] != '\0') {
        flushTrace = open(traceFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    const long long lastFlush = exitAfter != nullptr ? std::atoll(exitAfter) : 0;
    store->onWritten = [this, lastFlush, count = 0LL]() mutable {
        ++count;
        if (flushTrace >= 0) {
            const std::string line = fmt::format("{} {} {:.6f}\n", count, Time::frameCount, Time::timeAsDouble);
            [[maybe_unused]] const ssize_t written = write(flushTrace, line.data(), line.size());
        }
        if (lastFlush > 0 && count >= lastFlush) {
            raise(SIGKILL);
        }
    };
}

bool Engine::OpenWindow(std::string* error) {
    WindowOptions windowOptions;
    windowOptions.mode = options.mode == EngineMode::Offscreen ? WindowMode::Offscreen : WindowMode::Windowed;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    std::string reason;
    window = Window::Create(windowOptions, &reason);
    if (!window) {
        if (error) *error = reason;
        return false;
    }
    Presentation::SetPresents(true);
    renderer = std::make_unique<Renderer>();
    if (!renderer->Init(&reason)) {
        if (error) *error = "renderer: " + reason;
        return false;
    }
    // Material ids scene files use: 0 matte, 1 water, 2 metal.
    renderer->SetMaterial(1, RenderMaterial{0.45f, 48.0f, 1.0f});
    renderer->SetMaterial(2, RenderMaterial{0.25f, 24.0f, 0.0f});
    particleRenderer = std::make_unique<ParticleRenderer>();
    if (!particleRenderer->Init(&reason)) {
        if (error) *error = "particle renderer: " + reason;
        return false;
    }
    // Built once: the window reports the life cycle through these every frame.
    platformEvents.onPaused = [this] { OnPaused(); };
    platformEvents.onResumed = [this] { OnResumed(); };
    platformEvents.onQuit = [this] { RequestQuit(); };
    platformEvents.onResized = [](glm::ivec2 size) { PlatformServices::SetScreenSize(size); };
    PlatformServices::SetScreenSize(window->DrawableSize());
    PlatformServices::SetLaunchesUrls(options.mode == EngineMode::Windowed);
    if (options.mode == EngineMode::Windowed) {
        DebugConsole::Attach(*window);
    }
    Log::Infof("GL: {} ({}x MSAA)", window->GlDescription(), window->MsaaSamples());
    return true;
}

void Engine::OpenAudio() {
    const bool wanted = options.audio == AudioMode::On ||
                        (options.audio == AudioMode::Auto && options.mode != EngineMode::Headless);
    if (!wanted) {
        return;
    }
    AudioDeviceOptions audioOptions;
    audioOptions.soundDirectory = options.soundDirectory.empty() ? std::filesystem::path(BW_SOUND_DIR)
                                                                 : options.soundDirectory;
    std::string reason;
    audio = AudioDevice::Open(audioOptions, &reason);
    if (!audio) {
        Log::Warningf("no sound: {}; the game plays silent", reason);
        return;
    }
    Log::Infof("sound: {}; clips from {}", audio->Description(), audioOptions.soundDirectory.string());
}

void Engine::WaitForWallClock() {
    const double now = Time::WallClockSeconds();
    if (realTimeSeconds == 0.0) {
        realTimeStart = now;
    }
    const double due = realTimeStart + realTimeSeconds;
    if (due > now) {
        std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
    } else if (now - due > 0.25) {
        // Frames that fell behind do not catch up in a burst.
        realTimeStart = now - realTimeSeconds;
    }
    realTimeSeconds += options.fixedFrameSeconds;
}

bool Engine::Frame() {
    if (!initialised || quitRequested) {
        return false;
    }
    if (options.realTime && options.mode != EngineMode::Windowed) {
        WaitForWallClock();
    }

    // Input for this frame (what was fed since the last frame counts for it), and the
    // platform's life cycle.
    if (window) {
        window->PumpEvents(platformEvents);
    }

    // Windowed frames last what they last; the others a fixed step.
    float frameSeconds = options.fixedFrameSeconds;
    if (options.mode == EngineMode::Windowed) {
        const double now = Time::WallClockSeconds();
        frameSeconds = static_cast<float>(now - lastWallClock);
        lastWallClock = now;
    }
    // A long frame runs as several steps, each a frame without drawing: the frame's input
    // counts in its first step, and a scene change asked for in one step comes before the next.
    const Time::FrameSteps steps = Time::SplitFrame(frameSeconds);
    for (int step = 0; step < steps.count; ++step) {
        if (step > 0) {
            SceneManager::ProcessPendingLoad();
            Input::BeginFrame();
        }
        Time::Advance(steps.stepSeconds);
        SceneManager::Update();
        routines.Tick();
        delayed.Tick();
        SceneManager::ProcessRemovals();
        if (quitRequested) {
            break;
        }
    }
    if (audio) {
        audio->Update();
    }
    if (window && (options.mode == EngineMode::Windowed || options.renderEveryFrame)) {
        Render();
        window->SwapBuffers();
    }
    SceneManager::ProcessPendingLoad();
    const float steppedSeconds = steps.stepSeconds * static_cast<float>(steps.count);
    store->Tick(steppedSeconds);
    if (diskStore) {
        diskStore->AdvanceBackupClock(steppedSeconds * Time::timeScale);
    }
    if (const int signal = QuitSignalReceived(); signal != 0 && options.quitOnSignals && !quitRequested) {
        Log::Infof("{} received: saving and quitting", QuitSignalName(signal));
        RequestQuit();
    }
    // This frame's presses and movements are spent; the next frame's arrive from here on.
    Input::BeginFrame();

    return !quitRequested;
}

int64_t Engine::Run(const RunLimits& limits) {
    int64_t frames = 0;
    while (!quitRequested) {
        if (limits.maxFrames >= 0 && frames >= limits.maxFrames) break;
        if (limits.maxGameSeconds >= 0 && Time::timeAsDouble >= limits.maxGameSeconds) break;
        if (!Frame()) {
            ++frames;
            break;
        }
        ++frames;
    }
    return frames;
}

void Engine::Render() {
    const glm::ivec2 size = window->DrawableSize();
    const float screenAspect = static_cast<float>(size.x) / static_cast<float>(std::max(size.y, 1));
    frameDrawCalls = 0;
    Presentation::TakeDrawCalls();
    window->BindFrameTarget();
    renderer->BeginFrame(size.x, size.y);
    renderer->SetTime(Time::time);

    const DirectionalLight light = Light::Main() ? Light::Main()->ToDirectionalLight() : DirectionalLight{};
    std::vector<RenderInstance>& instances = FrameInstances();
    GatherRenderInstances(instances);

    // Every camera in increasing depth: its layers' meshes, the sky, then its layers' particles.
    // Cameras drawing into textures go first: only the interface shows those, so their order
    // against the screen's cameras does not change the picture, and their small pictures are
    // rasterized while the screen's are still being handed over. A texture camera that draws
    // only particles over a transparent clear waits until the interface has prepared, which may
    // show its picture straight on the screen instead (see RenderTexture::inPlaceCandidate).
    int particleCalls = 0;
    bool screenDrawn = false;
    Camera::AllInDrawOrder(drawOrder);
    std::stable_partition(drawOrder.begin(), drawOrder.end(), [](const Camera* camera) { return camera->targetTexture != nullptr; });
    waitingCameras.clear();
    const Presentation::InterfaceDrawer& interface = Presentation::Interface();
    const bool interfacePrepares = interface && interface.prepare;
    for (Camera* camera : drawOrder) {
        RenderTexture* target = camera->targetTexture.get();
        if (target) {
            target->inPlaceCandidate = interfacePrepares && InPlaceCandidate(*camera, size, instances);
            target->showInPlace = false;
            target->sampled = false;
            if (target->inPlaceCandidate) {
                waitingCameras.push_back(camera);
            } else {
                particleCalls += DrawTextureCamera(*camera, light, instances);
            }
            continue;
        }
        window->BindFrameTarget();
        screenDrawn = true;
        renderer->SetViewport(size.x, size.y);
        const RenderCamera view = camera->ToRenderCamera(screenAspect);
        renderer->Draw(view, light, instances, camera->cullingMask);
        particleRenderer->Draw(view, camera->cullingMask, screenAspect);
        particleCalls += particleRenderer->ParticlesLastDraw() > 0 ? 1 : 0;
    }

    window->BindFrameTarget();
    renderer->SetViewport(size.x, size.y);
    if (!screenDrawn) {
        // No camera draws to the screen: a plain view of everything, so the frame is not empty.
        const RenderCamera view = RenderCamera::Orthographic(10.0f, screenAspect, 0.1f, 500.0f, {0, 20, -20}, {0, 0, 0});
        renderer->Draw(view, light, instances);
    }

    // The interface is laid out while the GPU rasterizes what the renderer handed over early
    // (the first batch of the screen's cameras). The rest of the scene goes to the GPU with
    // the interface drawn over it, in the same framebuffer: one hand-over fewer, which on a
    // software rasterizer is worth more than starting on the rest before the layout.
    if (interfacePrepares) {
        interface.prepare(size);
    }
    // The waiting cameras whose picture the interface reads as a texture draw into it now; those
    // it shows in place draw over the finished scene, before the interface.
    inPlaceCameras.clear();
    for (Camera* camera : waitingCameras) {
        RenderTexture& target = *camera->targetTexture;
        target.inPlaceCandidate = false;
        if (!target.showInPlace || target.sampled) {
            particleCalls += DrawTextureCamera(*camera, light, instances);
        }
        if (target.showInPlace) {
            inPlaceCameras.push_back(camera);
        }
    }

    // The interface and the console over the finished scene, one sample a pixel, into the same
    // picture (multisampled in a window and offscreen alike; reading it resolves it).
    window->BindOverlayTarget();
    renderer->SetViewport(size.x, size.y);
    for (Camera* camera : inPlaceCameras) {
        const RenderCamera view = camera->ToRenderCamera(screenAspect);
        particleRenderer->Draw(view, camera->cullingMask, screenAspect, ParticleRenderer::Depth::Ignored);
        particleCalls += particleRenderer->ParticlesLastDraw() > 0 ? 1 : 0;
        camera->targetTexture->contentRect = particleRenderer->LastDrawViewBounds();
    }
    frameDrawCalls += renderer->DrawCallsLastFrame() + particleCalls;

    if (interface) {
        interface.draw(size);
    }
    frameDrawCalls += Presentation::TakeDrawCalls();
    DebugConsole::Draw();
}

// Whether the camera's picture could go straight onto the screen under the interface: it draws
// into a texture of the screen's size, cleared to transparent, and has nothing but particles
// to draw. Its texture then holds the particles premultiplied over nothing, and showing that
// over the scene one texel to a pixel gives what drawing them over the scene gives (but for
// the rounding of the texture's bytes).
bool Engine::InPlaceCandidate(const Camera& camera, glm::ivec2 size, std::span<const RenderInstance> instances) {
    const RenderTexture& target = *camera.targetTexture;
    if (target.Width() != size.x || target.Height() != size.y || !camera.clear || camera.clearColor != glm::vec4(0.0f)) {
        return false;
    }
    return std::none_of(instances.begin(), instances.end(), [&](const RenderInstance& instance) {
        return (camera.cullingMask & LayerMask(instance.layer)) != 0;
    });
}

// Draws a camera into its texture; 1 when it drew particles (a draw call of the frame).
int Engine::DrawTextureCamera(Camera& camera, const DirectionalLight& light, std::span<const RenderInstance> instances) {
    RenderTexture& target = *camera.targetTexture;
    std::string reason;
    if (!target.BindForDrawing(&reason)) {
        if (!reason.empty()) {
            Log::Errorf("camera {}: {}", camera.gameObject()->name, reason);
        }
        return 0;
    }
    renderer->SetViewport(target.Width(), target.Height());
    const float aspect = static_cast<float>(target.Width()) / static_cast<float>(std::max(target.Height(), 1));
    const RenderCamera view = camera.ToRenderCamera(aspect);
    const int instancesBefore = renderer->InstancesLastFrame();
    renderer->Draw(view, light, instances, camera.cullingMask);
    particleRenderer->Draw(view, camera.cullingMask, aspect);
    ++target.framesDrawn;
    if (renderer->InstancesLastFrame() > instancesBefore) {
        target.contentRect = {0.0f, 0.0f, 1.0f, 1.0f};
    } else {
        target.contentRect = particleRenderer->LastDrawViewBounds();
    }
    return particleRenderer->ParticlesLastDraw() > 0 ? 1 : 0;
}

bool Engine::RenderFrame(bool waitForGpu) {
    if (!window || !renderer) {
        return false;
    }
    Render();
    if (waitForGpu) {
        renderer->WaitForGpu();
    }
    return true;
}

void Engine::AddDrawCalls(int count) { Presentation::AddDrawCalls(count); }

bool Engine::Presents() { return Presentation::Presents(); }

void Engine::SetInterfaceDrawer(InterfaceDrawer drawer) { Presentation::SetInterfaceDrawer(std::move(drawer)); }

bool Engine::SaveScreenshot(const std::filesystem::path& file, std::string* error) {
    if (!window) {
        if (error) *error = "no window to render into (headless mode draws nothing)";
        return false;
    }
    Render();
    const glm::ivec2 size = window->DrawableSize();
    if (!WritePng(file, size.x, size.y, window->ReadPixels(), error)) {
        return false;
    }
    Log::Infof("screenshot written to {} ({}x{})", file.string(), size.x, size.y);
    return true;
}

void Engine::OnPaused() {
    if (paused) return;
    paused = true;
    SceneManager::BroadcastApplicationPause(true);
    if (audio) {
        audio->SetPaused(true);
    }
    // The game saves its state when it is paused; make sure that reaches the disk, as the
    // platform may end a paused app without another word.
    store->FlushNow();
}

void Engine::OnResumed() {
    if (!paused) return;
    paused = false;
    // The time spent paused is not a frame.
    lastWallClock = Time::WallClockSeconds();
    if (audio) {
        audio->SetPaused(false);
    }
    SceneManager::BroadcastApplicationPause(false);
}

void Engine::Shutdown() {
    if (shutDown || !initialised) {
        if (currentEngine == this && !initialised) {
            currentEngine = nullptr;
            Presentation::End();
        }
        return;
    }
    shutDown = true;
    SceneManager::BroadcastApplicationQuit();
    SceneManager::Reset();
    routines.Clear();
    delayed.Clear();
    if (store) {
        store->FlushNow();
        const bool onDisk = options.memoryStore || (diskStore != nullptr && diskStore->IsOnDisk());
        progressSaved = onDisk && !store->IsDirty() && !store->WritesFailing();
        if (!progressSaved) {
            Log::Error("the progress of this session could not be saved (see the lines above)");
        }
    }
    PreferenceStore::SetCurrent(nullptr);
    ComponentServices& services = CurrentComponentServices();
    services.routines = nullptr;
    services.delayed = nullptr;
    DebugConsole::Detach();
    audio.reset();  // after the scenes, whose sources give their voices back first
    particleRenderer.reset();
    renderer.reset();
    window.reset();
    Log::Info("bridgewright stopped");
    Log::CloseFile();
    if (flushTrace >= 0) {
        close(flushTrace);
        flushTrace = -1;
    }
    dataDirectoryLock.reset();
    currentEngine = nullptr;
    Presentation::End();
}

}  // namespace bw
