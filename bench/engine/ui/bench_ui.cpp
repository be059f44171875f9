// One frame of the interface on a HUD-sized canvas: 200 elements (40 rows of a sliced button
// with an icon, a label, a cost label and a progress bar), laid out and turned into the
// renderer's draw list; and a hit test under the pointer. Steady state: labels keep their
// text (their layouts are cached) unless the benchmark says it changes some.
//
//   build/release/bench_ui --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_layout_group.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_text.h"

namespace {

constexpr int kRows = 40;  // 5 elements each

bw::UiRect* AddRect(bw::GameObject* object, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 sizeDelta) {
    auto* rect = object->AddComponent<bw::UiRect>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->sizeDelta = sizeDelta;
    return rect;
}

struct Hud {
    bw::UiCanvas* canvas = nullptr;
    std::vector<bw::UiText*> costLabels;
};

Hud MakeHud() {
    bw::Log::SetStderrEnabled(false);
    bw::SceneManager::Reset();
    bw::Time::Reset();
    bw::RegisterUiComponents();
    bw::UiCanvas::SetScreenSize({540, 960});

    Hud hud;
    bw::GameObject* root = bw::GameObject::Create("Canvas");
    root->AddComponent<bw::UiRect>();
    hud.canvas = root->AddComponent<bw::UiCanvas>();
    root->AddComponent<bw::UiEventSystem>();

    bw::GameObject* column = bw::GameObject::Create("Column", root);
    AddRect(column, {0, 0}, {1, 1}, {0, 0});
    auto* layout = column->AddComponent<bw::UiLayoutGroup>();
    layout->controlChildWidth = true;

    for (int i = 0; i < kRows; ++i) {
        bw::GameObject* row = bw::GameObject::Create(fmt::format("Row{}", i), column);
        AddRect(row, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 46});
        auto* background = row->AddComponent<bw::UiImage>();
        background->sprite = "button";
        background->imageType = bw::UiImageType::Sliced;
        row->AddComponent<bw::UiButton>();

        bw::GameObject* icon = bw::GameObject::Create("Icon", row);
        AddRect(icon, {0, 0.5f}, {0, 0.5f}, {40, 40})->anchoredPosition = {30, 0};
        icon->AddComponent<bw::UiImage>()->sprite = "coin";

        bw::GameObject* name = bw::GameObject::Create("Name", row);
        AddRect(name, {0, 0}, {0.5f, 1}, {-60, 0})->anchoredPosition = {60, 0};
        auto* nameText = name->AddComponent<bw::UiText>();
        nameText->text = fmt::format("Upgrade {}", i);
        nameText->fontSize = 28;
        nameText->bestFit = true;

        bw::GameObject* cost = bw::GameObject::Create("Cost", row);
        AddRect(cost, {0.5f, 0}, {0.8f, 1}, {0, 0});
        auto* costText = cost->AddComponent<bw::UiText>();
        costText->text = "12.5K";
        costText->fontSize = 28;
        costText->outlineWidth = 2;
        hud.costLabels.push_back(costText);

        bw::GameObject* bar = bw::GameObject::Create("Bar", row);
        AddRect(bar, {0.82f, 0.3f}, {0.98f, 0.7f}, {0, 0});
        auto* fill = bar->AddComponent<bw::UiImage>();
        fill->imageType = bw::UiImageType::Filled;
        auto* progress = bar->AddComponent<bw::UiProgressBar>();
        progress->fillImage = fill;
        progress->SetValue(static_cast<float>(i) / kRows);
    }
    bw::UiRenderer::Get().BuildDrawList({540, 960});  // warms the text layouts and the atlas
    return hud;
}

void BM_UiDrawList200(benchmark::State& state) {
    Hud hud = MakeHud();
    bw::UiRenderer& renderer = bw::UiRenderer::Get();
    for (auto _ : state) {
        renderer.BuildDrawList({540, 960});
        benchmark::DoNotOptimize(renderer.DrawList().vertices.data());
    }
    state.counters["vertices"] = static_cast<double>(renderer.DrawList().vertices.size());
    state.counters["batches"] = static_cast<double>(renderer.DrawList().batches.size());
    state.counters["elements"] = static_cast<double>(renderer.DrawList().elements);
    bw::SceneManager::Reset();
}
BENCHMARK(BM_UiDrawList200)->Unit(benchmark::kMicrosecond);

// The same with the cost labels of 10 rows changing every frame (amounts counting up).
void BM_UiDrawList200TenTextsChanging(benchmark::State& state) {
    Hud hud = MakeHud();
    bw::UiRenderer& renderer = bw::UiRenderer::Get();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < 10; ++i) {
            hud.costLabels[static_cast<size_t>(i)]->SetText(fmt::format("{}.{}K", frame % 1000, i));
        }
        renderer.BuildDrawList({540, 960});
        benchmark::DoNotOptimize(renderer.DrawList().vertices.data());
    }
    bw::SceneManager::Reset();
}
BENCHMARK(BM_UiDrawList200TenTextsChanging)->Unit(benchmark::kMicrosecond);

// Layout alone, and a hit test at the screen's centre after a fresh layout each time.
void BM_UiLayout200(benchmark::State& state) {
    Hud hud = MakeHud();
    for (auto _ : state) {
        hud.canvas->Layout();
        benchmark::DoNotOptimize(hud.canvas->Nodes().data());
    }
    bw::SceneManager::Reset();
}
BENCHMARK(BM_UiLayout200)->Unit(benchmark::kMicrosecond);

void BM_UiRaycast200(benchmark::State& state) {
    Hud hud = MakeHud();
    hud.canvas->Layout();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bw::UiEventSystem::RaycastTopmost({270, 480}));
    }
    bw::SceneManager::Reset();
}
BENCHMARK(BM_UiRaycast200)->Unit(benchmark::kMicrosecond);

}  // namespace
