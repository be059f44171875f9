// The language of a launch from the device's locale, and the locale read from its strings.

#include <gtest/gtest.h>

#include "engine/platform/platform_services.h"
#include "localization/localization_manager.h"

namespace bw {
namespace {

using Language = LocalizationLanguage;

TEST(LocalizationLanguageChoice, EachLocaleGetsItsLanguageAndTraditionalChineseGetsEnglish) {
    struct Case {
        const char* locale;
        Language language;
    };
    // For most locales the language part decides. Chinese also depends on script and region: plain
    // "zh", Hans, CN and SG give Simplified, while Hant, TW, HK and MO fall to English, as does
    // any language without a table. Both "_" and "-" separate the parts.
    const Case cases[] = {
        {"es_ES", Language::Spanish},        {"es_MX", Language::Spanish},   {"fr_CA", Language::French},
        {"de", Language::German},            {"pt_BR", Language::Portuguese}, {"ko_KR", Language::Korean},
        {"ja_JP", Language::Japanese},       {"ru_RU", Language::Russian},   {"en_GB", Language::English},
        {"zh_CN", Language::ChineseSimplified}, {"zh", Language::ChineseSimplified},
        {"zh_Hans_CN", Language::ChineseSimplified}, {"zh_SG", Language::ChineseSimplified},
        {"zh_TW", Language::English},        {"zh_HK", Language::English},   {"zh_MO", Language::English},
        {"zh_Hant", Language::English},      {"zh-Hant-TW", Language::English},
        {"it_IT", Language::English},        {"nl", Language::English},      {"", Language::English},
        {"C", Language::English},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(LocalizationManager::LanguageForLocale(c.locale), c.language);
    }
}

TEST(LocalizationLanguageChoice, TheCommandLineCodesNameTheNineLanguages) {
    // Unlike the locale lookup, an unknown code gives no value instead of English, so a mistyped
    // option can be noticed. Case is ignored and a region is allowed, but a full name such as
    // "german" is not a code.
    EXPECT_EQ(LocalizationManager::LanguageForCode("ja"), Language::Japanese);
    EXPECT_EQ(LocalizationManager::LanguageForCode("ZH"), Language::ChineseSimplified);
    EXPECT_EQ(LocalizationManager::LanguageForCode("pt-BR"), Language::Portuguese);
    EXPECT_EQ(LocalizationManager::LanguageForCode("xx"), std::nullopt);
    EXPECT_EQ(LocalizationManager::LanguageForCode("german"), std::nullopt);
    EXPECT_EQ(LocalizationManager::LanguageForCode(""), std::nullopt);
    EXPECT_STREQ(LocalizationManager::LanguageName(Language::ChineseSimplified), "ChineseSimplified");
}

TEST(SystemLocale, KeepsTheRegionAndScriptAndDropsTheCodeset) {
    struct Case {
        const char* text;
        const char* locale;
    };
    // The text is cut at "." or "@", and "-" becomes "_". "C" and "POSIX" name no language and
    // give an empty string, which the locale lookup above turns into English. Only the language
    // part is lowercased: "EN_us" becomes "en_us", and "zh_TW" keeps its capitals.
    const Case cases[] = {
        {"zh_TW.UTF-8", "zh_TW"}, {"zh_CN.UTF-8", "zh_CN"}, {"zh-Hant-HK", "zh_Hant_HK"},
        {"de", "de"},             {"pt_BR@euro", "pt_BR"},  {"C", ""},
        {"POSIX", ""},            {"", ""},                 {"EN_us.utf8", "en_us"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PlatformServices::LocaleFromString(c.text), c.locale);
    }
}

}  // namespace
}  // namespace bw
