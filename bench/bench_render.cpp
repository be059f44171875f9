// One rendered frame of a nearly finished Park Bridge at 540×960 offscreen (4× MSAA): every
// row but the last built in girders, concrete and asphalt, ten workers a team, both machines
// with their effects playing. A frame is the update, the render of every camera and the
// interface, and the wait for the GPU; like the baseline's, its picture is left in the
// multisampled target (reading it resolves it, a window's swap shows it). Targets on
// llvmpipe: median <= 8 ms, <= 60 draw calls, and <= 1.5 times a bare GL program that draws
// as many instanced boxes in one call.
// BridgeFrameWithoutInterface is the same frame with the interface left out.
//
//   build/release/bench_render
//
// Each of the 100 repetitions is one frame, so the aggregates are per-frame figures: median,
// mean, p95. BridgeFrame's "ratio" counter is that frame's time over one baseline frame timed
// right after it (the same machine load for both); its median is the figure to compare.
// all_threads_ms is the CPU time of every thread of the process a frame (llvmpipe's own
// threads included) and cpu_ratio that over the baseline's: on a machine shared with other
// work these move less than the wall clock does.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "construction/bridge_machines_manager.h"
#include "construction/bridge_segment_manager.h"
#include "construction/bridge_workers_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_renderer.h"
#include "game/register_game_components.h"
#include "tests/support/game_engine_options.h"

namespace {

using Clock = std::chrono::steady_clock;
using Keys = bw::BridgeSaveLoadManager;

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kParkBridgeScene = 1;
constexpr int kWorkersPerTeam = 10;

double P95(const std::vector<double>& values) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const size_t index = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(sorted.size()))) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// CPU time of every thread of the process so far (the rasterizer's threads included), in ms.
double ProcessCpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Saves every segment of rows 0 .. L-2 as built and the asphalt up to L-2: the look of a
// finished bridge while every team still has its last row to build.
void SaveNearlyFinishedBridge(const bw::BridgeSegmentManager& segments, const std::string& bridgeName) {
    const int rows = segments.bridgeLength - 1;
    for (int x = 0; x < segments.bridgeWidth; ++x) {
        for (int z = 0; z < rows; ++z) {
            Keys::SaveBool(Keys::SegmentKey(Keys::SEGMENT_DATA_DONE_GIRDER, bridgeName, x, z), true);
            Keys::SaveFloat(Keys::SegmentKey(Keys::SEGMENT_DATA_SIZE_GIRDER, bridgeName, x, z), 1.0f);
            Keys::SaveBool(Keys::SegmentKey(Keys::SEGMENT_DATA_DONE_CONCRETE, bridgeName, x, z), true);
            Keys::SaveFloat(Keys::SegmentKey(Keys::SEGMENT_DATA_SIZE_CONCRETE, bridgeName, x, z), 1.0f);
        }
    }
    Keys::SaveFloat(Keys::AsphaltKey(bridgeName), static_cast<float>(rows - 1));
}

// The engine with the bridge scene running, made once for the whole program (a GL context
// and a scene load are slow) and kept to the end of the process.
bw::Engine& BridgeEngine() {
    static bw::Engine* engine = [] {
        bw::Log::SetStderrEnabled(false);
        bw::RegisterGameComponents();
        bw::EngineOptions options = bw::testing::GameEngineOptions(bw::EngineMode::Offscreen, kParkBridgeScene, 11);
        options.width = kWidth;
        options.height = kHeight;
        options.renderEveryFrame = false;  // the benchmark renders each frame itself
        auto* made = new bw::Engine(options);
        std::string error;
        if (!made->Init(&error)) {
            bw::Log::SetStderrEnabled(true);
            bw::Log::Errorf("bench_render: {}", error);
            std::abort();
        }

        // Save the built rows, then load the bridge again so it restores them.
        const bw::BridgeSegmentManager* segments = bw::BridgeSegmentManager::instance;
        SaveNearlyFinishedBridge(*segments, bw::SceneManager::ActiveScene()->Name());
        bw::SceneManager::LoadScene(kParkBridgeScene);
        made->Frame();
        made->Frame();

        bw::BridgeWorkersManager* workers = bw::BridgeWorkersManager::instance;
        for (bw::WorkerColor team : {bw::WorkerColor::RED, bw::WorkerColor::BLUE, bw::WorkerColor::YELLOW}) {
            for (int i = 0; i < kWorkersPerTeam; ++i) {
                workers->AddNewDigger(team);
            }
        }
        // Five seconds: the workers walk in and start, the effects fill with particles.
        bw::BridgeMachinesManager* machines = bw::BridgeMachinesManager::instance;
        for (int frame = 0; frame < 300; ++frame) {
            if (machines) {
                for (bw::GameObject* machine : {machines->AsphaltMachine(), machines->ConcreteMachine()}) {
                    if (machine && !machine->activeSelf()) machine->SetActive(true);
                }
                machines->TurnParticlesOnConcrete(true);
                machines->TurnParticlesOnAsphalt(true);
            }
            made->Frame();
        }
        made->RenderFrame(true);
        return made;
    }();
    return *engine;
}

// The baseline: a plain GL program of its own (one shader, one box, one instance buffer, its
// own 4× multisampled 540×960 target) drawing the bridge frame's instance transforms as boxes
// in one instanced call.
class BaselineBoxes {
public:
    explicit BaselineBoxes(const std::vector<glm::mat4>& models) : count(static_cast<GLsizei>(models.size())) {
        const char* vertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
uniform mat4 uViewProjection;
out vec3 vNormal;
void main() {
    vNormal = mat3(aModel) * aNormal;
    gl_Position = uViewProjection * aModel * vec4(aPosition, 1.0);
}
)";
        const char* fragmentSource = R"(#version 330 core
in vec3 vNormal;
layout(location = 0) out vec4 fragColor;
void main() {
    float light = 0.35 + 0.65 * max(dot(normalize(vNormal), normalize(vec3(0.4, 1.0, 0.3))), 0.0);
    fragColor = vec4(vec3(0.8, 0.75, 0.7) * light, 1.0);
}
)";
        program = glCreateProgram();
        for (auto [stage, source] : {std::pair{GL_VERTEX_SHADER, vertexSource}, {GL_FRAGMENT_SHADER, fragmentSource}}) {
            GLuint shader = glCreateShader(stage);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        uniformViewProjection = glGetUniformLocation(program, "uViewProjection");

        // A unit box: 24 vertices (position, normal), 36 indices.
        std::vector<float> vertices;
        std::vector<uint16_t> indices;
        const glm::vec3 normals[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const glm::vec3& n : normals) {
            const glm::vec3 a = glm::abs(n.x) > 0 ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
            const glm::vec3 b = glm::cross(n, a);
            const auto first = static_cast<uint16_t>(vertices.size() / 6);
            for (glm::vec2 corner : {glm::vec2{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
                const glm::vec3 p = 0.5f * (n + corner.x * a + corner.y * b);
                vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
            }
            for (int offset : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(first + offset));
        }
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        GLuint buffers[3];
        glGenBuffers(3, buffers);
        vertexBuffer = buffers[0];
        indexBuffer = buffers[1];
        instanceBuffer = buffers[2];
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(models.size() * sizeof(glm::mat4)), models.data(), GL_STATIC_DRAW);
        for (GLuint column = 0; column < 4; ++column) {
            glEnableVertexAttribArray(2 + column);
            glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                                  reinterpret_cast<const void*>(column * sizeof(glm::vec4)));
            glVertexAttribDivisor(2 + column, 1);
        }
        glBindVertexArray(0);
        indexCount = static_cast<GLsizei>(indices.size());

        glGenRenderbuffers(1, &colorBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, kWidth, kHeight);
        glGenRenderbuffers(1, &depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH24_STENCIL8, kWidth, kHeight);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    }

    // Clear, one instanced draw, wait for the GPU.
    void DrawFrame(const glm::mat4& viewProjection) const {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glEnable(GL_MULTISAMPLE);
        glDisable(GL_BLEND);
        glClearColor(0.5f, 0.7f, 0.9f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program);
        glUniformMatrix4fv(uniformViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glBindVertexArray(vertexArray);
        glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr, count);
        glBindVertexArray(0);
        glFinish();
    }

private:
    GLsizei count;
    GLuint program = 0;
    GLint uniformViewProjection = -1;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLuint instanceBuffer = 0;
    GLsizei indexCount = 0;
    GLuint colorBuffer = 0;
    GLuint depthBuffer = 0;
    GLuint framebuffer = 0;
};

struct Baseline {
    std::unique_ptr<BaselineBoxes> boxes;
    glm::mat4 viewProjection{1.0f};
};

// The transforms of everything the main camera draws this frame, fixed once.
Baseline& BaselineForTheBridge() {
    static Baseline baseline = [] {
        BridgeEngine();
        std::vector<bw::RenderInstance> instances;
        bw::GatherRenderInstances(instances);
        const bw::Camera* camera = bw::Camera::Main();
        std::vector<glm::mat4> models;
        for (const bw::RenderInstance& instance : instances) {
            if (!camera || (camera->cullingMask & bw::LayerMask(instance.layer)) != 0) {
                models.push_back(instance.model);
            }
        }
        Baseline made;
        made.boxes = std::make_unique<BaselineBoxes>(models);
        if (camera) {
            const bw::RenderCamera view = camera->ToRenderCamera(static_cast<float>(kWidth) / kHeight);
            made.viewProjection = view.projection * view.view;
        }
        return made;
    }();
    return baseline;
}

// Each repetition times one frame of ours (update, render, wait for the GPU) and then as many
// baseline frames, so both see the same load on the machine; the counters carry the draw
// calls and our time over the baseline's.
void MeasureBridgeFrames(benchmark::State& state) {
    bw::Engine& engine = BridgeEngine();
    const Baseline& baseline = BaselineForTheBridge();
    Clock::duration ours{};
    const double cpuBefore = ProcessCpuMilliseconds();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        engine.Frame();
        engine.RenderFrame(true);
        ours += Clock::now() - start;
    }
    const double cpuOurs = ProcessCpuMilliseconds() - cpuBefore;
    const Clock::time_point start = Clock::now();
    const double cpuBaselineBefore = ProcessCpuMilliseconds();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        baseline.boxes->DrawFrame(baseline.viewProjection);
    }
    const Clock::duration theirs = Clock::now() - start;
    const double cpuTheirs = ProcessCpuMilliseconds() - cpuBaselineBefore;
    state.counters["all_threads_ms"] = cpuOurs / static_cast<double>(state.iterations());
    state.counters["cpu_ratio"] = cpuOurs / std::max(cpuTheirs, 1e-9);

    state.counters["draw_calls"] = engine.DrawCallsLastFrame();
    state.counters["ratio"] = Milliseconds(ours) / std::max(Milliseconds(theirs), 1e-9);
}

// One frame a repetition, a hundred repetitions: the median and the 95th percentile of frames.
void FrameRepetitions(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(100)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("p95", P95);
}

void BridgeFrame(benchmark::State& state) {
    MeasureBridgeFrames(state);
    state.counters["instances"] = BridgeEngine().GetRenderer()->InstancesLastFrame();
}
BENCHMARK(BridgeFrame)->Apply(FrameRepetitions);

// The same frame without the interface (HUD, panels and the particle layer it shows): the
// renderer's own share, against the same baseline.
void BridgeFrameWithoutInterface(benchmark::State& state) {
    bw::Engine::SetInterfaceDrawer({});
    MeasureBridgeFrames(state);
    bw::UiRenderer::Install();
}
BENCHMARK(BridgeFrameWithoutInterface)->Apply(FrameRepetitions);

void BaselineFrame(benchmark::State& state) {
    const Baseline& baseline = BaselineForTheBridge();
    for (auto _ : state) {
        baseline.boxes->DrawFrame(baseline.viewProjection);
    }
}
BENCHMARK(BaselineFrame)->Apply(FrameRepetitions);

}  // namespace
