#pragma once
// LocalizationManager: the languages of the game and the one in use. The language is chosen at
// each launch by the start scene, from the device's locale or the command line, and is not
// saved.
//
//   LocalizationManager::currentLanguageIndex = static_cast<int>(LocalizationLanguage::German);
//   LocalizationManager::LanguageForLocale("zh_TW");   // English: no Traditional Chinese table

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A category kept with each text for authoring.
enum class LocalizationTextType : int { Menu = 0, Ingame = 1, Secret = 2, Subtitle = 3, Unknown = 4 };

// One text of one language.
struct LocalizationText {
    int textID = -1;
    LocalizationTextType textType = LocalizationTextType::Unknown;
    std::string localizedText;
};

// The texts of one language.
struct LocalizationLanguageData {
    LocalizationLanguage language = LocalizationLanguage::English;
    std::string languageString;
    int maxID = 0;  // one more than the highest textID ever added
    std::vector<LocalizationText> textList;
};

class LocalizationManager {
public:
    static constexpr int kLanguageCount = 9;
    // What a text that the current language lacks shows.
    static constexpr const char* kNotFound = "LocalizedTextNotFound";

    // The table: element i holds language i.
    std::vector<LocalizationLanguageData> localizationData;

    // The loaded table (from assets/localization on the first call, kept for the run). A missing
    // or malformed file stops the game with a message naming the file and the line.
    static LocalizationManager& GetManager();
    // The text of the current language, prepared: "<br>" becomes a line break and the finance
    // manager's placeholders ("<fmlevelUp>", "<fmOffline>", "<fmGiftbox>") the extra half of the
    // amount the interface shows. kNotFound when the language has no such text.
    std::string GetLocalizedString(int textID) const;
    // The text with that identifier in that language, or null.
    const LocalizationText* GetLocalizationText(int textID, LocalizationLanguage language) const;
    // The textType of the first text with that identifier over the languages in order.
    LocalizationTextType GetLocalizationTextType(int textID) const;
    // Authoring: replaces the language's text with the same textID, or appends it.
    void AddLocalizationText(const LocalizationText& text, LocalizationLanguage language);
    // Authoring: the identifier for a new text.
    int GetNewID() const;

    // Reads the nine files of a folder ("en.txt", "ko.txt", ...). Each line is
    // "id | type | text" (type: Menu, Ingame, Secret, Subtitle); empty lines and lines starting
    // with '#' are skipped. Returns false with a message naming the file and line on error.
    bool LoadFolder(const std::filesystem::path& folder, std::string* error);
    // One language's file already read: the lines as LoadFolder reads them. False with
    // "fileName:line: reason" on the first bad line.
    static bool ParseLanguage(std::string_view content, const std::string& fileName, LocalizationLanguage language,
                              LocalizationLanguageData& data, std::string* error);
    // The file name of a language ("en.txt" ...).
    static std::string FileName(LocalizationLanguage language);
    // "<br>" to a line break.
    static std::string Prepare(std::string_view text);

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
