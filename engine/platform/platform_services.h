#pragma once
// What the game asks of the device: its version, language, screen, vibration and the system
// browser. Safe to call with no window (headless, tests).

#include <chrono>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

namespace bw {

class PlatformServices {
public:
    static std::string AppVersion();

    // The device's language as an ISO 639-1 code ("de"), "en" when it cannot be told.
    static std::string SystemLanguage();
    // The device's language with its region or script when known ("zh_TW", "pt_BR", "zh_Hans",
    // "de"), "en" when it cannot be told. Tells Traditional from Simplified Chinese.
    static std::string SystemLocale();

    // Hands an http(s):// or mailto: address to the system, with no shell involved. Anything
    // else is refused with a warning. Returns false when refused.
    static bool OpenUrl(const std::string& url);

    // A short vibration; desktops have none, so it is only logged.
    static void Vibrate();

    // The drawable size of the game's window in pixels, or the nominal 540×960 with none.
    static glm::ivec2 ScreenSize();

    // The device's clock: the system clock moved by the clock offset (zero unless a test or
    // the BW_CLOCK_OFFSET_SECONDS variable moved it). Saved moments and time away read this.
    static std::chrono::system_clock::time_point Now();

    // True once after a cold start of the app (when the engine reports one): the app counts as
    // resumed from the moment it last saved. Later calls return false.
    static bool TakeColdStartResume();

    // --- set by the engine ---------------------------------------------------------------

    // While false (the default, and always in headless runs and tests) OpenUrl only logs
    // "open url: ..." and launches nothing.
    static void SetLaunchesUrls(bool launches);
    static bool LaunchesUrls();

    // The window reports its drawable size here; {0, 0} restores the nominal size.
    static void SetScreenSize(glm::ivec2 size);

    // Moves the device's clock (tests, a person checking the daily reward); zero restores it.
    static void SetClockOffset(std::chrono::seconds offset);
    static std::chrono::seconds ClockOffset();
    // Arms (or disarms) the one resume report of a cold start.
    static void SetColdStartResume(bool pending);

    // --- the pieces, for tests -----------------------------------------------------------

    // "de_DE.UTF-8" -> "de", "pt-BR" -> "pt", "C" / "POSIX" / "" / nonsense -> "".
    static std::string LanguageFromLocale(std::string_view locale);
    // The first of LC_ALL, LC_MESSAGES, LANG that is set and not empty, as a language; "en" else.
    static std::string LanguageFromEnvironment();
    // "zh_TW.UTF-8" -> "zh_TW", "zh-Hant-HK" -> "zh_Hant_HK", "de" -> "de"; "" when the
    // language part is not two letters.
    static std::string LocaleFromString(std::string_view locale);
    // The first of LC_ALL, LC_MESSAGES, LANG that is set and not empty, as a locale; "en" else.
    static std::string LocaleFromEnvironment();
    // True for http://, https:// and mailto: addresses made of URL characters only.
    static bool IsOpenableUrl(std::string_view url);

    static constexpr glm::ivec2 kNominalScreenSize{540, 960};
};

}  // namespace bw
