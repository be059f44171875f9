// The text table: reading its files, the errors that name the file and line, and the
// preparation of a text (line breaks, the finance manager's amounts).

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "localization/localization_manager.h"
#include "tests/support/temp_directory.h"
#include "ui/bridge_canvas_main.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using Language = LocalizationLanguage;

// Gives each test a folder and a table of its own. The current language is the exception: it is
// static and outlives the test.
class TextTable : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends the test early, so a language chosen here does not leak into
    // the next test.
    void TearDown() override { LocalizationManager::currentLanguageIndex = 0; }

    // The nine files with these lines each; the file of `odd` gets `oddLines` instead.
    void WriteTable(const std::string& lines, Language odd = Language::English, const std::string& oddLines = "") {
        for (int i = 0; i < LocalizationManager::kLanguageCount; ++i) {
            // The stream is a temporary that closes at the end of the statement, so the text is on
            // disk before LoadFolder reads it. Opening also empties the file, which lets a test
            // write the table again.
            const Language language = static_cast<Language>(i);
            std::ofstream(folder.Path() / LocalizationManager::FileName(language))
                << (language == odd && !oddLines.empty() ? oddLines : lines);
        }
    }

    testing::TempDirectory folder{"bw-text-table"};
    LocalizationManager table;
};

TEST_F(TextTable, ReadsEveryLanguageWithItsTypesAndSkipsCommentsAndBlankLines) {
    // The second text has uneven blanks around its fields; they must be trimmed, while the blank
    // inside "Two words" stays.
    WriteTable("# a comment\n\n7 | Menu | Play\n  8 |Ingame|  Two words  \n");
    std::string error;
    ASSERT_TRUE(table.LoadFolder(folder.Path(), &error)) << error;
    ASSERT_EQ(table.localizationData.size(), 9u);
    const LocalizationText* text = table.GetLocalizationText(8, Language::Russian);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->localizedText, "Two words");
    EXPECT_EQ(table.GetLocalizationTextType(7), LocalizationTextType::Menu);
    EXPECT_EQ(table.GetLocalizationTextType(99), LocalizationTextType::Unknown);
    // One above the highest identifier in use, which is 8.
    EXPECT_EQ(table.GetNewID(), 9);
}

TEST_F(TextTable, AMalformedOrMissingFileIsAnErrorNamingTheFileAndLine) {
    struct Case {
        const char* name;
        std::string lines;
        std::string expected;
    };
    // Line numbers count every line of the file: in the "type" case the blank second line makes
    // the bad one number 3.
    const Case cases[] = {
        {"no separators", "1 | Menu | ok\nnothing here\n", "ja.txt:2: expected"},
        {"identifier", "x1 | Menu | text\n", "ja.txt:1: \"x1\" is not a text identifier"},
        {"type", "1 | Menu | a\n\n2 | Dialog | b\n", "ja.txt:3: \"Dialog\" is not a text type"},
        {"empty text", "1 | Menu |   \n", "ja.txt:1: text 1 is empty"},
        {"twice", "1 | Menu | a\n1 | Menu | b\n", "ja.txt:2: text 1 is given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The other eight files are good, so the error can only come from the Japanese one.
        WriteTable("1 | Menu | fine\n", Language::Japanese, c.lines);
        std::string error;
        EXPECT_FALSE(table.LoadFolder(folder.Path(), &error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    // Writes good files everywhere first, so that the missing Korean file is the only thing wrong.
    WriteTable("1 | Menu | fine\n");
    fs::remove(folder.Path() / "ko.txt");
    std::string error;
    EXPECT_FALSE(table.LoadFolder(folder.Path(), &error));
    EXPECT_NE(error.find("ko.txt: cannot be read"), std::string::npos) << error;
}

TEST_F(TextTable, ATextIsPreparedWithLineBreaksAndTheFinanceManagersExtraHalf) {
    // No folder is loaded here, so the lists, one for each language, have to be made before texts
    // can be added.
    table.localizationData.resize(LocalizationManager::kLanguageCount);
    table.AddLocalizationText({1, LocalizationTextType::Menu, "Tap<br>here"}, Language::German);
    table.AddLocalizationText({2, LocalizationTextType::Menu, "+<fmOffline> and <fmOffline>"}, Language::German);
    LocalizationManager::currentLanguageIndex = static_cast<int>(Language::German);
    EXPECT_EQ(table.GetLocalizedString(1), "Tap\nhere");
    EXPECT_EQ(table.GetLocalizedString(5), "LocalizedTextNotFound");
    EXPECT_EQ(table.GetLocalizedString(-1), "LocalizedTextNotFound");
    LocalizationManager::currentLanguageIndex = static_cast<int>(Language::English);
    EXPECT_EQ(table.GetLocalizedString(1), "LocalizedTextNotFound") << "nothing falls back to another language";

    LocalizationManager::currentLanguageIndex = static_cast<int>(Language::German);
    BridgeCanvasMain canvas;
    // Set by hand because the amount in the text is read from this canvas. It is cleared at the
    // end, before the local canvas is destroyed, or the static pointer would dangle.
    BridgeCanvasMain::instance = &canvas;
    canvas.unpausedScreenAmount = BigNumber(800);
    // Half of 800, put in at both places where the tag stands.
    EXPECT_EQ(table.GetLocalizedString(2), "+400 and 400");
    canvas.unpausedScreenAmount = BigNumber(1000);
    // 1000 is one whole thousand and nothing below it. Halving gives 0.5 of a thousand, and the
    // dropped fraction is not carried down as 500.
    EXPECT_EQ(table.GetLocalizedString(2), "+0 and 0") << "each group's fraction is dropped";
    BridgeCanvasMain::instance = nullptr;
}

TEST_F(TextTable, AddingATextReplacesTheOneWithItsIdentifierOrAppendsIt) {
    table.localizationData.resize(LocalizationManager::kLanguageCount);
    table.AddLocalizationText({4, LocalizationTextType::Menu, "old"}, Language::French);
    table.AddLocalizationText({4, LocalizationTextType::Subtitle, "new"}, Language::French);
    table.AddLocalizationText({2, LocalizationTextType::Menu, "two"}, Language::French);
    // Index 6 is the French list. It holds two texts after three calls, because the second call
    // replaced the first.
    ASSERT_EQ(table.localizationData[6].textList.size(), 2u);
    EXPECT_EQ(table.GetLocalizationText(4, Language::French)->localizedText, "new");
    // No language is named in this call, and only the French list holds text 4. The replacement
    // changed the type as well as the words.
    EXPECT_EQ(table.GetLocalizationTextType(4), LocalizationTextType::Subtitle);
    // Text 2 was added last, but the next identifier still follows the highest one, 4.
    EXPECT_EQ(table.GetNewID(), 5) << "a lower identifier leaves maxID";
}

TEST(TextTableAsset, TheShippedTablesLoad) {
    // The shared manager reads the real files, so a mistake in a shipped table shows up here.
    const LocalizationManager& table = LocalizationManager::GetManager();
    EXPECT_EQ(table.localizationData.size(), 9u);
    EXPECT_EQ(table.GetLocalizationText(BridgeCanvasMain::kLevelTextID, Language::Japanese)->localizedText, "レベル");
}

}  // namespace
}  // namespace bw
