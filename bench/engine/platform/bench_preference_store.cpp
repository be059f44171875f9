// Flushing the preference store: 100 changed keys in one transaction on a real file.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/platform/sqlite_preference_store.h"
#include "tests/support/temp_directory.h"

namespace {

namespace fs = std::filesystem;

class TempDirectory : public bw::testing::TempDirectory {
public:
    TempDirectory() : bw::testing::TempDirectory("bw-bench-prefs") {}
};

// A store the size of a played game: a few hundred per-segment keys besides the globals.
std::vector<std::string> FillStore(bw::PreferenceStore& store, int keyCount) {
    std::vector<std::string> keys;
    for (int index = 0; index < keyCount; ++index) {
        // The two numbers are the remainder and quotient of the index by 8, so no key repeats:
        // index 10 ends in 2_1, and index 999 in 7_124.
        keys.push_back(fmt::format("WORKERSEGMENT_DATA_SIZE_GIRDERPark Bridge{}_{}", index % 8, index / 8));
        store.SetFloat(keys.back(), 0.5f);
    }
    // Written out here so that the caller's first measured step does not carry the initial fill.
    store.Flush();
    return keys;
}

void BM_FlushHundredChangedKeys(benchmark::State& state) {
    bw::Log::SetStderrEnabled(false);
    TempDirectory temp;
    // Declared after temp, so the store is destroyed before the directory object is.
    bw::SqlitePreferenceStore store(temp.Path());
    const std::vector<std::string> keys = FillStore(store, 1000);

    const int changed = static_cast<int>(state.range(0));
    float value = 1.0f;
    size_t first = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new value each time makes every SetFloat a real change; the first is 2.0 against the
        // stored 0.5.
        value += 1.0f;
        for (int index = 0; index < changed; ++index) {
            // The window slides through the keys and wraps: with 100 changed of 1000, the first
            // flush covers keys 0 to 99, the second 100 to 199, and the eleventh starts again at
            // 0.
            store.SetFloat(keys[(first + static_cast<size_t>(index)) % keys.size()], value);
        }
        first += static_cast<size_t>(changed);
        state.ResumeTiming();

        if (!store.Flush()) {
            state.SkipWithError("flush failed");
        }
    }
    // Items are keys, so the rates for 100 keys and for 1 can be compared per key.
    state.SetItemsProcessed(state.iterations() * changed);
}
BENCHMARK(BM_FlushHundredChangedKeys)->Arg(100)->Arg(1)->Unit(benchmark::kMicrosecond);

// The periodic tick when nothing changed: the per-frame cost.
void BM_TickClean(benchmark::State& state) {
    bw::Log::SetStderrEnabled(false);
    TempDirectory temp;
    bw::SqlitePreferenceStore store(temp.Path());
    FillStore(store, 1000);
    for (auto _ : state) {
        store.Tick(1.0f / 60.0f);
    }
}
BENCHMARK(BM_TickClean);

}  // namespace
