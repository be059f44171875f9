// One frame of the object model: the update walk over every running component plus the
// removal step. Target: <= 50 us for 2,000 objects with one empty-bodied component each.
//
//   build/release/bench_scene_frame --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace {

class Idle : public bw::Component {
public:
    const char* TypeName() const override { return "Idle"; }
    void Update() override {}
};

// A component shaped like a game one: a few fields and a reference, for the copy figure.
class Holder : public bw::Component {
public:
    float speed = 1.0f;
    int level = 0;
    glm::vec3 offset{0.0f};
    std::vector<float> table{1.0f, 2.0f, 3.0f, 4.0f};
    bw::GameObject* target = nullptr;

    const char* TypeName() const override { return "Holder"; }
    void Reflect(bw::FieldVisitor& v) override {
        v.Field("speed", speed);
        v.Field("level", level);
        v.Field("offset", offset);
        v.Field("table", table);
        v.Field("target", target);
    }
    void Update() override {}
};

void SceneFrame(benchmark::State& state) {
    bw::Log::SetStderrEnabled(false);
    bw::SceneManager::Reset();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        bw::GameObject::Create("Object")->AddComponent<Idle>();
    }
    bw::SceneManager::Update();  // the first frame runs every Start
    bw::SceneManager::ProcessRemovals();

    for (auto _ : state) {
        bw::SceneManager::Update();
        bw::SceneManager::ProcessRemovals();
    }
    state.counters["components"] = static_cast<double>(bw::SceneManager::UpdateCount());
    bw::SceneManager::Reset();
}
BENCHMARK(SceneFrame)->Arg(2000)->Unit(benchmark::kMicrosecond);

// Copying a three-object tree with a component on each, then removing the copy.
void CopyAndRemove(benchmark::State& state) {
    bw::Log::SetStderrEnabled(false);
    bw::SceneManager::Reset();
    bw::GameObject* source = bw::GameObject::Create("Worker");
    bw::GameObject* arm = bw::GameObject::Create("Arm", source);
    bw::GameObject* tool = bw::GameObject::Create("Tool", arm);
    source->AddComponent<Holder>()->target = tool;
    arm->AddComponent<Holder>()->target = source;
    tool->AddComponent<Holder>();

    for (auto _ : state) {
        bw::GameObject* copy = bw::Instantiate(*source);
        benchmark::DoNotOptimize(copy);
        bw::Destroy(copy);
        bw::SceneManager::ProcessRemovals();
    }
    bw::SceneManager::Reset();
}
BENCHMARK(CopyAndRemove)->Unit(benchmark::kMicrosecond);

}  // namespace
