#pragma once
// BridgeSaveLoadManager: the only way game code reaches the preference store.
//
// Every operation takes the key without the prefix and stores it under PREFIX + key in
// PreferenceStore::Current(). Saving changes the store's memory image only; Flush() writes it.
//
//     BridgeSaveLoadManager::SaveBigNumber(BridgeSaveLoadManager::CURRENCY, balance);
//     BigNumber balance = BridgeSaveLoadManager::LoadBigNumber(BridgeSaveLoadManager::CURRENCY,
//                                                              BridgeSaveLoadManager::DefaultCurrency());
//     int power = BridgeSaveLoadManager::LoadInt(
//         BridgeSaveLoadManager::BridgeKey(BridgeSaveLoadManager::WORKER_LEVEL_POWER_RED, bridgeName), 1);
//
// Encodings:
//  - boolean: an int entry, 1 or 0; only exactly 1 reads as true (2 reads false).
//  - BigNumber: eleven int entries key + "0" .. key + "10", one per group; a missing group takes
//    the default's group. A stored group above 999 is kept as stored, the way
//    BigNumber::SetNum(group, amount) keeps it; the next arithmetic normalises it by carry. A
//    negative group takes the default's group.
//  - float: reading a NaN or infinite entry gives the default, so a hand-edited timer or
//    position cannot poison the game's arithmetic.
//  - date-time: a string entry holding, in decimal, the 64-bit binary form of a local time:
//    the moment in UTC as 100-ns ticks since 0001-01-01 00:00, with the top bit set as the
//    local-time marker. The C++ side is an instant (system_clock::time_point); converting it to
//    local time and back cancels out, and the game only subtracts it from now. "" means never
//    written; so does a string that is not such a number, or a moment outside 1970..2262 (the
//    range a system_clock::time_point can hold with room to subtract it from now).
//
// Damaged values: an entry of another kind than its key's (a balance group stored as text),
// a row the store could not read (NULL, an unknown kind, an integer beyond 32 bits), a NaN or
// infinity, or a value outside what its key can hold (a negative asphalt length, a percentage
// above 100; the ranges are in the .cpp) reads as a safe value: the caller's default, or the
// nearest end of the range. Each such entry writes one warning naming the stored key and the
// value used ("Saved entry WORKERDIAMONDS holds -5, below 0; using 0"), once until it is
// written again.
//
// Main thread only, like the store.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/big_number.h"

namespace bw {

class BridgeSaveLoadManager {
public:
    using Clock = std::chrono::system_clock;
    using TimePoint = Clock::time_point;

    // ---- Values ----

    static void SaveInt(std::string_view key, int value);
    static int LoadInt(std::string_view key, int defaultValue);

    static void SaveFloat(std::string_view key, float value);
    static float LoadFloat(std::string_view key, float defaultValue);
    // For a key saved every frame or every flush: where the store keeps its value. Saving
    // through it does what the plain save does, but a value the store already holds costs a
    // comparison, not a lookup.
    struct SavedSlot {
        const void* value = nullptr;  // the store's PreferenceValue
        uint64_t generation = 0;      // the store's EntriesGeneration() when it was found
    };
    using SavedFloatSlot = SavedSlot;
    using SavedBigNumberSlots = std::array<SavedSlot, BigNumber::kGroupCount>;
    static void SaveFloat(std::string_view key, float value, SavedSlot& slot);
    static void SaveInt(std::string_view key, int value, SavedSlot& slot);
    static void SaveBool(std::string_view key, bool value, SavedSlot& slot);
    static void SaveBigNumber(std::string_view key, const BigNumber& value, SavedBigNumberSlots& slots);

    static void SaveString(std::string_view key, std::string_view value);
    static std::string LoadString(std::string_view key, std::string_view defaultValue);

    static void SaveBool(std::string_view key, bool value);
    static bool LoadBool(std::string_view key, bool defaultValue);

    static void SaveBigNumber(std::string_view key, const BigNumber& value);
    static BigNumber LoadBigNumber(std::string_view key, const BigNumber& defaultValue);
    static BigNumber LoadBigNumber(std::string_view key);

    static void SaveDateTime(std::string_view key, TimePoint moment);
    // Empty when the entry was never written or cannot be read as a moment.
    static std::optional<TimePoint> LoadDateTime(std::string_view key);
    static TimePoint LoadDateTime(std::string_view key, TimePoint defaultValue);

    // Writes the store to disk now (unless an earlier failure's back-off is still running).
    // The snapshot writers run first.
    static void Flush();
    // A writer the store runs at the start of every flush, so state kept elsewhere reaches
    // the disk with each flush (the game manager writes its whole state). It saves, never
    // flushes. Returns an id for removal.
    static int AddSnapshotWriter(std::function<void()> writer);
    static void RemoveSnapshotWriter(int id);
    // Deletes every entry of the store, with or without the prefix (the game's restart).
    static void DeleteAll();

    static bool FromIntToBool(int value) { return value == 1; }
    static int FromBoolToInt(bool value) { return value ? 1 : 0; }

    // ---- Date-time form ----

    // The binary form of the moment as a local time (UTC ticks with the local-time marker).
    static int64_t ToDateTimeBinary(TimePoint moment);
    // Reads a binary form marked local or UTC; empty for other forms and unusable moments.
    static std::optional<TimePoint> FromDateTimeBinary(int64_t binary);
    // The stored text: a decimal signed 64-bit number and nothing else.
    static std::optional<TimePoint> ParseDateTime(std::string_view text);

    // ---- Key forms (results are keys without the prefix) ----

    // Per bridge: key + bridgeName.
    static std::string BridgeKey(std::string_view key, std::string_view bridgeName);
    // Per segment: key + bridgeName + coordX + "_" + coordZ.
    static std::string SegmentKey(std::string_view key, std::string_view bridgeName, int coordX, int coordZ);
    // ASPHALT_SIZE + bridgeName + "_asphalt".
    static std::string AsphaltKey(std::string_view bridgeName);
    // BUILDING_UPGRADE_DONE + bridgeName + "_" + decorationIndex.
    static std::string DecorationKey(std::string_view bridgeName, int decorationIndex);
    // IS_DONE_SHOWN + tag + bridgeName, tag one of the SHOWN_TAG_ constants.
    static std::string ShownOnceKey(std::string_view tag, std::string_view bridgeName);

    // ---- Read defaults that are not a plain number ----

    // A fresh install's balance.
    static BigNumber DefaultCurrency() { return BigNumber(500); }

    // ---- Keys ----

    static constexpr const char* PREFIX = "WORKER";

    // Global keys.
    static constexpr const char* TIMESTAMP = "TIMESTAMP";
    static constexpr const char* CURRENCY = "CURRENCY";
    static constexpr const char* DIAMONDS = "DIAMONDS";
    static constexpr const char* LEVEL_UP_COUNTER = "LEVEL_UP_COUNTER";
    static constexpr const char* LEVEL_UP_COUNTER_FLOAT = "LEVEL_UP_COUNTER_FLOAT";
    static constexpr const char* PLAYER_LEVEL = "PLAYER_LEVEL";
    static constexpr const char* AD_REWARD_COUNTER = "AD_REWARD_COUNTER";
    static constexpr const char* INFINITE_DIAMONDS = "INFINITE_DIAMONDS";
    static constexpr const char* NO_ADS = "NO_ADS";
    static constexpr const char* SHOP_DOUBLE_CASH = "SHOP_DOUBLE_CASH";
    static constexpr const char* FINANCE_MANAGER_ACTIVE = "FINANCE_MANAGER_ACTIVE";
    static constexpr const char* CONSTRUCTION_MANAGER_ACTIVE = "CONSTRUCTION_MANAGER_ACTIVE";
    static constexpr const char* REMAINING_IAP_DOUBLE_POWER_TIME = "REMAINING_IAP_DOUBLE_POWER_TIME";
    static constexpr const char* REMAINING_IAP_DOUBLE_SPEED_TIME = "REMAINING_IAP_DOUBLE_SPEED_TIME";
    static constexpr const char* REMAINING_IAP_QUADRUPLE_POWER_TIME = "REMAINING_IAP_QUADRUPLE_POWER_TIME";
    static constexpr const char* REMAINING_IAP_QUADRUPLE_SPEED_TIME = "REMAINING_IAP_QUADRUPLE_SPEED_TIME";
    static constexpr const char* CURRENT_LEVEL_INDEX = "CURRENT_LEVEL_INDEX";
    static constexpr const char* DAILY_REWARD_TIME = "DAILY_REWARD_TIME";
    static constexpr const char* SETTINGS_MUSIC = "SETTINGS_MUSIC";
    static constexpr const char* SETTINGS_SOUND = "SETTINGS_SOUND";
    static constexpr const char* SETTINGS_VIBRATION = "SETTINGS_VIBRATION";
    static constexpr const char* SETTINGS_ANALYTICS = "SETTINGS_ANALYTICS";
    static constexpr const char* RATE_US_SEEN_FIRST_TIME = "RATE_US_SEEN_FIRST_TIME";
    static constexpr const char* RATE_US_COMPLETE = "RATE_US_COMPLETE";
    static constexpr const char* TUTORIAL_DONE = "TUTORIAL_DONE";
    static constexpr const char* TUTORIAL_STATE_INDEX = "TUTORIAL_STATE_INDEX";
    static constexpr const char* TUTORIAL_FIRST_GIRDER = "TUTORIAL_FIRST_GIRDER";
    static constexpr const char* TUTORIAL_FIRST_ROW = "TUTORIAL_FIRST_ROW";
    static constexpr const char* TUTORIAL_RED_WORKER = "TUTORIAL_RED_WORKER";
    static constexpr const char* TUTORIAL_BLUE_WORKER = "TUTORIAL_BLUE_WORKER";
    static constexpr const char* TUTORIAL_YELLOW_WORKER = "TUTORIAL_YELLOW_WORKER";
    static constexpr const char* TUTORIAL_CAM_FOLLOW = "TUTORIAL_CAM_FOLLOW";
    static constexpr const char* TUTORIAL_RED_TAB = "TUTORIAL_RED_TAB";
    static constexpr const char* TUTORIAL_BLUE_TAB = "TUTORIAL_BLUE_TAB";
    static constexpr const char* TUTORIAL_YELLOW_TAB = "TUTORIAL_YELLOW_TAB";
    static constexpr const char* WHEEL_SPINS_TIME = "WHEEL_SPINS_TIME";
    // Declared names that nothing reads or writes.
    static constexpr const char* LAYER_PHASE = "LAYER_PHASE";
    static constexpr const char* WHEEL_SPINS_COUNT = "WHEEL_SPINS_COUNT";
    static constexpr const char* SHIPPED_ORDERS = "SHIPPED_ORDERS";

    // Per-bridge keys (BridgeKey).
    static constexpr const char* GLOBAL_LEVEL_GAIN = "GLOBAL_LEVEL_GAIN";
    static constexpr const char* GLOBAL_LEVEL_SPEED = "GLOBAL_LEVEL_SPEED";
    static constexpr const char* WORKER_LEVEL_WORKERNUMBER_RED = "WORKER_LEVEL_WORKERNUMBER_RED";
    static constexpr const char* WORKER_LEVEL_WORKERNUMBER_BLUE = "WORKER_LEVEL_WORKERNUMBER_BLUE";
    static constexpr const char* WORKER_LEVEL_WORKERNUMBER_YELLOW = "WORKER_LEVEL_WORKERNUMBER_YELLOW";
    static constexpr const char* WORKER_LEVEL_POWER_RED = "WORKER_LEVEL_POWER_RED";
    static constexpr const char* WORKER_LEVEL_POWER_BLUE = "WORKER_LEVEL_POWER_BLUE";
    static constexpr const char* WORKER_LEVEL_POWER_YELLOW = "WORKER_LEVEL_POWER_YELLOW";
    static constexpr const char* WORKER_LEVEL_CRITICAL_RED = "WORKER_LEVEL_CRITICAL_RED";
    static constexpr const char* WORKER_LEVEL_CRITICAL_BLUE = "WORKER_LEVEL_CRITICAL_BLUE";
    static constexpr const char* WORKER_LEVEL_CRITICAL_YELLOW = "WORKER_LEVEL_CRITICAL_YELLOW";
    static constexpr const char* RED_TEAM_REWARD_TIMER = "RED_TEAM_REWARD_TIMER";
    static constexpr const char* BLUE_TEAM_REWARD_TIMER = "BLUE_TEAM_REWARD_TIMER";
    static constexpr const char* YELLOW_TEAM_REWARD_TIMER = "YELLOW_TEAM_REWARD_TIMER";
    static constexpr const char* RED_TEAM_SPEED_MOD = "RED_TEAM_SPEED_MOD";
    static constexpr const char* BLUE_TEAM_SPEED_MOD = "BLUE_TEAM_SPEED_MOD";
    static constexpr const char* YELLOW_TEAM_SPEED_MOD = "YELLOW_TEAM_SPEED_MOD";
    static constexpr const char* FIRST_TIME_THIS_LEVEL = "FIRST_TIME_THIS_LEVEL";
    static constexpr const char* MACHINE_BLUE_POS_X = "MACHINE_BLUE_POS_X";
    static constexpr const char* MACHINE_BLUE_POS_Z = "MACHINE_BLUE_POS_Z";
    static constexpr const char* MACHINE_YELLOW_POS_X = "MACHINE_YELLOW_POS_X";
    static constexpr const char* MACHINE_YELLOW_POS_Z = "MACHINE_YELLOW_POS_Z";
    static constexpr const char* PROGRESS_PERCENTAGE = "PROGRESS_PERCENTAGE";

    // Keys with longer forms.
    static constexpr const char* SEGMENT_DATA_SIZE_GIRDER = "SEGMENT_DATA_SIZE_GIRDER";      // SegmentKey
    static constexpr const char* SEGMENT_DATA_DONE_GIRDER = "SEGMENT_DATA_DONE_GIRDER";      // SegmentKey
    static constexpr const char* SEGMENT_DATA_SIZE_CONCRETE = "SEGMENT_DATA_SIZE_CONCRETE";  // SegmentKey
    static constexpr const char* SEGMENT_DATA_DONE_CONCRETE = "SEGMENT_DATA_DONE_CONCRETE";  // SegmentKey
    static constexpr const char* ASPHALT_SIZE = "ASPHALT_SIZE";                              // AsphaltKey
    static constexpr const char* BUILDING_UPGRADE_DONE = "BUILDING_UPGRADE_DONE";            // DecorationKey
    static constexpr const char* IS_DONE_SHOWN = "IS_DONE_SHOWN";                            // ShownOnceKey

    // Tags of the shown-once flags.
    static constexpr const char* SHOWN_TAG_RED = "red";
    static constexpr const char* SHOWN_TAG_BLUE = "blue";
    static constexpr const char* SHOWN_TAG_YELLOW = "yellow";
    static constexpr const char* SHOWN_TAG_CONFETTE = "confette";
    static constexpr const char* SHOWN_TAG_BUTTON_ANIM = "buttonAnim";
    static constexpr const char* SHOWN_TAG_DECO_ANIM = "decoAnim";
};

}  // namespace bw
