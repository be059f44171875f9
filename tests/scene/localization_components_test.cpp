// The language's fonts on the labels (LocalizationFonts with LocalizationTextObject and
// LocalizationTextFontHelper) and the language's picture on an object (LocalizationTextureObject).

#include <gmock/gmock.h>

#include "engine/core/scene_loader.h"
#include "engine/core/template_library.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "localization/localization_fonts.h"
#include "localization/localization_text_font_helper.h"
#include "localization/localization_text_object.h"
#include "localization/localization_texture_object.h"
#include "tests/scene/game_fixture.h"

namespace bw::testing {
namespace {

using Language = LocalizationLanguage;

// Fixture for the label tests. Its labels are built hidden, so a test can set the font, text ID
// and language first and then switch the object on, which is when the localizing component applies
// them.
class LocalizedLabels : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        LoadBridge(1);
        Frame();
    }
    void TearDown() override {
        // The language index is static and outlives the scene, so a test that left it on Japanese
        // would change the language of the next one.
        LocalizationManager::currentLanguageIndex = 0;
        GameSceneTest::TearDown();
    }

    // This writes the index and nothing else. A label already on screen has to be shown again
    // before a test can expect the new language.
    static void UseLanguage(Language language) { LocalizationManager::currentLanguageIndex = static_cast<int>(language); }

    // The scene's fonts, with plain and rich families told apart.
    static LocalizationFonts* AddFonts() {
        LocalizationFonts* fonts = GameObject::Create("LocalizationFonts")->AddComponent<LocalizationFonts>();
        fonts->japaneseFont = "JP plain";
        fonts->japaneseFontRich = "JP rich";
        fonts->chineseSimplifiedFont = "SC plain";
        fonts->chineseSimplifiedFontRich = "SC rich";
        fonts->koreanFont = "KR plain";
        fonts->koreanFontRich = "KR rich";
        fonts->russianFont = "RU plain";
        fonts->russianFontRich = "RU rich";
        return fonts;
    }

    // A hidden label of its own font and line spacing 1.3, localized by T.
    template <class T>
    static UiText* HiddenLabel(bool rich, const char* font = "") {
        GameObject* object = GameObject::Create("Label");
        // Hidden before any component is added, so T is not enabled while the font, the spacing
        // and the text ID set by the test are still incomplete.
        object->SetActive(false);
        UiText* label = object->AddComponent<UiText>();
        label->richText = rich;
        label->font = font;
        // The value differs from the single spacing of 1.0, so both the change to it and the
        // return from it can be seen.
        label->lineSpacing = 1.3f;
        object->AddComponent<T>();
        return label;
    }

    // Switching off first makes the second call a real change even for a label already shown. A
    // hidden label is simply shown.
    static void ShowAgain(UiText* label) {
        label->gameObject()->SetActive(false);
        label->gameObject()->SetActive(true);
    }
};

TEST_F(LocalizedLabels, EachLanguageGetsItsFontAndTheCjkOnesSingleSpacing) {
    AddFonts();
    struct Case {
        Language language;
        const char* plain;
        const char* rich;
        float lineSpacing;
    };
    // The order matters because the same two labels go through all rows. Korean comes after
    // Chinese, so its 1.3 proves the spacing is restored from 1.0, and German comes after Russian,
    // so its font proves the label's own one returns.
    const Case cases[] = {
        {Language::English, "DejaVu Serif", "DejaVu Serif", 1.3f},
        {Language::Japanese, "JP plain", "JP rich", 1.0f},
        {Language::ChineseSimplified, "SC plain", "SC rich", 1.0f},
        {Language::Korean, "KR plain", "KR rich", 1.3f},
        {Language::Russian, "RU plain", "RU rich", 1.3f},
        {Language::German, "DejaVu Serif", "DejaVu Serif", 1.3f},
        {Language::Spanish, "DejaVu Serif", "DejaVu Serif", 1.3f},
    };
    // Both labels stay in the scene and are shown again for every language, as a panel is.
    UiText* plain = HiddenLabel<LocalizationTextObject>(false, "DejaVu Serif");
    UiText* rich = HiddenLabel<LocalizationTextObject>(true, "DejaVu Serif");
    plain->GetComponent<LocalizationTextObject>()->textID = BridgeCanvasMain::kLevelTextID;
    rich->GetComponent<LocalizationTextObject>()->textID = BridgeCanvasMain::kLevelTextID;
    for (const Case& c : cases) {
        SCOPED_TRACE(LocalizationManager::LanguageName(c.language));
        UseLanguage(c.language);
        ShowAgain(plain);
        ShowAgain(rich);
        EXPECT_EQ(plain->font, c.plain);
        EXPECT_EQ(rich->font, c.rich);
        EXPECT_FLOAT_EQ(plain->lineSpacing, c.lineSpacing);
        EXPECT_EQ(plain->Text(), LocalizationManager::GetManager().GetLocalizedString(BridgeCanvasMain::kLevelTextID));
    }
}

TEST_F(LocalizedLabels, ALabelWhoseTextTheCodeSetsFollowsTheFontButKeepsItsText) {
    AddFonts();
    UiText* label = HiddenLabel<LocalizationTextFontHelper>(true);
    // The text is set by hand and has no identifier, so the helper must change the font for Korean
    // and leave this string alone.
    label->SetText("12.5K");
    UseLanguage(Language::Korean);
    label->gameObject()->SetActive(true);
    EXPECT_EQ(label->font, "KR rich");
    EXPECT_EQ(label->Text(), "12.5K");
    // French has no family among the scene's fonts, so the label must drop "KR rich" for the font
    // it had before Korean.
    UseLanguage(Language::French);
    ShowAgain(label);
    EXPECT_EQ(label->font, "") << "back to the label's own";
}

TEST_F(LocalizedLabels, WithoutTheScenesFontsEveryLabelKeepsItsFontAndSpacing) {
    // The precondition of the whole test: with a fonts object in the scene, the unchanged font and
    // spacing below would mean something else.
    ASSERT_EQ(LocalizationFonts::instance, nullptr) << "the fixture's bridge has none";
    UseLanguage(Language::Japanese);
    UiText* label = HiddenLabel<LocalizationTextObject>(true, "DejaVu Serif");
    label->GetComponent<LocalizationTextObject>()->textID = BridgeCanvasMain::kLevelTextID;
    label->gameObject()->SetActive(true);
    // The text is still translated, since finding it does not depend on the fonts object.
    EXPECT_EQ(label->Text(), "レベル");
    EXPECT_EQ(label->font, "DejaVu Serif");
    EXPECT_FLOAT_EQ(label->lineSpacing, 1.3f);
}

TEST_F(LocalizedLabels, TheFontsObjectIsTheScenesUntilItGoes) {
    LocalizationFonts* fonts = AddFonts();
    EXPECT_EQ(LocalizationFonts::instance, fonts);
    SceneManager::Destroy(fonts->gameObject(), 0.0f);
    // The instance is checked after a frame has passed, so the destruction has been carried out by
    // then.
    Frame();
    EXPECT_EQ(LocalizationFonts::instance, nullptr);
}

// Every payout's floating amount copies its font helper: directly, as the copy through JSON would.
TEST_F(LocalizedLabels, ACopiedFontHelperKeepsBothDefaultFonts) {
    GameObject* source = GameObject::Create("Label");
    source->SetActive(false);
    auto* helper = source->AddComponent<LocalizationTextFontHelper>();
    helper->defaultFont = "Plain face";
    helper->defaultFontRich = "Rich face";
    // Both ways of copying must agree. A field left out of one of them fails in that pass alone.
    for (auto method : {TemplateLibrary::FieldCopy::Direct, TemplateLibrary::FieldCopy::ThroughJson}) {
        GameObject* copy = TemplateLibrary::Copy(*source, nullptr, nullptr, nullptr, method);
        const auto* copied = copy->GetComponent<LocalizationTextFontHelper>();
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->defaultFont, "Plain face");
        EXPECT_EQ(copied->defaultFontRich, "Rich face");
    }
}

// ---- Pictures ----

class LocalizedPictures : public LocalizedLabels {};

TEST_F(LocalizedPictures, TheFirstPictureOfTheLanguageIsShownAndNoneClearsIt) {
    GameObject* sign = GameObject::Create("Sign");
    sign->SetActive(false);
    MeshRenderer* renderer = sign->AddComponent<MeshRenderer>();
    // A picture that is not in the list, so the English row shows that it gets replaced.
    renderer->texture = "stripes";
    UiImage* image = sign->AddComponent<UiImage>();
    LocalizationTextureObject* pictures = sign->AddComponent<LocalizationTextureObject>();
    // Japanese is listed twice and the first entry, "planks", must win over "grass". French has no
    // entry.
    pictures->localizedTextures = {{Language::English, "checker"},
                                   {Language::Japanese, "planks"},
                                   {Language::Japanese, "grass"}};
    struct Case {
        Language language;
        const char* picture;
    };
    // French comes last, when "planks" has already been shown, so its empty result proves that the
    // old picture is cleared from both the renderer and the image.
    const Case cases[] = {{Language::English, "checker"}, {Language::Japanese, "planks"}, {Language::French, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(LocalizationManager::LanguageName(c.language));
        UseLanguage(c.language);
        sign->SetActive(true);
        EXPECT_EQ(renderer->texture, c.picture);
        EXPECT_EQ(image->sprite, c.picture);
        // Hidden again so that the next row's SetActive(true) is a real change and the picture is
        // chosen anew.
        sign->SetActive(false);
    }
}

TEST_F(LocalizedPictures, SceneDataNamesTheLanguagesByNameOrNumber) {
    const char* good = R"({"objects": [{"name": "Sign", "components": [{"type": "LocalizationTextureObject",
        "localizedTextures": [{"localizationLanguage": "Korean", "localizedTexture": "lanes"},
                              {"localizationLanguage": 8, "localizedTexture": "grass"}]}]}]})";
    // The scene owns the component that pictures points to, so it has to stay alive until the last
    // check.
    std::unique_ptr<Scene> scene = SceneLoader::LoadText(good, "sign.json");
    const auto* pictures = scene->Find("Sign")->GetComponent<LocalizationTextureObject>();
    ASSERT_EQ(pictures->localizedTextures.size(), 2u);
    // TextureFor returns a pointer, null for a language with no entry. The entry written as 8 is
    // the one found under Spanish.
    EXPECT_EQ(*pictures->TextureFor(Language::Korean), "lanes");
    EXPECT_EQ(*pictures->TextureFor(Language::Spanish), "grass");
    EXPECT_EQ(pictures->TextureFor(Language::English), nullptr);

    // An unknown name, a number one past the last language (they run from 0 to 8) and an entry
    // with no picture: each must be refused.
    for (const char* bad : {R"({"localizationLanguage": "Klingon", "localizedTexture": "x"})",
                            R"({"localizationLanguage": 9, "localizedTexture": "x"})",
                            R"({"localizationLanguage": 1})"}) {
        SCOPED_TRACE(bad);
        // The scene around the entry has the same shape as the one that loaded above, so the entry
        // alone can cause the error.
        const std::string text = std::string(R"({"objects": [{"name": "Sign", "components": [{"type":
            "LocalizationTextureObject", "localizedTextures": [)") + bad + "]}]}]}";
        try {
            SceneLoader::LoadText(text, "sign.json");
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& error) {
            // The message must name the field, so whoever edits the scene data can find the bad
            // entry.
            EXPECT_THAT(error.what(), ::testing::HasSubstr("field \"localizedTextures\""));
        }
    }
}

}  // namespace
}  // namespace bw::testing
