#include "core/bridge_save_load_manager.h"

#include <charconv>
#include <cmath>
#include <ratio>

#include "engine/platform/preference_store.h"

namespace bw {

namespace {

using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;

// 1970-01-01 00:00 UTC counted in ticks from 0001-01-01 00:00.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
// The two top bits of the binary form hold the kind: 01 UTC, 10 local.
constexpr uint64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFull;
constexpr uint64_t kUtcMarker = 0x4000'0000'0000'0000ull;
constexpr uint64_t kLocalMarker = 0x8000'0000'0000'0000ull;

// The stored key, PREFIX + key + suffix, built in one buffer that keeps its capacity, so
// saving a machine's position every frame does not allocate.
const std::string& StoredKey(std::string_view key, std::string_view suffix = {}) {
    static std::string buffer;
    buffer.assign(BridgeSaveLoadManager::PREFIX);
    buffer.append(key);
    buffer.append(suffix);
    return buffer;
}

std::string_view GroupSuffix(int group) {
    static constexpr std::string_view kSuffixes[BigNumber::kGroupCount] = {"0", "1", "2", "3", "4", "5",
                                                                           "6", "7", "8", "9", "10"};
    return kSuffixes[group];
}

PreferenceStore& Store() { return PreferenceStore::Current(); }

}  // namespace

void BridgeSaveLoadManager::SaveInt(std::string_view key, int value) { Store().SetInt(StoredKey(key), value); }

int BridgeSaveLoadManager::LoadInt(std::string_view key, int defaultValue) {
    return Store().GetInt(StoredKey(key), defaultValue);
}

void BridgeSaveLoadManager::SaveFloat(std::string_view key, float value) { Store().SetFloat(StoredKey(key), value); }

float BridgeSaveLoadManager::LoadFloat(std::string_view key, float defaultValue) {
    const float value = Store().GetFloat(StoredKey(key), defaultValue);
    return std::isfinite(value) ? value : defaultValue;
}

void BridgeSaveLoadManager::SaveString(std::string_view key, std::string_view value) {
    Store().SetString(StoredKey(key), value);
}

std::string BridgeSaveLoadManager::LoadString(std::string_view key, std::string_view defaultValue) {
    return Store().GetString(StoredKey(key), defaultValue);
}

void BridgeSaveLoadManager::SaveBool(std::string_view key, bool value) { SaveInt(key, FromBoolToInt(value)); }

bool BridgeSaveLoadManager::LoadBool(std::string_view key, bool defaultValue) {
    return FromIntToBool(LoadInt(key, FromBoolToInt(defaultValue)));
}

void BridgeSaveLoadManager::SaveBigNumber(std::string_view key, const BigNumber& value) {
    for (int group = 0; group < BigNumber::kGroupCount; ++group) {
        Store().SetInt(StoredKey(key, GroupSuffix(group)), value.numbersList[group]);
    }
}

BigNumber BridgeSaveLoadManager::LoadBigNumber(std::string_view key, const BigNumber& defaultValue) {
    BigNumber value;
    for (int group = 0; group < BigNumber::kGroupCount; ++group) {
        value.SetNum(group, Store().GetInt(StoredKey(key, GroupSuffix(group)), defaultValue.numbersList[group]));
    }
    return value;
}

BigNumber BridgeSaveLoadManager::LoadBigNumber(std::string_view key) { return LoadBigNumber(key, BigNumber()); }

void BridgeSaveLoadManager::SaveDateTime(std::string_view key, TimePoint moment) {
    SaveString(key, std::to_string(ToDateTimeBinary(moment)));
}

std::optional<BridgeSaveLoadManager::TimePoint> BridgeSaveLoadManager::LoadDateTime(std::string_view key) {
    return ParseDateTime(LoadString(key, ""));
}

BridgeSaveLoadManager::TimePoint BridgeSaveLoadManager::LoadDateTime(std::string_view key, TimePoint defaultValue) {
    return LoadDateTime(key).value_or(defaultValue);
}

void BridgeSaveLoadManager::Flush() { Store().Flush(); }

void BridgeSaveLoadManager::DeleteAll() { Store().DeleteAll(); }

int64_t BridgeSaveLoadManager::ToDateTimeBinary(TimePoint moment) {
    const int64_t ticks = std::chrono::floor<Ticks>(moment.time_since_epoch()).count() + kUnixEpochTicks;
    return static_cast<int64_t>(static_cast<uint64_t>(ticks) | kLocalMarker);
}

std::optional<BridgeSaveLoadManager::TimePoint> BridgeSaveLoadManager::FromDateTimeBinary(int64_t binary) {
    const uint64_t bits = static_cast<uint64_t>(binary);
    const uint64_t kind = bits & ~kTicksMask;
    if (kind != kLocalMarker && kind != kUtcMarker) {
        return std::nullopt;
    }

    // Both kinds hold UTC ticks. Only moments from 1970 on that the clock can hold are usable:
    // anything else is not a save of this game, and could overflow when subtracted from now.
    const int64_t sinceUnixEpoch = static_cast<int64_t>(bits & kTicksMask) - kUnixEpochTicks;
    const int64_t latest = std::chrono::floor<Ticks>(Clock::duration::max()).count();
    if (sinceUnixEpoch < 0 || sinceUnixEpoch > latest) {
        return std::nullopt;
    }
    return TimePoint(std::chrono::duration_cast<Clock::duration>(Ticks(sinceUnixEpoch)));
}

std::optional<BridgeSaveLoadManager::TimePoint> BridgeSaveLoadManager::ParseDateTime(std::string_view text) {
    int64_t binary = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, binary);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return FromDateTimeBinary(binary);
}

std::string BridgeSaveLoadManager::BridgeKey(std::string_view key, std::string_view bridgeName) {
    std::string result(key);
    result.append(bridgeName);
    return result;
}

std::string BridgeSaveLoadManager::SegmentKey(std::string_view key, std::string_view bridgeName, int coordX,
                                              int coordZ) {
    std::string result = BridgeKey(key, bridgeName);
    result.append(std::to_string(coordX));
    result.push_back('_');
    result.append(std::to_string(coordZ));
    return result;
}

std::string BridgeSaveLoadManager::AsphaltKey(std::string_view bridgeName) {
    std::string result = BridgeKey(ASPHALT_SIZE, bridgeName);
    result.append("_asphalt");
    return result;
}

std::string BridgeSaveLoadManager::DecorationKey(std::string_view bridgeName, int decorationIndex) {
    std::string result = BridgeKey(BUILDING_UPGRADE_DONE, bridgeName);
    result.push_back('_');
    result.append(std::to_string(decorationIndex));
    return result;
}

std::string BridgeSaveLoadManager::ShownOnceKey(std::string_view tag, std::string_view bridgeName) {
    std::string result(IS_DONE_SHOWN);
    result.append(tag);
    result.append(bridgeName);
    return result;
}

}  // namespace bw
