// Stored values written by hand or by an older version: whatever the store holds under the
// balance's group keys, a float key, a date-time key and a boolean key, reading them back
// (and using what was read) must neither crash nor hit undefined behaviour.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "core/big_number.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/log.h"
#include "engine/platform/memory_preference_store.h"

namespace {

using bw::BridgeSaveLoadManager;

// One entry of any kind (or none) under the stored key.
void FillEntry(FuzzedDataProvider& input, bw::PreferenceStore& store, const std::string& key) {
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            store.SetInt(key, input.ConsumeIntegral<int32_t>());
            break;
        case 1: {
            // Any bit pattern: NaNs with payloads, infinities, denormals.
            const uint32_t bits = input.ConsumeIntegral<uint32_t>();
            float value;
            std::memcpy(&value, &bits, sizeof value);
            store.SetFloat(key, value);
            break;
        }
        case 2:
            store.SetString(key, input.ConsumeRandomLengthString(40));
            break;
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        bw::Log::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;

    FuzzedDataProvider input(data, size);
    bw::MemoryPreferenceStore store;
    bw::PreferenceStore::SetCurrent(&store);

    const std::string prefix = BridgeSaveLoadManager::PREFIX;
    for (int group = 0; group < bw::BigNumber::kGroupCount; ++group) {
        FillEntry(input, store, prefix + BridgeSaveLoadManager::CURRENCY + std::to_string(group));
    }
    FillEntry(input, store, prefix + BridgeSaveLoadManager::LEVEL_UP_COUNTER_FLOAT);
    FillEntry(input, store, prefix + BridgeSaveLoadManager::TIMESTAMP);
    FillEntry(input, store, prefix + BridgeSaveLoadManager::NO_ADS);
    const std::string dateText = input.ConsumeRemainingBytesAsString();

    const bw::BigNumber balance =
        BridgeSaveLoadManager::LoadBigNumber(BridgeSaveLoadManager::CURRENCY, BridgeSaveLoadManager::DefaultCurrency());
    // What the game does next with a balance: add to it, compare it, show it.
    const bw::BigNumber sum = balance + balance;
    const bool larger = sum >= balance;
    const std::string shown = balance.GetString() + sum.GetStringFull();

    const float progress = BridgeSaveLoadManager::LoadFloat(BridgeSaveLoadManager::LEVEL_UP_COUNTER_FLOAT, 0.0f);
    if (!(progress == progress)) {
        __builtin_trap();  // a NaN must never come out
    }

    const auto now = BridgeSaveLoadManager::Clock::now();
    if (const auto saved = BridgeSaveLoadManager::LoadDateTime(BridgeSaveLoadManager::TIMESTAMP)) {
        const auto away = std::chrono::duration_cast<std::chrono::seconds>(now - *saved);
        (void)away;
    }
    if (const auto parsed = BridgeSaveLoadManager::ParseDateTime(dateText)) {
        // Whatever parses is a moment that writes and reads back unchanged.
        const std::string written = std::to_string(BridgeSaveLoadManager::ToDateTimeBinary(*parsed));
        if (BridgeSaveLoadManager::ParseDateTime(written) != parsed) {
            __builtin_trap();
        }
        (void)(now - *parsed);
    }

    const bool noAds = BridgeSaveLoadManager::LoadBool(BridgeSaveLoadManager::NO_ADS, false);
    (void)noAds;
    (void)larger;
    (void)shown;

    bw::PreferenceStore::SetCurrent(nullptr);
    return 0;
}
