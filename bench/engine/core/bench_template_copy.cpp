// One payout's template copies: the floating amount (a rect with a canvas group and a text
// below it) and the coin burst (two particle effects), as the game's CashEarn and CoinBurst
// templates hold them, copied with the fields filled directly and through JSON, in one run.
// The time is the copying alone (with the copies' Awake and OnEnable), not their removal.
//
//   build/release/bench_template_copy --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_loader.h"
#include "engine/core/template_library.h"
#include "engine/runtime/register_engine_components.h"

namespace {

using FieldCopy = bw::TemplateLibrary::FieldCopy;

// PayoutCopies finds the two templates by the keys CashEarn and CoinBurst, so a key renamed here
// must be renamed there too. Each template is a parent with one child, so a copy has to rebuild a
// small tree as well as fill in fields.
constexpr const char* kPayoutTemplates = R"({"templates": {
  "CashEarn": {"layer": "UI",
    "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5], "anchoredPosition": [0, 0],
       "sizeDelta": [520, 110]},
      {"type": "UiCanvasGroup", "blocksRaycasts": false}],
    "children": [{"name": "Text", "layer": "UI",
      "components": [
        {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "anchoredPosition": [0, 0],
         "sizeDelta": [0, 0]},
        {"type": "UiText", "text": "+0", "fontSize": 66, "color": "#FFD23F", "alignment": "MiddleCenter",
         "fontWeight": "Bold", "wrap": false, "bestFit": true, "minFontSize": 18, "outlineWidth": 5,
         "outlineColor": "#3A2400E6"}]}]},
  "CoinBurst": {"layer": "ParticleEffect",
    "components": [
      {"type": "ParticleEffect", "looping": false, "duration": 0.1, "emissionRate": 0, "burstCount": 14,
       "maxParticles": 24, "startLifetime": [0.55, 0.85], "startSpeed": [2.5, 4.5], "startSize": [0.22, 0.32],
       "gravityModifier": 1.2, "coneAngle": 40, "startColor": "#FFD54A", "endColor": "#FFB300",
       "colorOverLifetime": true, "endSizeScale": 0.5}],
    "children": [{"name": "Glints", "layer": "ParticleEffect",
      "components": [
        {"type": "ParticleEffect", "looping": false, "duration": 0.1, "emissionRate": 0, "burstCount": 10,
         "maxParticles": 16, "startLifetime": [0.2, 0.4], "startSpeed": [1, 2.5], "startSize": [0.1, 0.18],
         "shape": "sphere", "startColor": "#FFFBE0", "fadeOut": true, "additive": true}]}]}
}})";

// Both registrations below run this same body and differ only in the fields argument, so the gap
// between their figures comes from how the fields are filled.
void PayoutCopies(benchmark::State& state, FieldCopy fields) {
    bw::Log::SetStderrEnabled(false);
    // The JSON names its components by type, so the types are registered before the text is
    // loaded.
    bw::RegisterEngineComponents();
    bw::SceneManager::Reset();
    // cashEarn and coinBurst refer to objects obtained from this scene, so it has to stay alive
    // until the last copy is made.
    std::unique_ptr<bw::Scene> templates = bw::SceneLoader::LoadText(kPayoutTemplates, "payout_templates.json");
    const bw::GameObject& cashEarn = *templates->Template("CashEarn");
    const bw::GameObject& coinBurst = *templates->Template("CoinBurst");
    bw::GameObject* canvas = bw::GameObject::Create("Canvas");

    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bw::GameObject* amount = bw::TemplateLibrary::Copy(cashEarn, canvas, nullptr, nullptr, fields);
        bw::GameObject* burst = bw::TemplateLibrary::Copy(coinBurst, nullptr, nullptr, nullptr, fields);
        const auto end = std::chrono::steady_clock::now();
        // The time is in seconds and spans both copies, so the figure is for a whole payout: 3 us
        // for the amount and 5 us for the burst would be reported as 8 us.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());

        // The clock has already been read, so removal stays out of the figure. Removing the copies
        // in each iteration keeps them from piling up under the canvas and in the scene.
        bw::Destroy(amount);
        bw::Destroy(burst);
        bw::SceneManager::ProcessRemovals();
    }
    bw::SceneManager::Reset();
}

// UseManualTime makes the library take its figures from SetIterationTime; without it the removal
// would be counted too.
BENCHMARK_CAPTURE(PayoutCopies, direct, FieldCopy::Direct)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PayoutCopies, through_json, FieldCopy::ThroughJson)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
