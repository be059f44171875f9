#include "localization/localization_manager.h"

#include <algorithm>
#include <cctype>

namespace bw {

namespace {

struct Code {
    const char* code;
    LocalizationLanguage language;
};

constexpr Code kCodes[] = {
    {"en", LocalizationLanguage::English},    {"ko", LocalizationLanguage::Korean},
    {"ja", LocalizationLanguage::Japanese},   {"de", LocalizationLanguage::German},
    {"zh", LocalizationLanguage::ChineseSimplified}, {"pt", LocalizationLanguage::Portuguese},
    {"fr", LocalizationLanguage::French},     {"ru", LocalizationLanguage::Russian},
    {"es", LocalizationLanguage::Spanish},
};

constexpr const char* kNames[LocalizationManager::kLanguageCount] = {
    "English", "Korean", "Japanese", "German", "ChineseSimplified", "Portuguese", "French", "Russian", "Spanish"};

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

// True when one of the subtags after the language ("zh_hant_hk": "hant", "hk") is subtag.
bool HasSubtag(const std::string& locale, std::string_view subtag) {
    const std::string_view tags = std::string_view(locale).substr(0, locale.find_first_of(".@"));
    size_t start = tags.find_first_of("_-");
    while (start != std::string_view::npos) {
        const size_t end = tags.find_first_of("_-", start + 1);
        if (tags.substr(start + 1, end == std::string_view::npos ? std::string_view::npos : end - start - 1) == subtag) {
            return true;
        }
        start = end;
    }
    return false;
}

}  // namespace

std::optional<LocalizationLanguage> LocalizationManager::LanguageForCode(std::string_view code) {
    const std::string lowered = Lowered(code.substr(0, 2));
    if (code.size() != 2 && (code.size() < 3 || (code[2] != '_' && code[2] != '-'))) {
        return std::nullopt;
    }
    for (const Code& entry : kCodes) {
        if (lowered == entry.code) {
            return entry.language;
        }
    }
    return std::nullopt;
}

LocalizationLanguage LocalizationManager::LanguageForLocale(std::string_view locale) {
    const std::string lowered = Lowered(locale);
    const std::optional<LocalizationLanguage> language = LanguageForCode(lowered.substr(0, lowered.find_first_of(".@")));
    if (!language) {
        return LocalizationLanguage::English;
    }
    if (*language == LocalizationLanguage::ChineseSimplified) {
        for (const char* traditional : {"hant", "tw", "hk", "mo"}) {
            if (HasSubtag(lowered, traditional)) {
                return LocalizationLanguage::English;
            }
        }
    }
    return *language;
}

const char* LocalizationManager::LanguageName(LocalizationLanguage language) {
    const int index = static_cast<int>(language);
    return index >= 0 && index < kLanguageCount ? kNames[index] : "English";
}

}  // namespace bw
