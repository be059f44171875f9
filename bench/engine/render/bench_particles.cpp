// One frame of particles: 20 playing effects of 100 live particles each (the welding sparks,
// pours and sprays of a busy bridge), simulated by their Update, and gathered into the quads
// the particle renderer draws (layer filter, colours, farthest-first sort). The "allocs"
// counter is heap allocations per frame in the steady state (the pools are fixed: 0).
//
//   build/release/bench_particles --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/particle_effect.h"
#include "engine/render/particle_renderer.h"

namespace {

std::atomic<long> allocations{0};

constexpr int kEffects = 20;
constexpr int kParticlesEach = 100;
constexpr float kFrameSeconds = 1.0f / 60.0f;

// 20 effects spread along a deck, each emitting 100 a second for one second: 100 alive each.
void MakeBusyBridge() {
    bw::Log::SetStderrEnabled(false);
    bw::SceneManager::Reset();
    bw::Time::Reset();
    bw::Random::Seed(1);
    for (int i = 0; i < kEffects; ++i) {
        bw::GameObject* object = bw::GameObject::Create("Effect");
        object->layer = bw::kLayerParticleEffect;
        object->SetLocalPosition({0.0f, 0.5f, -2.0f * static_cast<float>(i)});
        auto* effect = object->AddComponent<bw::ParticleEffect>();
        effect->emissionRate = static_cast<float>(kParticlesEach);
        effect->maxParticles = kParticlesEach;
        effect->startLifetime = bw::ParticleRange::Constant(1.0f);
        effect->startSpeed = bw::ParticleRange::Between(1.0f, 3.0f);
        effect->startSize = bw::ParticleRange::Between(0.03f, 0.08f);
        effect->gravityModifier = 1.0f;
        effect->coneAngle = 40.0f;
        effect->fadeOut = true;
        effect->endSizeScale = 0.2f;
    }
    // Two seconds: every pool is full and turning over.
    for (int frame = 0; frame < 120; ++frame) {
        bw::Time::Advance(kFrameSeconds);
        bw::SceneManager::Update();
    }
}

int LiveParticles() {
    int count = 0;
    for (const bw::ParticleEffect* effect : bw::ParticleEffect::Active()) {
        count += effect->ParticleCount();
    }
    return count;
}

void SimulateFrame(benchmark::State& state) {
    MakeBusyBridge();
    const long before = allocations.load();
    for (auto _ : state) {
        bw::Time::Advance(kFrameSeconds);
        bw::SceneManager::Update();
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["particles"] = LiveParticles();
    bw::SceneManager::Reset();
}
BENCHMARK(SimulateFrame)->Unit(benchmark::kMicrosecond);

void GatherQuads(benchmark::State& state) {
    MakeBusyBridge();
    const bw::RenderCamera camera =
        bw::RenderCamera::Orthographic(10.0f, 0.5625f, 0.1f, 200.0f, {0, 20, 20}, {0, 0, -20});
    std::vector<bw::ParticleQuad> quads;
    bw::GatherParticleQuads(camera, bw::LayerMask(bw::kLayerParticleEffect), quads);
    const long before = allocations.load();
    for (auto _ : state) {
        bw::GatherParticleQuads(camera, bw::LayerMask(bw::kLayerParticleEffect), quads);
        benchmark::DoNotOptimize(quads.data());
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["quads"] = static_cast<double>(quads.size());
    bw::SceneManager::Reset();
}
BENCHMARK(GatherQuads)->Unit(benchmark::kMicrosecond);

}  // namespace

// Counts every heap allocation of the program. Kept out of line so the compiler does not pair
// the inlined malloc with a caller's delete and warn.
__attribute__((noinline)) void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* memory) noexcept { std::free(memory); }
__attribute__((noinline)) void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
