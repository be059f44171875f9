#pragma once
// LocalizationFonts: the font families of one scene for the four languages that draw with
// families of their own. Labels ask it through SetLocalizedFonts when they are shown:
// Japanese, Simplified Chinese, Russian and Korean texts switch to these families, every other
// language keeps the label's own. Plain labels take the plain font, rich-text labels the rich
// one. Without a LocalizationFonts in the scene every label keeps its own font.
//
// It becomes instance when it wakes, and labels are shown as the scene loads, so it stands in
// the scene before the interface (the bridge scenes have it first).
//
//   {"type": "LocalizationFonts", "japaneseFont": "Noto Sans CJK JP", "japaneseFontRich": ...}

#include <string>

#include "engine/core/component.h"
#include "localization/localization_manager.h"

namespace bw {

class UiText;

class LocalizationFonts : public Component {
public:
    // ---- set by the scene: font families by their fontconfig names ----
    std::string japaneseFont;
    std::string russianFont;
    std::string koreanFont;
    std::string chineseSimplifiedFont;
    std::string japaneseFontRich;
    std::string russianFontRich;
    std::string koreanFontRich;
    std::string chineseSimplifiedFontRich;

    // ---- kept ----
    static inline LocalizationFonts* instance = nullptr;

    // The plain or rich family of a language; null when the language keeps the label's own.
    const std::string* FontFor(LocalizationLanguage language, bool rich) const;

    // ---- lifecycle ----
    const char* TypeName() const override { return "LocalizationFonts"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void OnDestroy() override;
};

// The label's font and line spacing for the current language: the scene's LocalizationFonts
// family (line spacing 1 for Japanese and Simplified Chinese), else the label's own defaults.
// Does nothing when the scene has no LocalizationFonts.
void SetLocalizedFonts(UiText& label, const std::string& defaultFont, const std::string& defaultFontRich,
                       float defaultLineSpacing);

}  // namespace bw
