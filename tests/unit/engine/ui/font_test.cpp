/*
 * These tests lay out strings through the FontSystem singleton and inspect what comes back: glyph
 * quads, line counts, sizes, and the atlas pages the quads sample. The suite initialises the fonts
 * once, so glyphs cached by one test are still there for the next, and a test that calls Shutdown
 * has to call Init again before it ends. Layout positions are in canvas units with y pointing up,
 * while pixelsPerUnit sets how finely glyphs are rasterised. Expectations lean on ratios,
 * tolerances and comparisons between two layouts rather than on exact font metrics, but the needed
 * fonts must be installed on the machine.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include <glm/common.hpp>
#include <gtest/gtest.h>

namespace bw {
namespace {

// The bounds start inverted, so the first quad replaces both corners. A layout without glyphs
// leaves min greater than max, so callers pass text that draws something.
struct Ink {
    glm::vec2 min{1e9f};
    glm::vec2 max{-1e9f};
};

// Unions the quad rectangles, not the covered pixels, and counts outline quads too. The result can
// therefore reach slightly past the visible strokes.
Ink InkOf(const TextLayout& layout) {
    Ink ink;
    for (const TextGlyph& glyph : layout.glyphs) {
        ink.min = glm::min(ink.min, glyph.min);
        ink.max = glm::max(ink.max, glyph.max);
    }
    return ink;
}

// Tells whether two quads sample the same atlas rectangle, which stands in for "the same glyph
// image". Position and colour are ignored. The exact float comparison works because a cached glyph
// keeps its rectangle, so compare only layouts made at the same size, weight and scale.
bool SameQuadSource(const TextGlyph& a, const TextGlyph& b) { return a.page == b.page && a.uvMin == b.uvMin && a.uvMax == b.uvMax; }

class FontTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(FontSystem::Get().Init(&error)) << error;
    }

    // The tests pass a box of {0, 0} to get the natural, unwrapped width of a text; the default
    // box is wide enough for the short samples.
    TextLayout Lay(std::string_view text, const TextSettings& settings, glm::vec2 box = {1000, 200}, float pixelsPerUnit = 1.0f) {
        TextLayout layout;
        FontSystem::Get().Layout(text, settings, box, pixelsPerUnit, layout);
        return layout;
    }
};

TEST_F(FontTest, FindsTheLatinAndCjkFontFiles) {
    const FontSystem& fonts = FontSystem::Get();
    EXPECT_TRUE(fonts.IsReady());
    for (const std::string& file : {fonts.FontFile(FontWeight::Regular), fonts.FontFile(FontWeight::Bold), fonts.FallbackFontFile()})
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    EXPECT_NE(fonts.FontFile(FontWeight::Regular), fonts.FontFile(FontWeight::Bold));
    EXPECT_NE(fonts.FontFile(FontWeight::Bold), fonts.FallbackFontFile());
}

TEST_F(FontTest, EveryScriptDrawsRealGlyphsAndOnlyMissingCharactersShowAHollowBox) {
    for (const FontWeight weight : {FontWeight::Regular, FontWeight::Bold}) {
        TextSettings settings;
        settings.weight = weight;
        const TextLayout missing = Lay("\xEE\x80\x80", settings);  // U+E000, a private-use character
        ASSERT_EQ(missing.glyphs.size(), 1u);
        // Each weight needs its own reference box, because the regular and bold glyphs are
        // separate images.
        const TextGlyph box = missing.glyphs[0];
        struct Case {
            const char* text;
            // Spaces advance the pen but produce no quad, so "Мост Ёж" has seven characters and
            // six letters, and "12.5K ∞ $9" gives 5 + 1 + 2 = 8.
            size_t letters;
        };
        for (const Case& sample : {Case{"Bridge", 6}, Case{"Мост Ёж", 6}, Case{"建造桥梁", 4}, Case{"橋を建てる", 5},
                                   Case{"다리", 2}, Case{"12.5K ∞ $9", 8}, Case{"ÀÉÎõüß çñ", 8}}) {
            const TextLayout layout = Lay(sample.text, settings);
            EXPECT_EQ(layout.glyphs.size(), sample.letters) << sample.text;
            for (const TextGlyph& glyph : layout.glyphs) EXPECT_FALSE(SameQuadSource(glyph, box)) << sample.text;
        }
        // The literal is split before b because b is a hex digit and would otherwise be read as
        // part of the \x80 escape.
        const TextLayout mixed = Lay("a\xEE\x80\x80" "b", settings);
        ASSERT_EQ(mixed.glyphs.size(), 3u);
        EXPECT_TRUE(SameQuadSource(mixed.glyphs[1], box));
    }
}

TEST_F(FontTest, QuadsSampleTheirGlyphRightWayUpAtOneTexelPerPixel) {
    TextSettings settings;
    settings.fontSize = 80;
    const FontSystem& fonts = FontSystem::Get();
    struct Case {
        const char* letter;
        // T and 下 have their wide bar at the top, L and 上 at the bottom. A vertically flipped quad
        // would reverse the comparison for all four.
        bool heavierOnTop;
    };
    for (const Case& sample : {Case{"T", true}, Case{"L", false}, Case{"上", false}, Case{"下", true}}) {
        const TextLayout layout = Lay(sample.letter, settings, {200, 200}, 1.0f);
        ASSERT_EQ(layout.glyphs.size(), 1u);
        const TextGlyph& glyph = layout.glyphs[0];
        const GlyphAtlasPage& page = fonts.Page(glyph.page);
        // The uv corners are fractions of the page, so multiplying by the page size and rounding
        // recovers whole texel edges. x1 and y1 are exclusive.
        const int x0 = static_cast<int>(std::lround(glyph.uvMin.x * page.width));
        const int x1 = static_cast<int>(std::lround(glyph.uvMax.x * page.width));
        const int y0 = static_cast<int>(std::lround(glyph.uvMin.y * page.height));
        const int y1 = static_cast<int>(std::lround(glyph.uvMax.y * page.height));
        // At one pixel per unit the quad must be as many units wide and high as the texels it
        // samples; a mismatch would blur the glyph when it is drawn.
        EXPECT_NEAR(glyph.max.x - glyph.min.x, static_cast<float>(x1 - x0), 0.01f);
        EXPECT_NEAR(glyph.max.y - glyph.min.y, static_cast<float>(y1 - y0), 0.01f);
        // Sums the coverage of one atlas row between the glyph's left and right edges. Coverage is
        // stored row by row, hence y * width + x.
        const auto rowInk = [&](int y) {
            int sum = 0;
            for (int x = x0; x < x1; ++x) sum += page.coverage[static_cast<size_t>(y) * page.width + x];
            return sum;
        };
        // Rows the quad's top edge (uvMin.y) and bottom edge sample.
        const int top = rowInk(y0) + rowInk(y0 + 1) + rowInk(y0 + 2);
        const int bottom = rowInk(y1 - 1) + rowInk(y1 - 2) + rowInk(y1 - 3);
        EXPECT_EQ(top > bottom, sample.heavierOnTop) << sample.letter;
        // The texels just outside the glyph are empty, so filtering does not pick up a neighbour.
        EXPECT_EQ(y0 > 0 ? rowInk(y0 - 1) : 0, 0) << sample.letter;
        EXPECT_EQ(rowInk(y1), 0) << sample.letter;
    }
}

TEST_F(FontTest, KerningPullsLetterPairsTogether) {
    TextSettings settings;
    const float apart = Lay("A", settings, {0, 0}).size.x + Lay("V", settings, {0, 0}).size.x;
    // The margin of one unit keeps mere rounding from passing as kerning.
    EXPECT_LT(Lay("AV", settings, {0, 0}).size.x, apart - 1.0f);
    // H next to H is the control: the pair has no kerning, so its width is exactly twice one
    // letter. Without it, a layout that narrowed all pairs would pass.
    const float plain = Lay("H", settings, {0, 0}).size.x * 2.0f;
    EXPECT_NEAR(Lay("HH", settings, {0, 0}).size.x, plain, 0.01f);
}

TEST_F(FontTest, WrapsAtSpacesAndBetweenChineseOrJapaneseCharactersWithinTheWidth) {
    struct Case {
        const char* text;
        float width;
    };
    for (const Case& sample : {Case{"one two three four five six seven", 260.0f}, Case{"这是一个很长的中文句子没有空格", 200.0f},
                               Case{"Постройте мост через реку", 300.0f}}) {
        TextSettings settings;
        settings.fontSize = 40;
        settings.alignment = TextAlign::UpperLeft;
        const TextLayout unwrapped = Lay(sample.text, settings, {0, 0});
        ASSERT_EQ(unwrapped.lineCount, 1) << sample.text;
        // Wrapping is only put to the test if the text is really wider than the box.
        ASSERT_GT(unwrapped.size.x, sample.width) << sample.text;

        const TextLayout wrapped = Lay(sample.text, settings, {sample.width, 1000});
        // A lower bound on the line count: a text 700 units long in a width of 260 gives 2.69, cut
        // to 2. Breaking at word ends usually needs more lines than that.
        EXPECT_GE(wrapped.lineCount, static_cast<int>(unwrapped.size.x / sample.width)) << sample.text;
        EXPECT_LE(wrapped.size.x, sample.width) << sample.text;
        // Spaces have no quads, so a space swallowed at a line break does not change the count; a
        // lost letter would.
        EXPECT_EQ(wrapped.glyphs.size(), unwrapped.glyphs.size()) << sample.text;
        // With left alignment the lines start at x = 0, so the right edge compares directly with
        // the width. The two spare units allow for quads that reach past their letter's advance.
        EXPECT_LE(InkOf(wrapped).max.x, sample.width + 2.0f) << sample.text;
        EXPECT_TRUE(wrapped.fits);
    }
    TextSettings settings;
    settings.alignment = TextAlign::UpperLeft;
    // Korean breaks between words only: three words of four syllables, at a width that holds
    // one and a half of them, make three lines.
    settings.fontSize = 40;
    const TextLayout korean = Lay("가나다라 마바사아 자차카타", settings, {250, 1000});
    EXPECT_EQ(korean.lineCount, 3);
    // One word of four syllables at size 40 stays below 180, while a line filled by splitting
    // words would come closer to 250.
    EXPECT_LT(korean.size.x, 180.0f);
    EXPECT_TRUE(korean.fits);
    settings.fontSize = TextSettings{}.fontSize;
    const TextLayout words = Lay("alpha beta", settings, {0, 0});
    const TextLayout broken = Lay("alpha\nbeta", settings, {0, 0});
    EXPECT_EQ(broken.lineCount, 2);
    EXPECT_LT(broken.size.x, words.size.x);
}

TEST_F(FontTest, EachAlignmentPlacesTheTextInItsCornerEdgeOrCentre) {
    const glm::vec2 box{600, 300};
    const float size = 40.0f;
    for (int index = 0; index < 9; ++index) {
        TextSettings settings;
        settings.fontSize = size;
        // Relies on TextAlign listing its values row by row from the upper left: index 5 is column
        // 2, row 1, the middle of the right edge. Reordering the enum breaks this test.
        settings.alignment = static_cast<TextAlign>(index);
        // H reaches the capital height and neither letter descends below the baseline, so the
        // ink's top and bottom are the two heights the expectations below are built on.
        const TextLayout layout = Lay("Hm", settings, box);
        const Ink ink = InkOf(layout);
        const int column = index % 3;
        const int row = index / 3;
        SCOPED_TRACE(index);
        // Measures the side that the alignment pins: the left edge, the centre or the right edge
        // of the ink.
        const float x = column == 0 ? ink.min.x : column == 1 ? (ink.min.x + ink.max.x) * 0.5f : ink.max.x;
        const float expectedX = column == 0 ? 0.0f : column == 1 ? box.x * 0.5f : box.x;
        EXPECT_NEAR(x, expectedX, 0.15f * size);
        // Capitals reach 0.2 em below the top of the line; the baseline sits 0.25 em above its bottom.
        const float y = row == 0 ? ink.max.y : row == 1 ? (ink.min.y + ink.max.y) * 0.5f : ink.min.y;
        // For the box of 300 and size 40, the top row expects 300 - 8 = 292 and the bottom row 10,
        // each within 8 units.
        const float expectedY = row == 0 ? box.y - 0.2f * size : row == 1 ? box.y * 0.5f : 0.25f * size;
        EXPECT_NEAR(y, expectedY, 0.2f * size);
        EXPECT_GE(ink.min.x, -1.0f);
        EXPECT_LE(ink.max.x, box.x + 1.0f);
    }
}

TEST_F(FontTest, BestFitShrinksALongLabelIntoItsBoxAndNeverGrows) {
    TextSettings settings;
    settings.fontSize = 60;
    settings.minFontSize = 12;
    settings.bestFit = true;
    const glm::vec2 box{300, 100};

    const TextLayout shrunk = Lay("Upgrade every worker on the bridge", settings, box);
    EXPECT_TRUE(shrunk.fits);
    EXPECT_LT(shrunk.fontSizeUsed, 60.0f);
    EXPECT_GE(shrunk.fontSizeUsed, 12.0f);
    EXPECT_LE(shrunk.size.x, box.x);
    EXPECT_LE(shrunk.size.y, box.y);
    // One size larger no longer fits: the largest fitting size was chosen.
    TextSettings larger = settings;
    // Best fit must be off here, or the layout would shrink the text again and report that it
    // fits.
    larger.bestFit = false;
    larger.fontSize = shrunk.fontSizeUsed + 1.0f;
    EXPECT_FALSE(Lay("Upgrade every worker on the bridge", larger, box).fits);

    const TextLayout small = Lay("OK", settings, {600, 300});
    // The box has room for larger letters, but fontSize is the upper limit of the search.
    EXPECT_EQ(small.fontSizeUsed, 60.0f);
    EXPECT_TRUE(small.fits);

    const TextLayout hopeless = Lay("Supercalifragilisticexpialidocious words everywhere", settings, {60, 20});
    EXPECT_FALSE(hopeless.fits);
    // When even minFontSize is too large, the text is still laid out at that size and fits reports
    // false.
    EXPECT_EQ(hopeless.fontSizeUsed, 12.0f);
}

TEST_F(FontTest, RichTextStylesApplyToTheirSpanOnlyAndUnknownTagsStayText) {
    TextSettings settings;
    settings.color = {0.2f, 0.4f, 0.6f, 0.5f};
    const TextLayout colored = Lay("ab<color=#FF0000>cd</color>ef", settings);
    ASSERT_EQ(colored.glyphs.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const bool red = i == 2 || i == 3;
        // A six-digit colour replaces red, green and blue but keeps the label's own alpha of 0.5.
        const glm::vec4 expected = red ? glm::vec4(1, 0, 0, 0.5f) : settings.color;
        EXPECT_EQ(colored.glyphs[i].color, expected) << i;
    }

    const TextLayout translucent = Lay("<color=#00FF0080>g</color>", settings);
    ASSERT_EQ(translucent.glyphs.size(), 1u);
    // An eight-digit colour brings its own alpha, which multiplies the label's: 0x80 is 128, so
    // 0.5 * 128 / 255 is about 0.251.
    EXPECT_NEAR(translucent.glyphs[0].color.a, 0.5f * 128.0f / 255.0f, 1e-4f);

    // The tags nest: the letters come out at 20, 60, 20 again after the inner close, and then the
    // label's default size, which is about twice 20.
    const TextLayout sized = Lay("<size=20>x<size=60>x</size>x</size>x", settings);
    ASSERT_EQ(sized.glyphs.size(), 4u);
    const auto height = [&](int i) { return sized.glyphs[i].max.y - sized.glyphs[i].min.y; };
    // The tolerances are loose because quad sizes are rounded to whole texels.
    EXPECT_NEAR(height(1) / height(0), 3.0f, 0.35f);
    EXPECT_NEAR(height(2), height(0), 1.0f);
    EXPECT_NEAR(height(3) / height(0), 2.0f, 0.25f);

    settings.weight = FontWeight::Regular;
    const float regular = Lay("mmmm", settings, {0, 0}).size.x;
    EXPECT_GT(Lay("<b>mmmm</b>", settings, {0, 0}).size.x, regular * 1.05f);
    EXPECT_EQ(Lay("<b>mm</b>mm", settings).glyphs.size(), 4u);

    // Covers an unknown tag, closing tags without an opening one, a colour name instead of hex
    // digits, a negative size, an empty size and a tag without its closing bracket. Equal glyph
    // counts with rich text off show that no character was swallowed as markup.
    for (const char* shownAsText : {"<i>x</i>", "</b>x</color>", "<color=red>x", "<size=-3>x", "<size=>x", "<b x"}) {
        TextSettings plain = settings;
        plain.richText = false;
        EXPECT_EQ(Lay(shownAsText, settings).glyphs.size(), Lay(shownAsText, plain).glyphs.size()) << shownAsText;
    }
}

TEST_F(FontTest, OutlineQuadsComeFirstAndSurroundTheirLetters) {
    TextSettings settings;
    settings.outlineWidth = 3;
    settings.outlineColor = {0, 0, 0, 1};
    settings.color = {1, 0.8f, 0.2f, 1};
    const TextLayout layout = Lay("+12", settings);
    ASSERT_EQ(layout.glyphs.size(), 6u);
    // The first three quads are outlines and the last three are letters in the same order, so quad
    // i surrounds quad i + 3. Drawn in that order, no outline covers a neighbouring letter's fill.
    for (size_t i = 0; i < 3; ++i) {
        const TextGlyph& outline = layout.glyphs[i];
        const TextGlyph& letter = layout.glyphs[i + 3];
        EXPECT_EQ(outline.color, settings.outlineColor);
        EXPECT_EQ(letter.color, settings.color);
        EXPECT_NEAR(letter.min.x - outline.min.x, 3.0f, 1.0f);
        EXPECT_NEAR(outline.max.x - letter.max.x, 3.0f, 1.0f);
        EXPECT_NEAR(outline.max.y - letter.max.y, 3.0f, 1.0f);
        EXPECT_NEAR(letter.min.y - outline.min.y, 3.0f, 1.0f);
    }
}

TEST_F(FontTest, MalformedInputNeverCrashesAndBadBytesShowAsReplacementCharacters) {
    TextSettings settings;
    settings.bestFit = true;
    // The byte strings include an overlong form, an encoded surrogate, a value above U+10FFFF, a
    // truncated sequence and stray continuation bytes. The string with embedded nulls needs its
    // explicit length, since the constructor would otherwise stop at the first null.
    const std::string cases[] = {
        std::string("a\xFF" "b"), std::string("\xC0\xAF"), std::string("\xED\xA0\x80"), std::string("\xF4\x90\x80\x80"),
        std::string("\xE6\x97"), std::string("\x80\x80\x80"), std::string("<color=#"), std::string("<size=99999999>x"),
        std::string("<<<>>></></>"), std::string("\0\0x", 3), std::string("\n\n\n"), std::string(300, '<'),
        std::string("<size=4000>W</size>"),
    };
    for (const std::string& text : cases) {
        // Best fit is on, so the size search also has to finish for boxes that are empty, tiny or
        // of negative width.
        for (const glm::vec2 box : {glm::vec2(0, 0), glm::vec2(1, 1), glm::vec2(-5, 40), glm::vec2(300, 100)}) {
            const TextLayout layout = Lay(text, settings, box, 1.3f);
            for (const TextGlyph& glyph : layout.glyphs) {
                EXPECT_TRUE(std::isfinite(glyph.min.x) && std::isfinite(glyph.max.y));
                EXPECT_GE(glyph.page, 0);
                EXPECT_LT(glyph.page, FontSystem::Get().PageCount());
            }
        }
    }
    EXPECT_EQ(Lay("a\xFF" "b", settings).glyphs.size(), 3u);
    // Each byte of the invalid pair becomes its own replacement character, so two bytes give two
    // glyphs.
    EXPECT_EQ(Lay("\xC0\xAF", settings).glyphs.size(), 2u);
    EXPECT_EQ(Lay("", settings).glyphs.size(), 0u);
}

TEST_F(FontTest, TextHasTheSameCanvasSizeAtAnyPixelScale) {
    TextSettings settings;
    settings.fontSize = 36;
    settings.outlineWidth = 2;
    for (const char* text : {"Collect 12.5K coins", "Уровень 12", "升级工人"}) {
        const TextLayout reference = Lay(text, settings, {400, 200}, 1.0f);
        for (const float scale : {0.5f, 1.37f, 2.5f}) {
            const TextLayout scaled = Lay(text, settings, {400, 200}, scale);
            EXPECT_NEAR(scaled.size.x, reference.size.x, 1.0f) << text << " at " << scale;
            EXPECT_NEAR(scaled.size.y, reference.size.y, 1.0f) << text << " at " << scale;
            const Ink a = InkOf(reference);
            const Ink b = InkOf(scaled);
            // Ink edges land on device pixels, and one pixel is 1 / scale units: the allowance is
            // 3 units at scale 0.5 and 1.4 at 2.5.
            EXPECT_NEAR(b.max.x - b.min.x, a.max.x - a.min.x, 1.0f / scale + 1.0f) << text << " at " << scale;
        }
    }
}

TEST_F(FontTest, AtlasOpensASecondPageWhenTheFirstIsFull) {
    FontSystem& fonts = FontSystem::Get();
    // Restarting discards the pages filled by earlier tests; without that, the page numbers below
    // would depend on test order. Pages are created on demand, so the count starts at zero.
    fonts.Shutdown();
    ASSERT_TRUE(fonts.Init());
    EXPECT_EQ(fonts.PageCount(), 0);

    TextSettings settings;
    settings.fontSize = 200;
    std::string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + 40; ++c) {  // 40 CJK characters, each about 200 px square
        // Encodes the character as three UTF-8 bytes, which suits this whole range: U+4E00 becomes
        // E4 B8 80.
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    TextLayout layout;
    fonts.Layout(text, settings, {0, 0}, 1.0f, layout);
    ASSERT_EQ(fonts.PageCount(), 2);
    EXPECT_EQ(layout.glyphs.front().page, 0);
    EXPECT_EQ(layout.glyphs.back().page, 1);
    const GlyphAtlasPage& second = fonts.Page(1);
    ASSERT_EQ(second.coverage.size(), static_cast<size_t>(second.width) * second.height);
    // If the zero texels do not make up the whole page, at least one glyph was really drawn into
    // it.
    EXPECT_NE(std::count(second.coverage.begin(), second.coverage.end(), 0), static_cast<long>(second.coverage.size()));

    // Laying out the same text again must find its glyphs in the atlas, leaving both the page's
    // revision and the page count unchanged.
    const uint64_t revision = fonts.Page(1).revision;
    fonts.Layout(text, settings, {0, 0}, 1.0f, layout);
    EXPECT_EQ(fonts.Page(1).revision, revision) << "cached glyphs are not drawn again";
    EXPECT_EQ(fonts.PageCount(), 2);
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// The families a label names: their own files and line metrics, the default family for what
// they lack, the same index for the same name for the whole run.
TEST_F(FontTest, ALabelsFamilyDrawsItsOwnGlyphsAndTheDefaultFamilyFillsIn) {
    FontSystem& fonts = FontSystem::Get();
    const int japanese = fonts.FontIndex("Noto Sans CJK JP");
    const int chinese = fonts.FontIndex("Noto Sans CJK SC");
    EXPECT_EQ(fonts.FontIndex(""), 0);
    EXPECT_EQ(fonts.FontIndex("Noto Sans CJK JP"), japanese);
    EXPECT_NE(japanese, 0);
    EXPECT_NE(chinese, japanese);
    EXPECT_NE(fonts.FamilyFontFile(japanese, FontWeight::Bold).find("NotoSansCJK-Bold"), std::string::npos)
        << fonts.FamilyFontFile(japanese, FontWeight::Bold);

    TextSettings plain;
    TextSettings inJapanese;
    inJapanese.font = japanese;
    TextSettings inChinese;
    inChinese.font = chinese;
    // A kanji whose Japanese and Chinese forms differ comes from each family's own face.
    const TextLayout kanjiJa = Lay("直", inJapanese);
    const TextLayout kanjiZh = Lay("直", inChinese);
    const TextLayout kanjiFallback = Lay("直", plain);
    ASSERT_EQ(kanjiJa.glyphs.size(), 1u);
    // Different rectangles mean that the faces were rasterised separately, so a glyph cached for
    // one family is not reused for another.
    EXPECT_FALSE(SameQuadSource(kanjiJa.glyphs[0], kanjiZh.glyphs[0]));
    EXPECT_FALSE(SameQuadSource(kanjiJa.glyphs[0], kanjiFallback.glyphs[0]));
    // Lines follow the family's own height.
    EXPECT_GT(Lay("a\nb", inJapanese).size.y, Lay("a\nb", plain).size.y * 1.1f);
    // Arabic is not in the CJK family: the default family draws it.
    const TextLayout arabic = Lay("ب", inJapanese);
    ASSERT_EQ(arabic.glyphs.size(), 1u);
    // The quad is the very one a plain label uses, so the fallback glyph is shared between
    // families.
    EXPECT_TRUE(SameQuadSource(arabic.glyphs[0], Lay("ب", plain).glyphs[0]));

    fonts.Shutdown();
    std::string error;
    ASSERT_TRUE(fonts.Init(&error)) << error;
    // Settings that hold a family index therefore stay valid across a restart, and the file lookup
    // below shows that the index still leads to the same family.
    EXPECT_EQ(fonts.FontIndex("Noto Sans CJK JP"), japanese) << "an index outlives a restart of the fonts";
    EXPECT_NE(fonts.FamilyFontFile(japanese, FontWeight::Regular).find("NotoSansCJK-Regular"), std::string::npos);
}

TEST_F(FontTest, AFamilyFontconfigDoesNotKnowDrawsWithItsNearestMatch) {
    FontSystem& fonts = FontSystem::Get();
    TextSettings unknown;
    // Fontconfig answers an unknown name with its closest match instead of failing, so the index
    // is usable like any other.
    unknown.font = fonts.FontIndex("No Such Family 42");
    const TextLayout layout = Lay("Bridge 橋", unknown);
    // Six Latin letters and one kanji; the space adds no quad.
    EXPECT_EQ(layout.glyphs.size(), 7u);
    EXPECT_FALSE(fonts.FamilyFontFile(unknown.font, FontWeight::Bold).empty());
}

}  // namespace
}  // namespace bw
