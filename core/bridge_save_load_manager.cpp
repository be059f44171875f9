/*
 * Stands between the game and the preference store: values are saved under prefixed keys, and
 * reads check the kind of an entry, and for numbers its range, before handing it on. Integers,
 * bools and the groups of a BigNumber share one integer check, floats and strings have their own,
 * and moments travel as decimal text in a string entry. A read that meets a bad entry returns a
 * substitute and logs it, but does not set the entry, so the stored value stays until the next
 * save. Stored keys are built in one shared buffer, so each must be used up before the next is
 * built.
 */
#include "core/bridge_save_load_manager.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <ratio>
#include <span>
#include <type_traits>
#include <variant>

#include <fmt/format.h>

#include "engine/core/log.h"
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
    // The returned reference is to this one string, so the next call overwrites the key an earlier
    // caller still holds. Neither argument may view the buffer itself, since assign replaces its
    // contents before they are appended.
    static std::string buffer;
    buffer.assign(BridgeSaveLoadManager::PREFIX);
    buffer.append(key);
    buffer.append(suffix);
    return buffer;
}

// The group is used as an index without a check, so it must be in 0..10. Fixed texts spare the
// string that std::to_string would build for each group on each save.
std::string_view GroupSuffix(int group) {
    static constexpr std::string_view kSuffixes[BigNumber::kGroupCount] = {"0", "1", "2", "3", "4", "5",
                                                                           "6", "7", "8", "9", "10"};
    return kSuffixes[group];
}

PreferenceStore& Store() { return PreferenceStore::Current(); }

// ---- Values the game never writes ----
//
// The range each kind of entry can hold; a value outside is moved to the nearest end. Levels
// and worker counts are capped far above any economy table, so only a damaged or hand-edited
// value reaches the caps. Keys are matched by their constant (the longest that starts the key),
// so per-bridge and per-segment keys share their constant's range.

constexpr double kNoLimit = std::numeric_limits<double>::infinity();
constexpr double kIntMax = std::numeric_limits<int32_t>::max();

// Bounds are doubles because a double holds every 32-bit integer exactly and can also hold
// infinity, so one type serves both tables and comparing an integer entry with a bound loses
// nothing.
struct ValueRange {
    const char* key;
    double low;
    double high;
};

using Keys = BridgeSaveLoadManager;

// Order does not matter here, as the lookup takes the longest match. An integer key without a row
// is returned as stored, whatever its value. The bounds apply to reads: a save writes its number
// unchecked.
constexpr ValueRange kIntRanges[] = {
    {Keys::DIAMONDS, 0, kIntMax},
    {Keys::PLAYER_LEVEL, 1, kIntMax},
    {Keys::AD_REWARD_COUNTER, 0, 5},
    {Keys::CURRENT_LEVEL_INDEX, 0, kIntMax},
    {Keys::TUTORIAL_STATE_INDEX, 0, kIntMax},
    {Keys::GLOBAL_LEVEL_GAIN, 1, 10000},
    {Keys::GLOBAL_LEVEL_SPEED, 1, 10000},
    {Keys::WORKER_LEVEL_WORKERNUMBER_RED, 0, 1000},
    {Keys::WORKER_LEVEL_WORKERNUMBER_BLUE, 0, 1000},
    {Keys::WORKER_LEVEL_WORKERNUMBER_YELLOW, 0, 1000},
    {Keys::WORKER_LEVEL_POWER_RED, 1, 10000},
    {Keys::WORKER_LEVEL_POWER_BLUE, 1, 10000},
    {Keys::WORKER_LEVEL_POWER_YELLOW, 1, 10000},
    {Keys::WORKER_LEVEL_CRITICAL_RED, 1, 10000},
    {Keys::WORKER_LEVEL_CRITICAL_BLUE, 1, 10000},
    {Keys::WORKER_LEVEL_CRITICAL_YELLOW, 1, 10000},
};

// An infinite upper end can never be exceeded by a finite value, so such rows only guard against
// negative numbers.
constexpr ValueRange kFloatRanges[] = {
    {Keys::LEVEL_UP_COUNTER_FLOAT, 0, kNoLimit},
    {Keys::REMAINING_IAP_DOUBLE_POWER_TIME, 0, kNoLimit},
    {Keys::REMAINING_IAP_DOUBLE_SPEED_TIME, 0, kNoLimit},
    {Keys::REMAINING_IAP_QUADRUPLE_POWER_TIME, 0, kNoLimit},
    {Keys::REMAINING_IAP_QUADRUPLE_SPEED_TIME, 0, kNoLimit},
    {Keys::RED_TEAM_REWARD_TIMER, 0, kNoLimit},
    {Keys::BLUE_TEAM_REWARD_TIMER, 0, kNoLimit},
    {Keys::YELLOW_TEAM_REWARD_TIMER, 0, kNoLimit},
    {Keys::RED_TEAM_SPEED_MOD, 0, kNoLimit},
    {Keys::BLUE_TEAM_SPEED_MOD, 0, kNoLimit},
    {Keys::YELLOW_TEAM_SPEED_MOD, 0, kNoLimit},
    {Keys::PROGRESS_PERCENTAGE, 0, 100},
    {Keys::SEGMENT_DATA_SIZE_GIRDER, 0, 1},
    {Keys::SEGMENT_DATA_SIZE_CONCRETE, 0, 1},
    {Keys::ASPHALT_SIZE, 0, kNoLimit},
};

// Returns null when no constant starts the key. An empty key matches nothing, because a constant
// must be longer than the best length so far, which begins at 0; LoadBigNumber relies on this to
// read its groups without a range.
const ValueRange* FindRange(std::span<const ValueRange> table, std::string_view key) {
    const ValueRange* best = nullptr;
    size_t bestLength = 0;
    for (const ValueRange& range : table) {
        const std::string_view constant(range.key);
        if (constant.size() > bestLength && key.substr(0, constant.size()) == constant) {
            best = &range;
            bestLength = constant.size();
        }
    }
    return best;
}

// Covers the three kinds an entry is tested for here. Text is cut after 40 bytes so that a long
// damaged entry cannot flood the log line.
std::string Describe(const PreferenceValue& value) {
    if (const int32_t* number = std::get_if<int32_t>(&value)) {
        return fmt::format("the integer {}", *number);
    }
    if (const float* real = std::get_if<float>(&value)) {
        return fmt::format("the number {}", *real);
    }
    const std::string& text = std::get<std::string>(value);
    return fmt::format("the text \"{}{}\"", text.substr(0, 40), text.size() > 40 ? "..." : "");
}

// One warning per damaged entry: the next reads of it stay quiet until it is written again.
template <class Safe>
void Report(const std::string& storedKey, std::string_view problem, const Safe& safe) {
    // The store remembers which keys were reported, so the full stored key has to be passed: with
    // the caller's key alone, the eleven groups of one BigNumber would share a single warning.
    if (Store().FirstReport(storedKey)) {
        Log::Warningf("Saved entry {} {}; using {}", storedKey, problem, safe);
    }
}

// An absent entry is only worth a line when the store left a damaged row of it out.
template <class Safe>
void ReportIfUnreadable(const std::string& storedKey, const Safe& safe) {
    if (const std::string* note = Store().UnreadableEntry(storedKey)) {
        Report(storedKey, fmt::format("is unreadable ({})", *note), safe);
    }
}

// An integer entry under this stored key: its value inside the key's range, the default when
// it is absent, unreadable or of another kind.
int32_t CheckedInt(const std::string& storedKey, std::string_view key, int32_t defaultValue) {
    // The default is handed back as given, without a range check, so a caller may use a value
    // outside the range to recognise an absent entry.
    const PreferenceValue* value = Store().Find(storedKey);
    if (value == nullptr) {
        ReportIfUnreadable(storedKey, defaultValue);
        return defaultValue;
    }
    const int32_t* number = std::get_if<int32_t>(value);
    if (number == nullptr) {
        Report(storedKey, fmt::format("holds {} where an integer belongs", Describe(*value)), defaultValue);
        return defaultValue;
    }
    const ValueRange* range = FindRange(kIntRanges, key);
    if (range == nullptr) {
        return *number;
    }
    // For a key with the range 1 to 10000, a stored 0 is read as 1 and a stored 20000 as 10000,
    // while a stored 250 passes unchanged.
    if (*number < range->low) {
        const int32_t low = static_cast<int32_t>(range->low);
        Report(storedKey, fmt::format("holds {}, below {}", *number, low), low);
        return low;
    }
    if (*number > range->high) {
        const int32_t high = static_cast<int32_t>(range->high);
        Report(storedKey, fmt::format("holds {}, above {}", *number, high), high);
        return high;
    }
    return *number;
}

}  // namespace

void BridgeSaveLoadManager::SaveInt(std::string_view key, int value) { Store().SetInt(StoredKey(key), value); }

int BridgeSaveLoadManager::LoadInt(std::string_view key, int defaultValue) {
    return CheckedInt(StoredKey(key), key, defaultValue);
}

void BridgeSaveLoadManager::SaveFloat(std::string_view key, float value) { Store().SetFloat(StoredKey(key), value); }

namespace {

// Through a slot: nothing when the store holds this very value at the slot's entry; otherwise
// the plain save under the key storedKey() builds, and the slot learns where the entry now is.
template <typename Value, typename KeyBuilder>
void SaveThroughSlot(const KeyBuilder& storedKey, Value value, BridgeSaveLoadManager::SavedSlot& slot) {
    // A slot does not know its key, so each entry needs its own. If a slot that last saved 5 under
    // one key were reused for another, saving 5 there would return early and write nothing.
    PreferenceStore& store = Store();
    // The generation has to match before the pointer is followed: a differing one means the
    // store's entries have changed since the slot was filled, and the pointer may no longer lead
    // to this entry.
    if (slot.value != nullptr && slot.generation == store.EntriesGeneration()) {
        const Value* held = std::get_if<Value>(static_cast<const PreferenceValue*>(slot.value));
        // An entry of another kind gives null here and is overwritten. A NaN never equals itself,
        // so it is written on every call.
        if (held != nullptr && *held == value) {
            return;  // the store would keep what it holds
        }
    }
    // The key is built only at this point, so the early return above costs no string work at all.
    const std::string& key = storedKey();
    if constexpr (std::is_same_v<Value, float>) {
        store.SetFloat(key, value);
    } else {
        store.SetInt(key, value);
    }
    // Taken after the write, because the entry may not have existed before it, and the generation
    // must be the one under which this pointer was obtained.
    slot.value = store.Find(key);
    slot.generation = store.EntriesGeneration();
}

}  // namespace

void BridgeSaveLoadManager::SaveFloat(std::string_view key, float value, SavedSlot& slot) {
    SaveThroughSlot([key]() -> const std::string& { return StoredKey(key); }, value, slot);
}

void BridgeSaveLoadManager::SaveInt(std::string_view key, int value, SavedSlot& slot) {
    SaveThroughSlot([key]() -> const std::string& { return StoredKey(key); }, static_cast<int32_t>(value), slot);
}

void BridgeSaveLoadManager::SaveBool(std::string_view key, bool value, SavedSlot& slot) {
    SaveInt(key, FromBoolToInt(value), slot);
}

// Each group has its own slot, so a change from 1,240,105 to 1,240,205 writes group 0 alone and
// leaves the other ten entries untouched.
void BridgeSaveLoadManager::SaveBigNumber(std::string_view key, const BigNumber& value, SavedBigNumberSlots& slots) {
    for (int group = 0; group < BigNumber::kGroupCount; ++group) {
        SaveThroughSlot([key, group]() -> const std::string& { return StoredKey(key, GroupSuffix(group)); },
                        value.numbersList[group], slots[group]);
    }
}

float BridgeSaveLoadManager::LoadFloat(std::string_view key, float defaultValue) {
    const std::string& storedKey = StoredKey(key);
    const PreferenceValue* value = Store().Find(storedKey);
    if (value == nullptr) {
        ReportIfUnreadable(storedKey, defaultValue);
        return defaultValue;
    }
    // Kinds are not converted: an entry holding the integer 5 does not load as 5.0 but gives the
    // default.
    const float* real = std::get_if<float>(value);
    if (real == nullptr) {
        Report(storedKey, fmt::format("holds {} where a number belongs", Describe(*value)), defaultValue);
        return defaultValue;
    }
    // A NaN or an infinity would poison the game's arithmetic from here on.
    if (!std::isfinite(*real)) {
        Report(storedKey, fmt::format("holds {}", *real), defaultValue);
        return defaultValue;
    }
    // The finite check has to come first, since a NaN fails both comparisons below and would pass
    // through as if it were in range. With the range 0 to 100, a stored 130 is read as 100.
    const ValueRange* range = FindRange(kFloatRanges, key);
    if (range != nullptr && *real < range->low) {
        const float low = static_cast<float>(range->low);
        Report(storedKey, fmt::format("holds {}, below {}", *real, low), low);
        return low;
    }
    if (range != nullptr && *real > range->high) {
        const float high = static_cast<float>(range->high);
        Report(storedKey, fmt::format("holds {}, above {}", *real, high), high);
        return high;
    }
    return *real;
}

void BridgeSaveLoadManager::SaveString(std::string_view key, std::string_view value) {
    Store().SetString(StoredKey(key), value);
}

std::string BridgeSaveLoadManager::LoadString(std::string_view key, std::string_view defaultValue) {
    const std::string& storedKey = StoredKey(key);
    // The entry belongs to the store; the text is returned as a copy, so the caller's string does
    // not depend on later saves.
    const PreferenceValue* value = Store().Find(storedKey);
    if (value == nullptr) {
        ReportIfUnreadable(storedKey, fmt::format("\"{}\"", defaultValue));
        return std::string(defaultValue);
    }
    const std::string* text = std::get_if<std::string>(value);
    if (text == nullptr) {
        Report(storedKey, fmt::format("holds {} where a text belongs", Describe(*value)),
               fmt::format("\"{}\"", defaultValue));
        return std::string(defaultValue);
    }
    return *text;
}

void BridgeSaveLoadManager::SaveBool(std::string_view key, bool value) { SaveInt(key, FromBoolToInt(value)); }

// The default makes the trip through an integer and back, so a bool entry gets the same kind check
// and warnings as an integer one.
bool BridgeSaveLoadManager::LoadBool(std::string_view key, bool defaultValue) {
    return FromIntToBool(LoadInt(key, FromBoolToInt(defaultValue)));
}

// Zero groups are written too. Going from 1,000,000 to 999, the old 1 in group 2 would otherwise
// remain and the amount would load as 1,000,999. The value 1,240,105 is stored as 105, 240 and 1
// under the suffixes "0", "1" and "2", with 0 under the rest.
void BridgeSaveLoadManager::SaveBigNumber(std::string_view key, const BigNumber& value) {
    for (int group = 0; group < BigNumber::kGroupCount; ++group) {
        Store().SetInt(StoredKey(key, GroupSuffix(group)), value.numbersList[group]);
    }
}

BigNumber BridgeSaveLoadManager::LoadBigNumber(std::string_view key, const BigNumber& defaultValue) {
    BigNumber value;
    for (int group = 0; group < BigNumber::kGroupCount; ++group) {
        // Each group falls back by itself: with a zero default, 1,240,105 whose group 1 is
        // unreadable loads as 1,000,105, not as zero.
        const int32_t groupDefault = defaultValue.numbersList[group];
        const std::string& storedKey = StoredKey(key, GroupSuffix(group));
        int32_t amount = CheckedInt(storedKey, {}, groupDefault);
        // No amount has a negative group; above 999 it is still a number (the next
        // arithmetic carries it), so that is kept as stored.
        if (amount < 0) {
            Report(storedKey, fmt::format("holds {}, a negative group", amount), groupDefault);
            amount = groupDefault;
        }
        value.SetNum(group, amount);
    }
    return value;
}

BigNumber BridgeSaveLoadManager::LoadBigNumber(std::string_view key) { return LoadBigNumber(key, BigNumber()); }

void BridgeSaveLoadManager::SaveDateTime(std::string_view key, TimePoint moment) {
    SaveString(key, std::to_string(ToDateTimeBinary(moment)));
}

std::optional<BridgeSaveLoadManager::TimePoint> BridgeSaveLoadManager::LoadDateTime(std::string_view key) {
    // With an empty default, an absent entry and an empty text look alike, and both give no moment
    // without a further warning below.
    const std::string text = LoadString(key, "");
    std::optional<TimePoint> moment = ParseDateTime(text);
    if (!moment && !text.empty()) {
        Report(StoredKey(key), fmt::format("holds \"{}\", not a saved moment", text.substr(0, 40)), "none");
    }
    return moment;
}

BridgeSaveLoadManager::TimePoint BridgeSaveLoadManager::LoadDateTime(std::string_view key, TimePoint defaultValue) {
    return LoadDateTime(key).value_or(defaultValue);
}

void BridgeSaveLoadManager::Flush() { Store().Flush(); }

int BridgeSaveLoadManager::AddSnapshotWriter(std::function<void()> writer) {
    // Registration is a static call on PreferenceStore and does not go through the current store.
    // The returned id is what RemoveSnapshotWriter needs later.
    return PreferenceStore::AddSnapshotWriter(std::move(writer));
}

void BridgeSaveLoadManager::RemoveSnapshotWriter(int id) { PreferenceStore::RemoveSnapshotWriter(id); }

void BridgeSaveLoadManager::DeleteAll() { Store().DeleteAll(); }

// Rounds down to whole ticks of 100 ns, so finer detail is lost. The marker sets the sign bit,
// which makes saved numbers negative: 1970-01-01 00:00 UTC becomes -8602016068854775808. The
// moment must not lie before the year 1, or the tick count would itself be negative and spill into
// the marker bits.
int64_t BridgeSaveLoadManager::ToDateTimeBinary(TimePoint moment) {
    const int64_t ticks = std::chrono::floor<Ticks>(moment.time_since_epoch()).count() + kUnixEpochTicks;
    return static_cast<int64_t>(static_cast<uint64_t>(ticks) | kLocalMarker);
}

std::optional<BridgeSaveLoadManager::TimePoint> BridgeSaveLoadManager::FromDateTimeBinary(int64_t binary) {
    const uint64_t bits = static_cast<uint64_t>(binary);
    // Top bits of 00 or 11 are refused, so a plain small number such as 12345 is not taken for a
    // moment.
    const uint64_t kind = bits & ~kTicksMask;
    if (kind != kLocalMarker && kind != kUtcMarker) {
        return std::nullopt;
    }

    // Both kinds hold UTC ticks. Only moments from 1970 on that the clock can hold are usable:
    // anything else is not a save of this game, and could overflow when subtracted from now.
    const int64_t sinceUnixEpoch = static_cast<int64_t>(bits & kTicksMask) - kUnixEpochTicks;
    // The clock may count in finer units than ticks, so the limit is worked out in ticks and
    // checked before the conversion, which could overflow otherwise.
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
    // The number must fill the whole text: "12x", a leading space or plus sign, and numbers beyond
    // 64 bits are all refused. A leading minus is accepted, as saved moments need it.
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return FromDateTimeBinary(binary);
}

// The constant must stay in front, since the range lookup matches the start of the key. These
// builders leave out the prefix, which is added on saving and loading; changing the layout of a
// key would cut off entries already saved under it.
std::string BridgeSaveLoadManager::BridgeKey(std::string_view key, std::string_view bridgeName) {
    std::string result(key);
    result.append(bridgeName);
    return result;
}

std::string BridgeSaveLoadManager::SegmentKey(std::string_view key, std::string_view bridgeName, int coordX,
                                              int coordZ) {
    std::string result = BridgeKey(key, bridgeName);
    result.append(std::to_string(coordX));
    // Keeps the coordinates apart: without the separator, (1, 12) and (11, 2) would both end in
    // "112", while now they end in "1_12" and "11_2".
    result.push_back('_');
    result.append(std::to_string(coordZ));
    return result;
}

// Begins with ASPHALT_SIZE, so a float loaded under this key still gets that constant's lower
// bound of 0.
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

// The tag comes before the bridge name, so one bridge can keep a separate entry for each tag.
std::string BridgeSaveLoadManager::ShownOnceKey(std::string_view tag, std::string_view bridgeName) {
    std::string result(IS_DONE_SHOWN);
    result.append(tag);
    result.append(bridgeName);
    return result;
}

}  // namespace bw
