#pragma once
// FontSystem: TrueType text for the interface. Fonts are found through fontconfig (a Latin and
// Cyrillic family in a regular and a bold weight, a CJK family for the characters the first
// lacks, and the families labels name, e.g. a Japanese one for Japanese texts), glyphs are rasterised on demand into grey-scale atlas pages, and text is laid out
// into quads in a box: alignment, line spacing, word wrap, shrink-to-fit, an outline and a
// small rich-text subset (<b>…</b>, <color=#RRGGBB>…</color>, <size=N>…</size>).
//
//   FontSystem& fonts = FontSystem::Get();
//   if (!fonts.Init(&error)) { ... }                  // once; cheap to call again
//   TextLayout layout;
//   fonts.Layout("12.5K", settings, {300, 80}, pixelsPerUnit, layout);
//   for (const TextGlyph& glyph : layout.glyphs) { ... draw a quad from atlas page glyph.page ... }
//
// Works with no window or GL (headless runs measure and lay out text the same way). Sizes and
// positions are canvas units; pixelsPerUnit (screen pixels per canvas unit) decides the pixel
// size glyphs are rasterised at, so text stays sharp at any window size.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace bw {

enum class FontWeight { Regular, Bold };

enum class TextAlign {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

struct TextSettings {
    int font = 0;                // a family from FontSystem::FontIndex; 0: the default family
    FontWeight weight = FontWeight::Bold;
    float fontSize = 40.0f;      // canvas units: the font's pixel size at one pixel per unit
    float lineSpacing = 1.0f;    // times the font's line height
    TextAlign alignment = TextAlign::MiddleCenter;
    bool wrap = true;            // break lines at spaces, and between any two CJK characters
    bool bestFit = false;        // shrink (never grow) until the text fits the box
    float minFontSize = 10.0f;   // the smallest size shrinking may use
    bool richText = true;
    glm::vec4 color{1.0f};       // sRGB with alpha; rich-text colours replace its rgb
    float outlineWidth = 0.0f;   // canvas units; 0: no outline
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
};

// One quad, in canvas units relative to the box's lower-left corner (y up).
struct TextGlyph {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 uvMin{0.0f};  // texture coordinates in the atlas page, (0, 0) its first texel row
    glm::vec2 uvMax{0.0f};
    // Rows run downwards in the page: the quad's top edge (max.y) samples uvMin.y, its bottom
    // edge (min.y) samples uvMax.y; min.x samples uvMin.x.
    int page = 0;
    glm::vec4 color{1.0f};
};

struct TextLayout {
    std::vector<TextGlyph> glyphs;  // outline quads first, then the letters, in text order
    glm::vec2 size{0.0f};           // extent of the laid-out text
    float fontSizeUsed = 0.0f;      // after shrink-to-fit
    int lineCount = 0;
    bool fits = true;               // false: does not fit the box even at minFontSize
};

// A grey-scale page of rasterised glyphs (coverage 0..255), row 0 first.
struct GlyphAtlasPage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
    uint64_t revision = 0;  // grows whenever glyphs are added (the GPU copy is then stale)
};

class FontSystem {
public:
    static FontSystem& Get();

    // Finds and opens the fonts. False and a reason when fontconfig finds no usable font.
    // Layout and Measure call it themselves when it has not been called.
    bool Init(std::string* error = nullptr);
    bool IsReady() const;
    // Closes the fonts and forgets the atlas (tests; the end of the program).
    void Shutdown();

    // Lays utf8 out in a box of boxSize canvas units. Characters missing from the Latin family
    // come from the CJK family; a character neither has shows as a hollow box.
    void Layout(std::string_view utf8, const TextSettings& settings, glm::vec2 boxSize, float pixelsPerUnit,
                TextLayout& out);
    // The size the text takes unwrapped (maxWidth <= 0) or wrapped at maxWidth, at settings.fontSize.
    glm::vec2 Measure(std::string_view utf8, const TextSettings& settings, float maxWidth = 0.0f);

    // The index of a font family for TextSettings::font, by its fontconfig name ("Noto Sans CJK
    // JP"); 0, the default family, for "". Indices stay the same for the whole run, across
    // Shutdown and Init. Characters a family lacks come from the default family, then from
    // the CJK fallback.
    int FontIndex(std::string_view family);

    int PageCount() const;
    const GlyphAtlasPage& Page(int index) const;

    // The files fontconfig chose (log lines, tests).
    std::string FontFile(FontWeight weight) const;
    std::string FallbackFontFile() const;
    // The file of a family's weight ("" before Init or for an unknown index).
    std::string FamilyFontFile(int font, FontWeight weight) const;

private:
    FontSystem() = default;
    struct State;
    State* state = nullptr;
    std::vector<std::string> familyNames;  // the named families, index - 2
};

}  // namespace bw
