// Every screen of a bridge in each of the nine languages: no label overflows its box, none shows
// "LocalizedTextNotFound", none of the non-Latin languages shows English words, and every label
// draws with the language's font; and every text identifier the scenes and the code use is in
// all nine tables. The screens are found in the scene itself (every object the game shows and
// hides), so a screen added to the scene data is covered without a change here.

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "engine/core/scene.h"
#include "engine/platform/input.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "localization/localization_fonts.h"
#include "localization/localization_manager.h"
#include "tests/support/game_engine_options.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"
#include "ui/hud_format.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using Language = LocalizationLanguage;

// Names stay as they are in every language.
const std::regex kNames("Park Bridge|Harbour Bridge|M_Bridge|Bridgewright|MAX");

bool UsesLatinScript(Language language) {
    return language != Language::Korean && language != Language::Japanese &&
           language != Language::ChineseSimplified && language != Language::Russian;
}

// An English word left in a label of a language with another script: three Latin letters in a
// row once tags and names are taken out.
bool HasEnglishWord(std::string text) {
    static const std::regex tags("<[^>]*>");
    text = std::regex_replace(std::regex_replace(text, tags, " "), kNames, " ");
    static const std::regex word("[A-Za-z]{3,}");
    return std::regex_search(text, word);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// What is wrong with the shown labels under root, one line each.
std::vector<std::string> BadLabels(const GameObject& root, Language language) {
    std::vector<std::string> found;
    const LocalizationFonts* fonts = LocalizationFonts::instance;
    for (UiText* label : root.GetComponentsInChildren<UiText>()) {
        const std::string where = label->gameObject()->Path() + " \"" + label->Text() + "\"";
        if (label->Text().find(LocalizationManager::kNotFound) != std::string::npos) {
            found.push_back(where + ": missing text");
        }
        if (!label->Text().empty() && !label->CurrentLayout().fits) {
            found.push_back(where + ": overflows");
        }
        if (!UsesLatinScript(language) && HasEnglishWord(label->Text())) {
            found.push_back(where + ": English");
        }
        const std::string* font = fonts ? fonts->FontFor(language, label->richText) : nullptr;
        if (font && label->font != *font) {
            found.push_back(where + ": font \"" + label->font + "\"");
        }
    }
    return found;
}

// The objects of the interface that the game shows and hides: every inactive object with a
// label in it, in tree order.
void CollectScreens(GameObject& object, std::vector<GameObject*>& out) {
    if (!object.activeSelf() && object.GetComponent<UiRect>() &&
        !object.GetComponentsInChildren<UiText>(true).empty()) {
        out.push_back(&object);
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) CollectScreens(*object.Child(i), out);
}

std::vector<GameObject*> Screens() {
    std::vector<GameObject*> screens;
    for (const Scene* scene : {SceneManager::ActiveScene(), &SceneManager::PersistentScene()}) {
        for (size_t i = 0; i < scene->RootCount(); ++i) CollectScreens(*scene->Root(i), screens);
    }
    return screens;
}

// Shows object and the hidden objects above it; returns those it switched on, the top first.
std::vector<GameObject*> ShowWithParents(GameObject* object) {
    std::vector<GameObject*> switched;
    for (GameObject* at = object; at; at = at->Parent()) {
        if (!at->activeSelf()) switched.insert(switched.begin(), at);
    }
    for (GameObject* at : switched) at->SetActive(true);
    return switched;
}

class EveryLanguage : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override {
        if (engine) engine->Shutdown();
        Input::Reset();
        LocalizationManager::currentLanguageIndex = 0;
    }

    std::unique_ptr<Engine> engine;
};

TEST_P(EveryLanguage, EveryScreenFitsItsLabelsAndShowsTheLanguage) {
    const Language language = static_cast<Language>(GetParam());
    LocalizationManager::currentLanguageIndex = GetParam();
    RegisterGameComponents();
    // Harbour Bridge: no tutorial, so every tab is there.
    engine = std::make_unique<Engine>(testing::GameEngineOptions(EngineMode::Headless, 3, 7));
    std::string error;
    ASSERT_TRUE(engine->Init(&error)) << error;
    engine->Frame();
    ASSERT_NE(LocalizationFonts::instance, nullptr) << "the bridge scene has its fonts";
    const GameObject& root = *BridgeCanvasMain::instance->gameObject();
    EXPECT_THAT(BadLabels(root, language), ::testing::IsEmpty()) << "the first frame";
    BridgeGameManager& game = *BridgeGameManager::instance;
    BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;
    // The widest amounts there are.
    game.currency = BigNumber("999.9g");
    game.diamonds = HudFormat::kLargestShownDiamonds;
    game.playerLevel = 9999;
    canvas.UpdateDiamonds();
    CanvasWidgets::SetShown(canvas.tapToSpeedText, true);
    engine->Frame();
    for (int tab = 0; tab < UpgradeTable::kTabCount; ++tab) {
        SCOPED_TRACE(tab);
        canvas.TurnCoorespondingTab(tab);
        engine->Frame();
        EXPECT_THAT(BadLabels(root, language), ::testing::IsEmpty());
    }
    // The boost screen's texts are set by the event that opens it.
    for (void (BridgeCanvasMain::*open)() : {&BridgeCanvasMain::OnEventButtonPressedPower,
                                             &BridgeCanvasMain::OnEventButtonPressedSpeed,
                                             &BridgeCanvasMain::OnEventButtonPressedCash}) {
        (canvas.*open)();
        engine->Frame();
        EXPECT_THAT(BadLabels(*canvas.boostScreen, language), ::testing::IsEmpty());
        canvas.boostScreen->SetActive(false);
    }

    const std::vector<GameObject*> screens = Screens();
    EXPECT_GT(screens.size(), 30u) << "the popups, panels and their parts are found";
    for (GameObject* screen : screens) {
        SCOPED_TRACE(screen->Path());
        std::vector<GameObject*> switched = ShowWithParents(screen);
        engine->Frame();
        // The game may hide what this test shows (a button whose time has not come); the
        // labels are looked at as the player would see the object.
        switched = ShowWithParents(screen);
        EXPECT_THAT(BadLabels(*screen, language), ::testing::IsEmpty());
        for (auto at = switched.rbegin(); at != switched.rend(); ++at) (*at)->SetActive(false);
    }

    // A panel shown later reads its texts in the language too.
    canvas.settingsPanel->SetActive(true);
    engine->Frame();
    const LocalizationManager& table = LocalizationManager::GetManager();
    EXPECT_EQ(canvas.settingsPanel->Find("Panel/Title")->GetComponent<UiText>()->Text(), table.GetLocalizedString(215));
    EXPECT_EQ(canvas.settingsPanel->Find("Panel/CloseButton/Label")->GetComponent<UiText>()->Text(),
              table.GetLocalizedString(210));
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryLanguage, ::testing::Range(0, LocalizationManager::kLanguageCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(LocalizationManager::LanguageName(static_cast<Language>(info.param)));
                         });

// The texts the scene data itself gives its labels, with where they are.
void CollectLabelTexts(const nlohmann::json& value, const std::string& path,
                       std::vector<std::pair<std::string, std::string>>& out) {
    if (value.is_object()) {
        const std::string here = path + "/" + value.value("name", "");
        if (value.contains("components") && value["components"].is_array()) {
            for (const nlohmann::json& component : value["components"]) {
                if (component.is_object() && component.value("type", "") == "UiText" && component.contains("text") &&
                    component["text"].is_string()) {
                    out.emplace_back(here, component["text"].get<std::string>());
                }
            }
        }
        for (const auto& [key, child] : value.items()) CollectLabelTexts(child, key == "children" ? here : path, out);
    } else if (value.is_array()) {
        for (const nlohmann::json& child : value) CollectLabelTexts(child, path, out);
    }
}

TEST(SceneData, HoldsNoEnglishWordsButNames) {
    const fs::path scenes = fs::path(BW_SOURCE_DIR) / "scenes";
    std::vector<std::string> english;
    std::vector<fs::path> files = {scenes / "start.json"};
    for (const auto& entry : fs::directory_iterator(scenes / "templates")) files.push_back(entry.path());
    for (const char* bridge : {"park_bridge.json", "m_bridge.json", "harbour_bridge.json"}) files.push_back(scenes / bridge);
    for (const fs::path& file : files) {
        std::vector<std::pair<std::string, std::string>> texts;
        CollectLabelTexts(nlohmann::json::parse(ReadFile(file)), "", texts);
        for (const auto& [where, text] : texts) {
            if (HasEnglishWord(text)) english.push_back(file.filename().string() + ": " + where + " \"" + text + "\"");
        }
    }
    EXPECT_THAT(english, ::testing::IsEmpty());
}

TEST(EnglishWords, AreFoundOutsideNamesAndTags) {
    EXPECT_TRUE(HasEnglishWord("Tap to eat"));
    EXPECT_TRUE(HasEnglishWord("レベル Level"));
    EXPECT_FALSE(HasEnglishWord("Harbour Bridgeがあなたのチームを待っています！"));
    EXPECT_FALSE(HasEnglishWord("<color=#FFAA00>+12.5K</color> x2"));
    EXPECT_FALSE(HasEnglishWord("MAX"));
}

// The text identifiers of scene data: every "textID" and "localizationId", and every field
// whose name ends in "TextID" or "TextIDs".
void CollectSceneTextIds(const nlohmann::json& value, std::set<int>& ids) {
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) {
            const bool names = key == "textID" || key == "localizationId" || key.ends_with("TextID") ||
                               key.ends_with("TextIDs");
            if (names && child.is_number_integer()) ids.insert(child.get<int>());
            if (names && child.is_array()) {
                for (const nlohmann::json& id : child) {
                    if (id.is_number_integer()) ids.insert(id.get<int>());
                }
            }
            CollectSceneTextIds(child, ids);
        }
    } else if (value.is_array()) {
        for (const nlohmann::json& child : value) CollectSceneTextIds(child, ids);
    }
}

// The text identifiers of the code: the numbers handed to the lookups (any function with
// "Localized" in its name, and the decorations' texts) and the constants, defaults and
// fields named ...TextID or textID.
void CollectCodeTextIds(const std::string& source, std::set<int>& ids) {
    static const std::regex lookup(R"(\b(?:\w*Localized\w*|DecorationText)\(\s*(\d+)\s*\))");
    static const std::regex constant(R"(\b\w*(?:TextID|textID)\s*=\s*(\d+))");
    for (const std::regex* pattern : {&lookup, &constant}) {
        for (auto it = std::sregex_iterator(source.begin(), source.end(), *pattern); it != std::sregex_iterator(); ++it) {
            ids.insert(std::stoi((*it)[1].str()));
        }
    }
}

TEST(TextTable, EveryIdentifierTheScenesAndTheCodeUseIsInAllNineLanguages) {
    const fs::path source(BW_SOURCE_DIR);
    std::set<int> sceneIds;
    for (const auto& entry : fs::recursive_directory_iterator(source / "scenes")) {
        if (entry.path().extension() == ".json") {
            CollectSceneTextIds(nlohmann::json::parse(ReadFile(entry.path())), sceneIds);
        }
    }
    std::set<int> codeIds;
    for (const char* folder : {"game", "construction", "ui", "services", "world", "localization"}) {
        for (const auto& entry : fs::recursive_directory_iterator(source / folder)) {
            const fs::path& path = entry.path();
            if (path.extension() == ".cpp" || path.extension() == ".h") CollectCodeTextIds(ReadFile(path), codeIds);
        }
    }
    EXPECT_THAT(sceneIds, ::testing::IsSupersetOf({210, 215, 600, 614, 623}));
    EXPECT_THAT(codeIds, ::testing::IsSupersetOf({11, 14, 51, 108, 109, 113, BridgeCanvasMain::kDebugSpeedTextID}));
    std::set<int> ids = sceneIds;
    ids.insert(codeIds.begin(), codeIds.end());
    ids.erase(-1);  // a label not set yet, which the table never holds
    const LocalizationManager& table = LocalizationManager::GetManager();
    for (int language = 0; language < LocalizationManager::kLanguageCount; ++language) {
        const Language which = static_cast<Language>(language);
        SCOPED_TRACE(LocalizationManager::LanguageName(which));
        for (const int id : ids) {
            EXPECT_NE(table.GetLocalizationText(id, which), nullptr) << "text " << id;
        }
    }
}

// The house ads name the next bridge as the location picker does in the player's language
// (text 705), not by its English name.
TEST(TextTable, TheHouseAdsNameTheBridgeAsTheTableDoesInEachLanguage) {
    const LocalizationManager& table = LocalizationManager::GetManager();
    for (int language = 0; language < LocalizationManager::kLanguageCount; ++language) {
        const Language which = static_cast<Language>(language);
        SCOPED_TRACE(LocalizationManager::LanguageName(which));
        const LocalizationText* name = table.GetLocalizationText(705, which);
        ASSERT_NE(name, nullptr);
        for (const int id : {623, 626}) {
            const LocalizationText* text = table.GetLocalizationText(id, which);
            ASSERT_NE(text, nullptr) << "text " << id;
            EXPECT_THAT(text->localizedText, ::testing::HasSubstr(name->localizedText)) << "text " << id;
        }
    }
}

TEST(TextTable, CodeIdentifiersAreFoundInLookupsAndNamedConstants) {
    std::set<int> ids;
    CollectCodeTextIds("x = LocalizedText(11); y = table.GetLocalizedString( 51 ); DecorationText(14);\n"
                       "static constexpr int kLevelTextID = 108; int rewardEarnedTextID = 622;\n"
                       "label->textID = 410; Localized(7);\n"
                       "LocalizedText(id); int count = 9; SetText(12);",
                       ids);
    EXPECT_EQ(ids, (std::set<int>{7, 11, 14, 51, 108, 410, 622}));
}

}  // namespace
}  // namespace bw
