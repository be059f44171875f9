/*
 * Answers questions about the device from SDL when it is running and from the process environment
 * otherwise, and keeps the values set by the engine in one shared ServicesState. Locale text from
 * both sources goes through LanguageFromLocale and LocaleFromString, so callers get one form
 * whichever source replied. OpenUrl screens an address with IsOpenableUrl before it logs or
 * launches it. The setters change the shared state without locking, and later queries simply read
 * it.
 */
#include "engine/platform/platform_services.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <SDL.h>

#include "engine/core/log.h"

namespace bw {

namespace {

struct ServicesState {
    bool launchesUrls = false;
    glm::ivec2 screenSize{0, 0};
    std::chrono::seconds clockOffset{0};
    bool coldStartResume = false;
};

// Built on first use, so it also works when called from another file's static initialisation.
ServicesState& State() {
    static ServicesState state;
    return state;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Printable ASCII minus the characters that may never appear in a URL (space, quotes,
// angle brackets, backslash, caret, backquote, braces, bar).
bool IsUrlCharacter(char c) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned they fail the second. Either way, non-ASCII text has to be percent-encoded.
    if (c <= 0x20 || c >= 0x7F) {
        return false;
    }
    constexpr std::string_view kForbidden = "\"<>\\^`{|}";
    return kForbidden.find(c) == std::string_view::npos;
}

std::string LanguageFromSdl() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (locales == nullptr) {
        return "";
    }
    std::string language;
    // SDL lists locales by preference and ends with an entry whose language is null. The first one
    // that parses wins; a three-letter code such as "fil" gives an empty string and the search
    // goes on.
    for (const SDL_Locale* locale = locales; locale->language != nullptr && language.empty(); ++locale) {
        language = PlatformServices::LanguageFromLocale(locale->language);
    }
    // The list belongs to the caller and is released in one piece, after the last use of its
    // strings.
    SDL_free(locales);
    return language;
}

std::string LocaleFromSdl() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (locales == nullptr) {
        return "";
    }
    std::string found;
    for (const SDL_Locale* locale = locales; locale->language != nullptr && found.empty(); ++locale) {
        // Joined to "zh_TW" form and parsed again, so SDL's answer obeys the same rules as one
        // from the environment. The country may be null.
        std::string text = locale->language;
        if (locale->country != nullptr && locale->country[0] != '\0') {
            text += std::string("_") + locale->country;
        }
        found = PlatformServices::LocaleFromString(text);
    }
    SDL_free(locales);
    return found;
}

}  // namespace

std::string PlatformServices::SystemLocale() {
    // SDL_WasInit(0) returns the mask of all initialised subsystems; zero means SDL is not
    // running, and the environment answers instead.
    if (SDL_WasInit(0) != 0) {
        std::string locale = LocaleFromSdl();
        if (!locale.empty()) {
            return locale;
        }
    }
    return LocaleFromEnvironment();
}

std::string PlatformServices::LocaleFromString(std::string_view locale) {
    // A non-empty code also protects the cuts below: it proves two leading letters, so position 2
    // exists and a '.' or '@' cannot come before it. For "zh_TW.UTF-8" the dot is at 5, which
    // leaves 5 - 2 = 3 characters, "_TW".
    std::string code = LanguageFromLocale(locale);
    if (code.empty()) {
        return "";
    }
    // The region and script subtags, up to the codeset or modifier.
    const std::string_view rest = locale.substr(2, locale.find_first_of(".@") == std::string_view::npos
                                                       ? std::string_view::npos
                                                       : locale.find_first_of(".@") - 2);
    size_t start = 0;
    // Walks the subtags: "-Hant-HK" adds "_Hant" and then "_HK". Runs of separators collapse into
    // one underscore.
    while (start < rest.size()) {
        if (rest[start] == '_' || rest[start] == '-') {
            ++start;
            continue;
        }
        // The last part has no separator after it, so the search returns npos and the minimum
        // clamps it to the end.
        const size_t end = std::min(rest.find_first_of("_-", start), rest.size());
        const std::string_view part = rest.substr(start, end - start);
        // An odd character ends the walk, and the parts gathered so far are kept.
        if (!std::all_of(part.begin(), part.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) {
            break;
        }
        code += '_';
        // Copied with its case unchanged; only the language is lowered, so "ZH_tw" becomes
        // "zh_tw".
        code += part;
        start = end;
    }
    return code;
}

std::string PlatformServices::LocaleFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first non-empty variable settles the answer even when it does not parse: LC_ALL=C
        // gives "en" without a look at LANG=de_DE.
        if (value != nullptr && value[0] != '\0') {
            std::string locale = LocaleFromString(value);
            return locale.empty() ? "en" : locale;
        }
    }
    return "en";
}

std::string PlatformServices::AppVersion() { return BW_VERSION; }

std::string PlatformServices::SystemLanguage() {
    if (SDL_WasInit(0) != 0) {
        std::string language = LanguageFromSdl();
        if (!language.empty()) {
            return language;
        }
    }
    return LanguageFromEnvironment();
}

std::string PlatformServices::LanguageFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier], or the BCP 47 form language-territory.
    size_t end = locale.find_first_of("_-.@");
    // Without a separator, end is npos and the whole text is taken. The length test then turns
    // away "C", "POSIX" and the empty string.
    std::string_view language = locale.substr(0, end);
    if (language.size() != 2) {
        return "";
    }
    std::string code;
    for (char c : language) {
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            return "";
        }
        code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return code;
}

// Must keep the same variable order as LocaleFromEnvironment, or language and locale could come
// from different settings.
std::string PlatformServices::LanguageFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') {
            std::string language = LanguageFromLocale(value);
            return language.empty() ? "en" : language;
        }
    }
    return "en";
}

bool PlatformServices::IsOpenableUrl(std::string_view url) {
    std::string_view rest;
    if (StartsWithNoCase(url, "https://")) {
        rest = url.substr(8);
    } else if (StartsWithNoCase(url, "http://")) {
        rest = url.substr(7);
    } else if (StartsWithNoCase(url, "mailto:")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    return !rest.empty() && std::all_of(url.begin(), url.end(), IsUrlCharacter);
}

bool PlatformServices::OpenUrl(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Log::Warningf("open url refused (only http, https and mailto addresses open): \"{}\"", url);
        return false;
    }
    Log::Infof("open url: {}", url);
    // With launching off, an accepted address still returns true, so true does not prove that
    // anything opened.
    if (!State().launchesUrls) {
        return true;
    }
    // SDL starts the desktop's opener directly (fork and exec), never through a shell.
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warningf("open url failed: {}", SDL_GetError());
        return false;
    }
    return true;
}

void PlatformServices::Vibrate() { Log::Info("vibrate (no vibration motor on desktop)"); }

glm::ivec2 PlatformServices::ScreenSize() {
    glm::ivec2 size = State().screenSize;
    // Both sides must be positive: 800 by 0 gives the nominal size, so callers never get a zero
    // side.
    return size.x > 0 && size.y > 0 ? size : kNominalScreenSize;
}

void PlatformServices::SetLaunchesUrls(bool launches) { State().launchesUrls = launches; }

bool PlatformServices::LaunchesUrls() { return State().launchesUrls; }

void PlatformServices::SetScreenSize(glm::ivec2 size) { State().screenSize = size; }

std::chrono::system_clock::time_point PlatformServices::Now() {
    return std::chrono::system_clock::now() + State().clockOffset;
}

void PlatformServices::SetClockOffset(std::chrono::seconds offset) { State().clockOffset = offset; }

std::chrono::seconds PlatformServices::ClockOffset() { return State().clockOffset; }

bool PlatformServices::TakeColdStartResume() {
    const bool pending = State().coldStartResume;
    State().coldStartResume = false;
    return pending;
}

void PlatformServices::SetColdStartResume(bool pending) { State().coldStartResume = pending; }

}  // namespace bw
