/*
 * Holds the game's texts in nine languages and answers what a text says in the current one. On
 * first use GetManager loads the table: LoadFolder reads one file per language, ParseLanguage
 * turns its lines into entries, and a failure ends the program. Lookups then go by the language's
 * index and a linear search for the identifier, and GetLocalizedString also fills placeholders
 * with amounts taken from BridgeCanvasMain. LanguageForLocale and LanguageForCode turn locale
 * strings into a language but do not set the current one. The enumeration's order ties the table
 * and the name arrays together.
 */
#include "localization/localization_manager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "core/big_number.h"
#include "engine/core/log.h"
#include "ui/bridge_canvas_main.h"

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

// Indexed by the LocalizationLanguage value, unlike kCodes, which is searched and may stand in any
// order. A new language needs an entry here, in kNames and in kCodes, and a higher kLanguageCount;
// an array left too short ends in null pointers without a compile error.
constexpr const char* kFileCodes[LocalizationManager::kLanguageCount] = {"en", "ko", "ja", "de", "zh",
                                                                        "pt", "fr", "ru", "es"};

// A name's position is cast straight to LocalizationTextType, so the order must match the
// enumeration: "Secret" is found at 2 and becomes Secret = 2.
constexpr const char* kTypeNames[] = {"Menu", "Ingame", "Secret", "Subtitle", "Unknown"};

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
    // Encoding and modifier are cut off first, or "zh_tw.utf-8" would yield "tw.utf" instead of
    // "tw". The comparison is exact, so the locale must already be lower case.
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

// The result is a view into the caller's characters and lasts no longer than they do. Trimming
// also removes the '\r' that a file with CRLF line ends leaves on each line.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text cannot loop forever.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// What the finance manager adds to a shown amount: its half, as the scaling of amounts makes it.
std::string FinanceExtra(const BigNumber& shown) { return (shown * 1.5f - shown).GetString(); }

// One file of the table, read whole; false with "file: reason" when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& file, std::string& content, std::string* error) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        if (error) *error = fmt::format("{}: cannot be read", file.string());
        return false;
    }
    content.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

std::string LocalizationManager::FileName(LocalizationLanguage language) {
    const int index = static_cast<int>(language);
    return std::string(index >= 0 && index < kLanguageCount ? kFileCodes[index] : "en") + ".txt";
}

// Stops at the first bad line, and data then holds the entries read up to there, so a caller must
// discard it on false.
bool LocalizationManager::ParseLanguage(std::string_view content, const std::string& fileName,
                                        LocalizationLanguage language, LocalizationLanguageData& data,
                                        std::string* error) {
    const auto fail = [&](int line, const std::string& reason) {
        if (error) *error = fmt::format("{}:{}: {}", fileName, line, reason);
        return false;
    };
    data = LocalizationLanguageData{};
    data.language = language;
    data.languageString = LanguageName(language);
    int number = 0;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        std::string_view line = content.substr(start, end - start);
        // Steps over the line break. For a last line without one, end is the size, so start passes
        // it and the loop ends.
        start = end + 1;
        // Counted before blank lines and '#' lines are skipped, so the number in a message matches
        // the line in an editor.
        ++number;
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);  // a byte-order mark
        const std::string_view text = Trimmed(line);
        if (text.empty() || text.front() == '#') continue;
        // Only the first two bars separate fields; a later '|' stays part of the text.
        const size_t first = text.find('|');
        const size_t second = first == std::string_view::npos ? first : text.find('|', first + 1);
        if (second == std::string_view::npos) {
            return fail(number, "expected \"id | type | text\"");
        }
        const std::string id(Trimmed(text.substr(0, first)));
        char* idEnd = nullptr;
        const long value = std::strtol(id.c_str(), &idEnd, 10);
        // The whole field must be a number: "12a" stops at 'a' and is refused. An empty field
        // needs its own test, since strtol then stops at the terminator as if all had been read.
        if (id.empty() || *idEnd != '\0' || value < 0 || value > 1000000) {
            return fail(number, fmt::format("\"{}\" is not a text identifier", id));
        }
        const std::string_view type = Trimmed(text.substr(first + 1, second - first - 1));
        const auto typeAt = std::find(std::begin(kTypeNames), std::end(kTypeNames), type);
        if (typeAt == std::end(kTypeNames)) {
            return fail(number, fmt::format("\"{}\" is not a text type (Menu, Ingame, Secret, Subtitle)", type));
        }
        const std::string_view words = Trimmed(text.substr(second + 1));
        if (words.empty()) {
            return fail(number, fmt::format("text {} is empty", value));
        }
        // An identifier can stand only once per file, which lets GetLocalizationText stop at its
        // first match.
        const bool repeated = std::any_of(data.textList.begin(), data.textList.end(),
                                          [value](const LocalizationText& t) { return t.textID == value; });
        if (repeated) {
            return fail(number, fmt::format("text {} is given twice", value));
        }
        LocalizationText entry;
        entry.textID = static_cast<int>(value);
        entry.textType = static_cast<LocalizationTextType>(typeAt - std::begin(kTypeNames));
        entry.localizedText = std::string(words);
        data.textList.push_back(entry);
        data.maxID = std::max(data.maxID, entry.textID + 1);
    }
    return true;
}

bool LocalizationManager::LoadFolder(const std::filesystem::path& folder, std::string* error) {
    // All nine files go into a separate table, so a failure in any of them leaves localizationData
    // as it was.
    std::vector<LocalizationLanguageData> loaded(kLanguageCount);
    for (int i = 0; i < kLanguageCount; ++i) {
        const LocalizationLanguage language = static_cast<LocalizationLanguage>(i);
        const std::filesystem::path file = folder / FileName(language);
        std::string content;
        if (!ReadWholeFile(file, content, error) || !ParseLanguage(content, file.string(), language, loaded[i], error)) {
            return false;
        }
    }
    localizationData = std::move(loaded);
    return true;
}

LocalizationManager& LocalizationManager::GetManager() {
    // The static's initialiser loads the table once, and later calls return the same object. It is
    // never deleted, so references to it stay valid until the process ends.
    static LocalizationManager* manager = [] {
        auto* loaded = new LocalizationManager();
        std::string error;
        if (!loaded->LoadFolder(std::filesystem::path(BW_SOURCE_DIR) / "assets" / "localization", &error)) {
            Log::Errorf("the text table cannot be loaded: {}", error);
            std::fprintf(stderr, "bridgewright: the text table cannot be loaded: %s\n", error.c_str());
            std::exit(1);
        }
        return loaded;
    }();
    return *manager;
}

std::string LocalizationManager::Prepare(std::string_view text) {
    std::string prepared(text);
    ReplaceAll(prepared, "<br>", "\n");
    return prepared;
}

// The pointer leads into textList, and AddLocalizationText can move those entries, so don't keep
// it across such a call.
const LocalizationText* LocalizationManager::GetLocalizationText(int textID, LocalizationLanguage language) const {
    const int index = static_cast<int>(language);
    if (index < 0 || index >= static_cast<int>(localizationData.size())) {
        return nullptr;
    }
    for (const LocalizationText& text : localizationData[index].textList) {
        if (text.textID == textID) {
            return &text;
        }
    }
    return nullptr;
}

std::string LocalizationManager::GetLocalizedString(int textID) const {
    const LocalizationText* text = GetLocalizationText(textID, CurrentLanguage());
    if (!text) {
        return kNotFound;
    }
    std::string prepared = Prepare(text->localizedText);
    // Amounts are worked out only for texts that hold a placeholder. Without a canvas, default
    // BigNumber values stand in for them.
    if (prepared.find("<fm") != std::string::npos) {
        const BridgeCanvasMain* canvas = BridgeCanvasMain::instance;
        const BigNumber levelUp = canvas ? canvas->levelUpScreenAmountCurrency : BigNumber();
        const BigNumber offline = canvas ? canvas->unpausedScreenAmount : BigNumber();
        const BigNumber giftbox = canvas ? canvas->giftboxScreenAmount : BigNumber();
        ReplaceAll(prepared, "<fmlevelUp>", FinanceExtra(levelUp));
        ReplaceAll(prepared, "<fmOffline>", FinanceExtra(offline));
        ReplaceAll(prepared, "<fmGiftbox>", FinanceExtra(giftbox));
    }
    return prepared;
}

LocalizationTextType LocalizationManager::GetLocalizationTextType(int textID) const {
    for (int i = 0; i < static_cast<int>(localizationData.size()); ++i) {
        if (const LocalizationText* text = GetLocalizationText(textID, static_cast<LocalizationLanguage>(i))) {
            return text->textType;
        }
    }
    return LocalizationTextType::Unknown;
}

void LocalizationManager::AddLocalizationText(const LocalizationText& text, LocalizationLanguage language) {
    const int index = static_cast<int>(language);
    if (index < 0 || index >= kLanguageCount) {
        return;
    }
    // Grows the table to all nine languages at once, so the index is valid even when nothing was
    // loaded.
    if (static_cast<int>(localizationData.size()) <= index) {
        localizationData.resize(kLanguageCount);
    }
    LocalizationLanguageData& data = localizationData[index];
    for (LocalizationText& existing : data.textList) {
        if (existing.textID == text.textID) {
            existing.localizedText = text.localizedText;
            existing.textType = text.textType;
            return;
        }
    }
    data.textList.push_back(text);
    // Keeps maxID one above the highest identifier, which GetNewID relies on. Adding text 41 to a
    // language whose maxID is 30 makes it 42.
    if (text.textID >= data.maxID) {
        data.maxID = text.textID + 1;
    }
}

int LocalizationManager::GetNewID() const {
    // Takes the highest maxID over all languages, so the new identifier is free in each of them;
    // an empty table gives 0.
    int id = 0;
    for (const LocalizationLanguageData& data : localizationData) {
        id = std::max(id, data.maxID);
    }
    return id;
}

std::optional<LocalizationLanguage> LocalizationManager::LanguageForCode(std::string_view code) {
    const std::string lowered = Lowered(code.substr(0, 2));
    // Two letters must stand alone or be followed by '_' or '-'. "pt_BR" passes, while "eng" is
    // refused rather than read as "en".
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
    // The cut is needed because LanguageForCode accepts only '_' or '-' after the two letters:
    // "de.utf-8" becomes "de" and gives German. A locale such as "C" has no match and ends up as
    // English.
    const std::optional<LocalizationLanguage> language = LanguageForCode(lowered.substr(0, lowered.find_first_of(".@")));
    if (!language) {
        return LocalizationLanguage::English;
    }
    if (*language == LocalizationLanguage::ChineseSimplified) {
        // One match is enough: "zh_hk" and "zh_hant" both give English, while "zh" and "zh_cn"
        // pass through as Simplified Chinese.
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
