// Speed of the interface's text layout with every glyph already in the atlas (the per-frame
// case: a label is laid out again whenever its text or box changes), and of drawing the
// interface's sprites once at start.
//
// Target: a 20-character label in at most 5 µs.

#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_sprites.h"

namespace {

using bw::FontSystem;
using bw::TextLayout;
using bw::TextSettings;

// Twenty characters each, as the HUD shows them.
const char* const kLabels[] = {"Upgrade cost: 12.5K ", "Workers level 17 ∞  ", "Уровень рабочих 12  ", "建造桥梁升级工人收入提高一倍加快速度啊"};

void Prepare() {
    bw::Log::SetStderrEnabled(false);
    FontSystem::Get().Init();
}

void LayoutLabel(benchmark::State& state, const TextSettings& settings, glm::vec2 box) {
    Prepare();
    const char* label = kLabels[state.range(0)];
    TextLayout layout;
    FontSystem::Get().Layout(label, settings, box, 1.0f, layout);  // fills the atlas
    for (auto _ : state) {
        FontSystem::Get().Layout(label, settings, box, 1.0f, layout);
        benchmark::DoNotOptimize(layout.glyphs.data());
    }
    state.SetLabel(label);
}

void BM_LayoutCachedLabel(benchmark::State& state) {
    TextSettings settings;
    settings.fontSize = 40;
    LayoutLabel(state, settings, {600, 100});
}
BENCHMARK(BM_LayoutCachedLabel)->DenseRange(0, 3);

void BM_LayoutCachedLabelWithOutline(benchmark::State& state) {
    TextSettings settings;
    settings.fontSize = 40;
    settings.outlineWidth = 3;
    LayoutLabel(state, settings, {600, 100});
}
BENCHMARK(BM_LayoutCachedLabelWithOutline)->Arg(0);

// The same labels in a family the label names (the Chinese one), beside the default family's
// run above: the characters it lacks are looked up in the default family.
void BM_LayoutCachedLabelInNamedFamily(benchmark::State& state) {
    Prepare();
    TextSettings settings;
    settings.fontSize = 40;
    settings.font = FontSystem::Get().FontIndex("Noto Sans CJK SC");
    LayoutLabel(state, settings, {600, 100});
}
BENCHMARK(BM_LayoutCachedLabelInNamedFamily)->DenseRange(0, 3);

// The label does not fit: the size is found by halving, then laid out.
void BM_LayoutCachedLabelShrinkToFit(benchmark::State& state) {
    TextSettings settings;
    settings.fontSize = 40;
    settings.bestFit = true;
    settings.minFontSize = 10;
    LayoutLabel(state, settings, {220, 40});
}
BENCHMARK(BM_LayoutCachedLabelShrinkToFit)->Arg(0)->Arg(3);

void BM_MeasureLabel(benchmark::State& state) {
    Prepare();
    TextSettings settings;
    const char* label = kLabels[state.range(0)];
    for (auto _ : state) benchmark::DoNotOptimize(FontSystem::Get().Measure(label, settings));
}
BENCHMARK(BM_MeasureLabel)->Arg(0);

void BM_BuildSprites(benchmark::State& state) {
    for (auto _ : state) {
        bw::SpriteLibrary::Get().Clear();
        bw::SpriteLibrary::Get().Build();
        benchmark::DoNotOptimize(bw::SpriteLibrary::Get().Page(0).rgba.data());
    }
}
BENCHMARK(BM_BuildSprites)->Unit(benchmark::kMillisecond);

}  // namespace
