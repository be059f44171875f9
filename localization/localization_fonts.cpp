/*
 * Picks the font family and line spacing of a label for the current language. The scene fills the
 * families through Reflect, Awake publishes the component as instance, and SetLocalizedFonts asks
 * that instance each time a label is set up.
 */
#include "localization/localization_fonts.h"

#include "engine/core/field_visitor.h"
#include "engine/ui/ui_text.h"

namespace bw {

void LocalizationFonts::Reflect(FieldVisitor& visitor) {
    visitor.Field("japaneseFont", japaneseFont);
    visitor.Field("russianFont", russianFont);
    visitor.Field("koreanFont", koreanFont);
    visitor.Field("chineseSimplifiedFont", chineseSimplifiedFont);
    visitor.Field("japaneseFontRich", japaneseFontRich);
    visitor.Field("russianFontRich", russianFontRich);
    visitor.Field("koreanFontRich", koreanFontRich);
    visitor.Field("chineseSimplifiedFontRich", chineseSimplifiedFontRich);
}

void LocalizationFonts::Awake() { instance = this; }

void LocalizationFonts::OnDestroy() {
    // Clears the pointer only if it is still this object's, so a LocalizationFonts that woke later
    // stays in use when an older one is destroyed.
    if (instance == this) {
        instance = nullptr;
    }
}

// The pointer leads into this component's own strings, so use it only while the component lives.
const std::string* LocalizationFonts::FontFor(LocalizationLanguage language, bool rich) const {
    switch (language) {
        case LocalizationLanguage::Japanese: return rich ? &japaneseFontRich : &japaneseFont;
        case LocalizationLanguage::ChineseSimplified: return rich ? &chineseSimplifiedFontRich : &chineseSimplifiedFont;
        case LocalizationLanguage::Russian: return rich ? &russianFontRich : &russianFont;
        case LocalizationLanguage::Korean: return rich ? &koreanFontRich : &koreanFont;
        default: return nullptr;
    }
}

void SetLocalizedFonts(UiText& label, const std::string& defaultFont, const std::string& defaultFontRich,
                       float defaultLineSpacing) {
    const LocalizationFonts* fonts = LocalizationFonts::instance;
    if (!fonts) {
        return;
    }
    const LocalizationLanguage language = LocalizationManager::CurrentLanguage();
    // The label's richText and the language are read at this moment; after a change of either,
    // this function must be called again.
    const std::string* chosen = fonts->FontFor(language, label.richText);
    label.SetFont(chosen ? *chosen : label.richText ? defaultFontRich : defaultFont);
    // The CJK families set their lines at single spacing.
    const bool single = language == LocalizationLanguage::Japanese || language == LocalizationLanguage::ChineseSimplified;
    label.lineSpacing = single ? 1.0f : defaultLineSpacing;
}

}  // namespace bw
