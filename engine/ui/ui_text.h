#pragma once
// UiText: a label laid out by the FontSystem inside its UiRect.
//
// Text is UTF-8; with richText the subset <b>…</b>, <color=#RRGGBB>…</color>, <size=N>…</size>
// applies. bestFit shrinks the font (never grows it, not below minFontSize) until the text
// fits the rect — labels that must never overflow use it. outlineWidth > 0 draws an outline
// of outlineColor behind the letters. Sizes are canvas units. Glyphs are rasterised at the
// canvas's pixels per unit, so text stays sharp at any window size.
//
// The layout is cached and redone only when the text, a setting, the rect's size or the
// canvas scale changed. A label does not catch the pointer unless raycastTarget is set (the
// button under it gets the click either way: hits go to the nearest button above the element).

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_rect.h"

namespace bw {

class UiText : public UiPart {
public:
    // ---- set by the scene ----
    std::string text;
    std::string font;                                    // a font family by name; "": the default
    FontWeight fontWeight = FontWeight::Bold;            // "Regular" | "Bold"
    float fontSize = 48.0f;
    glm::vec4 color{1.0f};
    TextAlign alignment = TextAlign::MiddleCenter;       // "UpperLeft" … "LowerRight"
    float lineSpacing = 1.0f;
    bool wrap = true;
    bool bestFit = false;
    float minFontSize = 16.0f;
    bool richText = true;
    float outlineWidth = 0.0f;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool raycastTarget = false;

    // ---- operations ----
    void SetText(std::string_view value);
    const std::string& Text() const { return text; }
    // The family the label draws with ("Noto Sans CJK JP"; "" the default one).
    void SetFont(std::string_view family) { font.assign(family); }
    // The settings the fields above make.
    TextSettings Settings() const;
    // The layout for the current rect size and canvas scale (laid out now when stale). Needs
    // the FontSystem to be ready; empty otherwise.
    const TextLayout& CurrentLayout();
    // The same for a given box (canvas units) and scale (the renderer knows both).
    const TextLayout& LayoutFor(glm::vec2 box, float pixelsPerUnit);
    // Opens the fonts on first use (once; false when none can be found).
    static bool EnsureFonts();
    // The text's unwrapped size at fontSize, canvas units (layout groups, tests).
    glm::vec2 PreferredSize() const;

    // ---- lifecycle ----
    const char* TypeName() const override { return "UiText"; }
    void Reflect(FieldVisitor& visitor) override;
    bool CopyFieldsFrom(const Component& original) override;

private:
    // The FontSystem's index of font, looked up again when font changes.
    mutable std::string indexedFont;
    mutable int fontIndex = 0;

    TextLayout layout;
    // What the cached layout was made from.
    std::string laidOutText;
    TextSettings laidOutSettings;
    glm::vec2 laidOutBox{-1.0f};
    float laidOutScale = -1.0f;
    bool hasLayout = false;
};

}  // namespace bw
