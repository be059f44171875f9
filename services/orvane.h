#pragma once
// Orvane: the maker SDK's constants, its log hook and its first-run settings.
//
//     if (orvane::Settings::IsFirstRun) ...;
//     Log::Info(Orvane::ColoredText(0x00, 0xFF, 0x00, "started"));   // "<color=#00FF00>started</color>"

#include <cstdint>
#include <string>
#include <string_view>

namespace bw {

struct Orvane {
    static constexpr const char* Version = "1.5.0";
    static constexpr const char* SkipTag = "skip";

    // A hook for the SDK's own messages; it does nothing.
    static void WriteLogMessage(std::string_view message) { (void)message; }
    // "<color=#RRGGBB>text</color>" of the three bytes.
    static std::string ColoredText(uint8_t red, uint8_t green, uint8_t blue, std::string_view text);
};

namespace orvane {

// The SDK's first-run state, under its own keys of the preference store: "vibro" and "sound"
// (1 = on) and "start_game_stamp" (the first start's date). Not the game's sound and vibration
// switches, which are the settings panel's.
struct Settings {
    static inline bool VibrationIsActive = true;
    static inline bool SoundIsActive = true;
    static inline bool IsFirstRun = false;

    // Reads the switches when both keys exist; otherwise this is the first run: both on, stored,
    // with today's date.
    static void DetectFirstRun();
    // Today as a short date, "12/25/2026".
    static std::string ShortDate();

    static constexpr const char* kVibrationKey = "vibro";
    static constexpr const char* kSoundKey = "sound";
    static constexpr const char* kStartStampKey = "start_game_stamp";
};

}  // namespace orvane

}  // namespace bw
