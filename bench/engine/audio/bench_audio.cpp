// The sound's share of a frame: AudioDevice::Update on OpenAL Soft's null backend (it mixes
// nothing, so this is our side alone: the listener, each source's roll-off, and the OpenAL
// calls for what changed). "Still" is a bridge's six sources at rest (music, interface,
// welding, concrete, asphalt and one more); "Moving" has the three placed ones move every
// frame, as a walking worker and the driven machines do, so their gains and positions go to
// OpenAL each frame. "Empty" is a device with no source.
//
//   ALSOFT_DRIVERS=null build/release/bench_audio --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace {

// The shipped clips with nothing played aloud.
std::unique_ptr<bw::AudioDevice> OpenSilentDevice() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    bw::Log::SetStderrEnabled(false);
    std::string error;
    return bw::AudioDevice::Open({BW_SOUND_DIR}, &error);
}

std::vector<bw::AudioSource*> MakeSources(int flat, int placed) {
    bw::SceneManager::Reset();
    bw::GameObject* camera = bw::GameObject::Create("Camera");
    camera->SetPosition({0.0f, 40.0f, -45.0f});
    camera->AddComponent<bw::AudioListener>()->earDistance = 60.0f;
    std::vector<bw::AudioSource*> sources;
    const char* clips[] = {"weld", "concrete", "asphalt"};
    for (int i = 0; i < flat + placed; ++i) {
        bw::AudioSource* source = bw::GameObject::Create("Source")->AddComponent<bw::AudioSource>();
        source->clip = bw::AudioClips::Get(i < flat ? "music" : clips[i % 3]);
        source->loop = true;
        if (i >= flat) {
            source->spatialBlend = 1.0f;
            source->rolloffMode = bw::AudioRolloffMode::Custom;
            source->customRolloffCurve.keys = {{0.0f, 0.4f}, {0.3f, 0.32f}, {0.6f, 0.14f}, {1.0f, 0.04f}};
            source->maxDistance = 50.0f;
        }
        source->Play();
        sources.push_back(source);
    }
    return sources;
}

void Run(benchmark::State& state, int flat, int placed, bool moving) {
    std::unique_ptr<bw::AudioDevice> device = OpenSilentDevice();
    if (!device) {
        state.SkipWithError("no OpenAL device");
        return;
    }
    const std::vector<bw::AudioSource*> sources = MakeSources(flat, placed);
    device->Update();
    float x = 0.0f;
    for (auto _ : state) {
        if (moving) {
            x += 0.01f;
            for (size_t i = static_cast<size_t>(flat); i < sources.size(); ++i) {
                sources[i]->gameObject()->SetPosition({x, 0.0f, static_cast<float>(i)});
            }
        }
        device->Update();
    }
    bw::SceneManager::Reset();
}

void BM_AudioUpdateEmpty(benchmark::State& state) { Run(state, 0, 0, false); }
void BM_AudioUpdateStill(benchmark::State& state) { Run(state, 3, 3, false); }
void BM_AudioUpdateMoving(benchmark::State& state) { Run(state, 3, 3, true); }

BENCHMARK(BM_AudioUpdateEmpty);
BENCHMARK(BM_AudioUpdateStill);
BENCHMARK(BM_AudioUpdateMoving);

}  // namespace
