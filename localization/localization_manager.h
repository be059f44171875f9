#pragma once
// LocalizationManager: the languages of the game and the one in use. The language is chosen at
// each launch by the start scene, from the device's locale or the command line, and is not
// saved.
//
//   LocalizationManager::currentLanguageIndex = static_cast<int>(LocalizationLanguage::German);
//   LocalizationManager::LanguageForLocale("zh_TW");   // English: no Traditional Chinese table

#include <optional>
#include <string>
#include <string_view>

namespace bw {

// Also the index into the table of languages.
enum class LocalizationLanguage : int {
    English = 0,
    Korean = 1,
    Japanese = 2,
    German = 3,
    ChineseSimplified = 4,
    Portuguese = 5,
    French = 6,
    Russian = 7,
    Spanish = 8,
};

class LocalizationManager {
public:
    static constexpr int kLanguageCount = 9;

    // The LocalizationLanguage value in use.
    static inline int currentLanguageIndex = 0;

    static LocalizationLanguage CurrentLanguage() { return static_cast<LocalizationLanguage>(currentLanguageIndex); }

    // The language of a device locale ("de_DE", "zh_CN", "zh_Hant_HK"): Spanish, French, German,
    // Portuguese, Korean, Japanese, Russian by their codes; Chinese is Simplified Chinese unless
    // its region or script says Traditional (TW, HK, MO, Hant), which gets English, as does any
    // other language.
    static LocalizationLanguage LanguageForLocale(std::string_view locale);
    // "en", "ko", "ja", "de", "zh", "pt", "fr", "ru", "es" (also "zh-Hans", "zh_CN") to its
    // language; none for anything else.
    static std::optional<LocalizationLanguage> LanguageForCode(std::string_view code);
    // "English", "Korean", ... as the enumeration names them.
    static const char* LanguageName(LocalizationLanguage language);
};

}  // namespace bw
