/*
 * Turns UTF-8 labels into positioned, textured quads and keeps the glyph atlas they sample. Layout
 * runs Parse, which strips tags and resolves each character's face and metrics, then BreakLines,
 * which fills lines and penX, then Emit, which places quads and rasterises missing glyphs into
 * atlas pages; Measure stops after the second step. Widths come from unhinted reference fonts,
 * bitmaps from separate fonts opened at the drawn pixel size. The steps share buffers and caches
 * in one State, so Emit must follow the Parse and final BreakLines of the same label, and calls
 * must not overlap.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include "engine/core/log.h"

namespace bw {

namespace {

// Metrics are read from a copy of each face opened at this pixel size with no hinting, so
// advances, kerning and line heights are fractions of an em that do not depend on the size
// glyphs are rasterised at: a label is the same number of canvas units wide at any window size.
constexpr int kReferencePixelSize = 2048;
constexpr int kPageSize = 1024;
// Kept free to the right of and below each bitmap, so a filtered sample at a glyph's edge blends
// with empty texels and not with its neighbour.
constexpr int kGlyphPadding = 2;
// The cache keys give the pixel size ten bits, so this may not pass 1023. Larger text uses a
// 512-pixel bitmap that Emit stretches.
constexpr int kMaxPixelSize = 512;
constexpr int kMaxOutlinePixels = 64;
constexpr char32_t kReplacementCharacter = 0xFFFD;

// Faces: every family in two weights, face = family * 2 + bold. Family 0 is the default (Latin
// and Cyrillic), family 1 the CJK fallback, the others the ones labels ask for by name. A hollow
// box drawn by code stands for characters no font has.
constexpr int kDefaultFamily = 0;
constexpr int kFallbackFamily = 1;
// Bounds the face number as well: family 63 has faces 126 and 127, which stay below kHollowBox and
// within the eight bits the cache keys reserve for a face.
constexpr int kMaxFamilies = 64;
constexpr uint8_t kHollowBox = 255;

constexpr uint8_t FaceOf(int family, bool bold) { return static_cast<uint8_t>(family * 2 + (bold ? 1 : 0)); }

struct FontFileChoice {
    std::string path;
    std::string family;  // the family fontconfig matched
    int index = 0;
    bool emboldened = false;  // the file is not bold itself; the rasteriser thickens it
};

// Where a character comes from and how far it moves the pen (em fractions).
struct CharacterInfo {
    uint8_t face = kHollowBox;
    bool known = false;
    float advanceEm = 0.0f;
};

// A glyph in the atlas. left/top: the bitmap's top-left corner from the pen on the baseline, in
// pixels, y up. A glyph with no ink has w == 0.
struct AtlasGlyph {
    int16_t page = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t w = 0;
    uint16_t h = 0;
    int16_t left = 0;
    int16_t top = 0;
};

// A horizontal strip of the last atlas page, filled from left to right. y and height stay fixed
// once it is opened; x is where the next bitmap goes.
struct Shelf {
    int y = 0;
    int height = 0;
    int x = 0;
};

// One character of the text after rich-text tags are taken out.
struct StyledCharacter {
    char32_t codepoint = 0;
    uint8_t face = FaceOf(kDefaultFamily, true);
    bool hasColor = false;
    float sizeUnits = 0.0f;  // at the settings' font size; shrink-to-fit scales it
    float advanceEm = 0.0f;
    float kerningEm = 0.0f;  // with the character before it
    glm::vec4 color{1.0f};
};

// Covers characters from begin up to but not including end, which leaves out the newline or space
// it broke at. width stops at the last visible character, so trailing spaces do not shift centred
// or right-aligned text. largestSize sets the baseline and the distance to the next line.
struct Line {
    int begin = 0;
    int end = 0;
    float width = 0.0f;
    float largestSize = 0.0f;
};

// brokeWord records that a line had to be cut where no break was allowed. Fits then rejects the
// size when wrapping, so best fit shrinks a label before it splits a word.
struct PassResult {
    glm::vec2 size{0.0f};
    bool brokeWord = false;
};

// A slot of a direct-mapped cache: key 0 means empty, and a new pair overwrites whatever shared
// its slot.
struct KerningSlot {
    uint64_t key = 0;
    float em = 0.0f;
};

// Spaces are places to break and are not drawn. The no-break space U+00A0 is not among them, so it
// is laid out like a letter and holds its neighbours together.
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }
// Parse drops these before layout, so they offer no line break, not even U+200B or the soft hyphen
// U+00AD.
bool IsZeroWidth(char32_t c) { return c == 0x200B || c == 0x200C || c == 0x200D || c == 0xFEFF || c == 0x00AD; }

// The first range takes in kana and CJK punctuation besides ideographs. Some Hangul blocks fall
// inside these ranges too, which is why BreaksBetweenCharacters takes IsHangul out again.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Korean sets its lines between words, as Latin does; Chinese and Japanese between any two
// characters.
bool IsHangul(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7FF);
}
bool BreaksBetweenCharacters(char32_t c) { return IsCjk(c) && !IsHangul(c); }

// Closing punctuation and small kana never start a line; opening brackets never end one.
bool MayNotStartLine(char32_t c) {
    static constexpr char32_t kList[] = {
        U'、', U'。', U'，', U'．', U'：', U'；', U'！', U'？', U'）', U'」', U'』', U'】', U'〕', U'〉', U'》',
        U'ー', U'ぁ', U'ぃ', U'ぅ', U'ぇ', U'ぉ', U'っ', U'ゃ', U'ゅ', U'ょ', U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ',
        U'ッ', U'ャ', U'ュ', U'ョ', U'・', U'％', U'!', U'?', U'.', U',', U')', U':', U';', U'%'};
    return std::find(std::begin(kList), std::end(kList), c) != std::end(kList);
}
// Both lists count only for the breaks BreakLines finds beside Chinese or Japanese characters. A
// break at a space does not consult them, nor does a forced cut inside a word.
bool MayNotEndLine(char32_t c) {
    static constexpr char32_t kList[] = {U'（', U'「', U'『', U'【', U'〔', U'〈', U'《', U'(', U'$', U'￥'};
    return std::find(std::begin(kList), std::end(kList), c) != std::end(kList);
}

// Decodes one character at text[i] and advances i. Bytes that do not form a valid UTF-8
// sequence (overlong forms, surrogates, values past U+10FFFF, cut-off sequences) become
// U+FFFD one byte at a time.
char32_t DecodeUtf8(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    // The lead byte gives the sequence length and the top bits of the value. smallest is the first
    // code point that needs that length, so a lower result is an overlong form: C0 80 decodes to
    // 0, below 0x80, and yields U+FFFD for C0 and again for the stray 80.
    int length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        ++i;
        return kReplacementCharacter;
    }
    if (i + length > text.size()) {
        ++i;
        return kReplacementCharacter;
    }
    for (int k = 1; k < length; ++k) {
        const uint8_t next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return kReplacementCharacter;
        }
        // Each continuation byte adds six bits: E4 B8 AD starts at 4, becomes 0x138 and ends at
        // 0x4E2D.
        value = (value << 6) | (next & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++i;
        return kReplacementCharacter;
    }
    i += length;
    return value;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA", optionally in double quotes.
bool ParseTagColor(std::string_view value, glm::vec4& color) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.empty() || value[0] != '#') return false;
    value.remove_prefix(1);
    if (value.size() != 6 && value.size() != 8) return false;
    // Alpha stays 1 unless a fourth pair is given: "#FF8000" becomes 1, about 0.502, 0 and 1.
    // color is written only after every digit has parsed, so a bad tag leaves it untouched.
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (size_t k = 0; k < value.size(); k += 2) {
        const int high = HexDigit(value[k]);
        const int low = HexDigit(value[k + 1]);
        if (high < 0 || low < 0) return false;
        channels[k / 2] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    color = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// A positive number of canvas units, at most 4096.
bool ParseTagSize(std::string_view value, float& size) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.empty() || value.size() > 12) return false;
    // Whole and fractional digits build up apart: "12.5" gives whole 12 and fraction 5 × 0.1. A
    // lone "." fails for want of a digit; a second point, a sign or an exponent fails in the loop.
    float whole = 0.0f;
    float fraction = 0.0f;
    float scale = 1.0f;
    bool seenPoint = false;
    bool seenDigit = false;
    for (const char c : value) {
        if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else if (c >= '0' && c <= '9') {
            seenDigit = true;
            if (seenPoint) {
                scale *= 0.1f;
                fraction += static_cast<float>(c - '0') * scale;
            } else {
                whole = whole * 10.0f + static_cast<float>(c - '0');
            }
        } else {
            return false;
        }
    }
    size = whole + fraction;
    return seenDigit && size > 0.0f && size <= 4096.0f;
}

// Packs the face into bits 0 to 7, the pixel size into bits 8 to 17 and the outline above them.
// Face 1 at 20 pixels without an outline gives 20 × 256 + 1 = 5121.
uint32_t FontKey(int face, int pixelSize, int outline) {
    return static_cast<uint32_t>(face) | (static_cast<uint32_t>(pixelSize) << 8) | (static_cast<uint32_t>(outline) << 18);
}

// A code point needs at most 21 bits, the face gets 8 and the pixel size 10, so the fields do not
// overlap within the ranges Emit clamps to. The outline is part of the key because an outlined
// glyph is a bitmap of its own.
uint64_t GlyphKey(int face, int pixelSize, char32_t codepoint, int outline) {
    return static_cast<uint64_t>(codepoint) | (static_cast<uint64_t>(face) << 21) |
           (static_cast<uint64_t>(pixelSize) << 29) | (static_cast<uint64_t>(outline) << 39);
}

// Asks fontconfig, which must be initialised, for the nearest upright scalable face. The match may
// be another family than the one asked for, so true only means that a file was named; NamedFamily
// compares choice.family to notice a substitute. A null language leaves the choice open to any.
bool FindFontFile(const char* family, int weight, const char* language, FontFileChoice& choice, std::string& reason) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (language) {
        FcLangSet* languages = FcLangSetCreate();
        FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(language));
        FcPatternAddLangSet(pattern, FC_LANG, languages);
        FcLangSetDestroy(languages);
    }
    // The configuration's rules and the defaults have to be applied before FcFontMatch, which
    // compares the pattern as it stands.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) {
        reason = fmt::format("fontconfig found no font for \"{}\"", family);
        return false;
    }
    FcChar8* file = nullptr;
    int index = 0;
    int matchedWeight = FC_WEIGHT_REGULAR;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        // The string belongs to match, so it is copied before FcPatternDestroy releases it.
        choice.path = reinterpret_cast<const char*>(file);
        FcChar8* matchedFamily = nullptr;
        choice.family.clear();
        if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch && matchedFamily)
            choice.family = reinterpret_cast<const char*>(matchedFamily);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) choice.index = index;
        if (FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight) == FcResultMatch)
            choice.emboldened = weight >= FC_WEIGHT_BOLD && matchedWeight < FC_WEIGHT_DEMIBOLD;
    } else {
        reason = fmt::format("fontconfig's match for \"{}\" names no file", family);
    }
    FcPatternDestroy(match);
    return ok;
}

}  // namespace

// One family in its two weights, opened at the reference size for metrics.
struct FontFamily {
    std::string name;
    std::array<FontFileChoice, 2> files;  // regular, bold
    // Closed by CloseFamily, not by a destructor. Copying or moving a FontFamily copies the
    // handles, so only one of the copies may be closed.
    std::array<TTF_Font*, 2> reference{};
    // Line metrics of the bold face, em fractions.
    float ascentEm = 0.8f;
    float descentEm = 0.2f;
    float lineSkipEm = 1.0f;
};

// Holds what lives between Init and Shutdown. Deleting it does not close its fonts; Shutdown does
// that first.
struct FontSystem::State {
    bool ready = false;
    bool ttfStarted = false;
    std::vector<FontFamily> families;  // [0] default, [1] CJK fallback, then by name
    // Line metrics of the family being laid out.
    float ascentEm = 0.8f;
    float descentEm = 0.2f;
    float lineSkipEm = 1.0f;

    // Keyed by FontKey. A null entry records a face that failed to open, so it is not tried again
    // for every glyph.
    std::unordered_map<uint32_t, TTF_Font*> rasterFonts;
    // The outer index is the label's face, not the face a character was found in, because the same
    // character can come from different fonts in labels of different families.
    std::vector<std::vector<CharacterInfo>> commonCharacters;  // below kCommonLimit, per label face
    std::unordered_map<uint32_t, CharacterInfo> otherCharacters;  // codepoint | label face << 21
    std::array<KerningSlot, 4096> kerning{};

    std::unordered_map<uint64_t, AtlasGlyph> glyphs;
    std::vector<GlyphAtlasPage> pages;
    std::vector<Shelf> shelves;  // of the last page

    // Reused between calls.
    std::vector<StyledCharacter> characters;
    // Pen position of each character from the start of its line, in canvas units. A newline's
    // entry is not written, and no line's range covers it.
    std::vector<float> penX;
    std::vector<Line> lines;
    std::vector<glm::vec4> colorStack;
    std::vector<float> sizeStack;

    static constexpr char32_t kCommonLimit = 0x0600;

    // FaceFile and Reference undo FaceOf: face 5 is family 2 in bold. kHollowBox has no family
    // behind it and must be handled before either is called.
    const FontFileChoice& FaceFile(int face) const { return families[face / 2].files[face % 2]; }
    TTF_Font* Reference(int face) const { return families[face / 2].reference[face % 2]; }

    TTF_Font* OpenFace(int face, int pixelSize) const {
        const FontFileChoice& file = FaceFile(face);
        TTF_Font* font = TTF_OpenFontIndex(file.path.c_str(), pixelSize, file.index);
        if (!font) return nullptr;
        if (file.emboldened) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        return font;
    }

    // Finds the family's files through fontconfig (FcInit must have been called). A family with
    // one weight gets its bold by emboldening.
    static bool FindFamily(FontFamily& family, const char* language, std::string& reason) {
        if (!FindFontFile(family.name.c_str(), FC_WEIGHT_REGULAR, language, family.files[0], reason) ||
            !FindFontFile(family.name.c_str(), FC_WEIGHT_BOLD, language, family.files[1], reason)) {
            return false;
        }
        // fontconfig can answer both requests with the same face. Bold text would then look just
        // like regular text unless the rasteriser thickened it.
        FontFileChoice& bold = family.files[1];
        if (bold.path == family.files[0].path && bold.index == family.files[0].index) bold.emboldened = true;
        return true;
    }

    // Opens the family's two files at the reference size and reads its line metrics.
    static bool OpenFamily(FontFamily& family, std::string& reason) {
        // On failure the regular face may already be open in reference. The caller has to close
        // it, through CloseFamily or Shutdown.
        for (int weight = 0; weight < 2; ++weight) {
            const FontFileChoice& file = family.files[weight];
            TTF_Font* font = TTF_OpenFontIndex(file.path.c_str(), kReferencePixelSize, file.index);
            if (!font) {
                reason = fmt::format("cannot open font file {}: {}", file.path, TTF_GetError());
                return false;
            }
            if (file.emboldened) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
            TTF_SetFontHinting(font, TTF_HINTING_NONE);
            family.reference[weight] = font;
        }
        TTF_Font* bold = family.reference[1];
        family.ascentEm = static_cast<float>(TTF_FontAscent(bold)) / kReferencePixelSize;
        // SDL_ttf reports the descent as negative, below the baseline. The sign is turned so that
        // ascent plus descent gives a line's height.
        family.descentEm = static_cast<float>(-TTF_FontDescent(bold)) / kReferencePixelSize;
        family.lineSkipEm = static_cast<float>(TTF_FontLineSkip(bold)) / kReferencePixelSize;
        return true;
    }

    // A family a label names (fontconfig running). When fontconfig has no such family it gives
    // its nearest, which is said once; when that cannot be opened the default family stands in.
    FontFamily NamedFamily(const std::string& name) const {
        FontFamily family;
        family.name = name;
        std::string reason;
        bool opened = FindFamily(family, nullptr, reason) && OpenFamily(family, reason);
        if (!opened) {
            // A regular face may have opened before the bold one failed, and the second OpenFamily
            // would overwrite its handle.
            CloseFamily(family);
            family.files = families[kDefaultFamily].files;
            opened = OpenFamily(family, reason);
            Log::Errorf("Fonts: \"{}\" cannot be used ({}); its labels use {}", name, reason, family.files[1].path);
        } else if (family.files[1].family != name) {
            Log::Infof("Fonts: no family \"{}\"; fontconfig gives \"{}\"", name, family.files[1].family);
        }
        Log::Infof("Fonts: \"{}\": {} (regular), {} (bold)", name, family.files[0].path, family.files[1].path);
        return family;
    }

    static void CloseFamily(FontFamily& family) {
        for (TTF_Font*& font : family.reference) {
            if (font) TTF_CloseFont(font);
            font = nullptr;
        }
    }

    // Parse calls this for the label's family; BreakLines and Emit then read the three values.
    // Characters borrowed from another font still sit on lines spaced by the label's own family,
    // so mixed text keeps even spacing.
    void UseMetricsOf(int family) {
        const FontFamily& chosen = families[family >= 0 && family < static_cast<int>(families.size()) ? family : 0];
        ascentEm = chosen.ascentEm;
        descentEm = chosen.descentEm;
        lineSkipEm = chosen.lineSkipEm;
    }

    // Each combination of face, size and outline has its own open font, kept until Shutdown, so
    // hinting and outline are set once and not switched between glyphs.
    TTF_Font* RasterFont(int face, int pixelSize, int outline) {
        const uint32_t key = FontKey(face, pixelSize, outline);
        const auto found = rasterFonts.find(key);
        if (found != rasterFonts.end()) return found->second;
        TTF_Font* font = OpenFace(face, pixelSize);
        if (font) {
            TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
            if (outline > 0) TTF_SetFontOutline(font, outline);
        }
        rasterFonts.emplace(key, font);
        return font;
    }

    // The face a character of a label in this family comes from: the family's own, else the
    // default family's, else the CJK fallback's.
    CharacterInfo ResolveCharacter(char32_t codepoint, int family, bool bold) const {
        CharacterInfo info;
        // Set even when no font has the character, so the cached result stands and the fonts are
        // not searched again.
        info.known = true;
        info.face = kHollowBox;
        // The weight carries through all three tries: a bold label in family 3 asks faces 7, 1 and
        // 3 in that order.
        for (const int candidate : {family, kDefaultFamily, kFallbackFamily}) {
            const uint8_t face = FaceOf(candidate, bold);
            if (TTF_GlyphIsProvided32(Reference(face), codepoint)) {
                info.face = face;
                break;
            }
        }
        if (info.face == kHollowBox) {
            info.advanceEm = 0.6f;
            return info;
        }
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (TTF_GlyphMetrics32(Reference(info.face), codepoint, &minX, &maxX, &minY, &maxY, &advance) == 0)
            info.advanceEm = static_cast<float>(advance) / kReferencePixelSize;
        return info;
    }

    // Resolves a character the first time a label face needs it and answers from the cache
    // afterwards. Code points below 0x600 index a table created when that label face first
    // appears, which spares common text a hash lookup; the rest go through the map.
    const CharacterInfo& Character(char32_t codepoint, int family, bool bold) {
        const uint8_t labelFace = FaceOf(family, bold);
        if (codepoint < kCommonLimit) {
            if (commonCharacters.size() <= labelFace) commonCharacters.resize(labelFace + 1);
            std::vector<CharacterInfo>& table = commonCharacters[labelFace];
            if (table.empty()) table.assign(kCommonLimit, CharacterInfo{});
            CharacterInfo& info = table[codepoint];
            if (!info.known) info = ResolveCharacter(codepoint, family, bold);
            return info;
        }
        const uint32_t key = static_cast<uint32_t>(codepoint) | (static_cast<uint32_t>(labelFace) << 21);
        const auto found = otherCharacters.find(key);
        if (found != otherCharacters.end()) return found->second;
        return otherCharacters.emplace(key, ResolveCharacter(codepoint, family, bold)).first->second;
    }

    float KerningEm(int face, char32_t previous, char32_t codepoint) {
        if (face == kHollowBox || previous == 0) return 0.0f;
        // Adding 1 keeps a real key off 0, the mark of an empty slot. The multiplication spreads
        // the bits, and the top 12 of them pick one of the 4096 slots.
        const uint64_t key = (static_cast<uint64_t>(previous) | (static_cast<uint64_t>(codepoint) << 21) |
                              (static_cast<uint64_t>(face) << 42)) + 1;
        KerningSlot& slot = kerning[(key * 0x9E3779B97F4A7C15ull) >> 52];
        if (slot.key != key) {
            slot.key = key;
            const int pixels = TTF_GetFontKerningSizeGlyphs32(Reference(face), previous, codepoint);
            // A value of a whole em or more in either direction counts as no kerning, so an
            // implausible result cannot throw letters apart.
            slot.em = pixels > -kReferencePixelSize && pixels < kReferencePixelSize
                          ? static_cast<float>(pixels) / kReferencePixelSize
                          : 0.0f;
        }
        return slot.em;
    }

    // A place for a w × h bitmap, opening a new page when the last one is full.
    bool Reserve(int w, int h, int& page, int& x, int& y) {
        // The padding counts towards the size tested, so a bitmap can be at most 1022 pixels a
        // side. A larger one gets no place, and Store leaves its glyph empty.
        const int paddedW = w + kGlyphPadding;
        const int paddedH = h + kGlyphPadding;
        if (paddedW > kPageSize || paddedH > kPageSize) return false;
        if (pages.empty()) AddPage();
        for (Shelf& shelf : shelves) {
            // A shelf is used only if it is tall enough without wasting much height. A bitmap 18
            // high needs 20 with padding and accepts shelves from 20 to 20 + 6 + 2 = 28.
            if (shelf.height >= paddedH && shelf.height <= paddedH + paddedH / 3 + 2 && shelf.x + paddedW <= kPageSize) {
                page = static_cast<int>(pages.size()) - 1;
                x = shelf.x;
                y = shelf.y;
                shelf.x += paddedW;
                return true;
            }
        }
        const int nextY = shelves.empty() ? 0 : shelves.back().y + shelves.back().height;
        if (nextY + paddedH > kPageSize) {
            // The recursion goes one level deep: a new page has no shelves, and the padded size
            // was checked against a whole page, so the second call opens a shelf at the top.
            AddPage();
            return Reserve(w, h, page, x, y);
        }
        shelves.push_back({nextY, paddedH, paddedW});
        page = static_cast<int>(pages.size()) - 1;
        x = 0;
        y = nextY;
        return true;
    }

    // Starts an empty page and forgets the shelves of the page before, so space left over there is
    // not used again.
    void AddPage() {
        GlyphAtlasPage page;
        page.width = kPageSize;
        page.height = kPageSize;
        page.coverage.assign(static_cast<size_t>(kPageSize) * kPageSize, 0);
        page.revision = 1;
        pages.push_back(std::move(page));
        shelves.clear();
    }

    // Copies a coverage bitmap (row 0 the top) into the atlas and fills in glyph.
    void Store(const std::vector<uint8_t>& bitmap, int w, int h, AtlasGlyph& glyph) {
        int page = 0, x = 0, y = 0;
        // A bitmap without a place becomes a glyph of zero width. Emit skips it, while the
        // character still takes up its advance.
        if (w <= 0 || h <= 0 || !Reserve(w, h, page, x, y)) {
            glyph.w = 0;
            glyph.h = 0;
            return;
        }
        GlyphAtlasPage& target = pages[page];
        for (int row = 0; row < h; ++row)
            std::memcpy(&target.coverage[static_cast<size_t>(y + row) * kPageSize + x], &bitmap[static_cast<size_t>(row) * w], w);
        // Lets a reader that remembers an older revision see that this page's pixels have changed.
        ++target.revision;
        glyph.page = static_cast<int16_t>(page);
        glyph.x = static_cast<uint16_t>(x);
        glyph.y = static_cast<uint16_t>(y);
        glyph.w = static_cast<uint16_t>(w);
        glyph.h = static_cast<uint16_t>(h);
    }

    // At 20 pixels without an outline this draws a frame 9 wide and 14 high with a 1-pixel stroke,
    // starting 2 pixels right of the pen, which fits the 12 pixels that ResolveCharacter's 0.6 em
    // advance gives. The minimum sizes keep a hole in the middle of tiny boxes.
    AtlasGlyph RasteriseHollowBox(int pixelSize, int outline) {
        const int stroke = std::max(1, static_cast<int>(std::lround(pixelSize * 0.07f)));
        const int innerW = std::max(3, static_cast<int>(std::lround(pixelSize * 0.44f)));
        const int innerH = std::max(4, static_cast<int>(std::lround(pixelSize * 0.7f)));
        const int w = innerW + 2 * outline;
        const int h = innerH + 2 * outline;
        // The outline grows the frame outwards and into the hole: stroke 1 with outline 2 is 5
        // pixels thick, and the bitmap is 4 larger each way.
        const int thickness = stroke + 2 * outline;
        std::vector<uint8_t> bitmap(static_cast<size_t>(w) * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x < thickness || y < thickness || x >= w - thickness || y >= h - thickness)
                    bitmap[static_cast<size_t>(y) * w + x] = 255;
        AtlasGlyph glyph;
        glyph.left = static_cast<int16_t>(std::lround(pixelSize * 0.08f) - outline);
        glyph.top = static_cast<int16_t>(innerH + outline);
        Store(bitmap, w, h, glyph);
        return glyph;
    }

    // TTF_RenderGlyph32 draws a glyph into a surface one line high whose column xStart and row
    // ascent hold the pen on the baseline; an outlined glyph's surface is the same grown by the
    // outline on every side. The ink is cropped and its corner kept relative to the pen.
    AtlasGlyph RasteriseGlyph(int face, int pixelSize, char32_t codepoint, int outline) {
        AtlasGlyph glyph;
        TTF_Font* plain = RasterFont(face, pixelSize, 0);
        TTF_Font* font = outline > 0 ? RasterFont(face, pixelSize, outline) : plain;
        if (!plain || !font) return glyph;
        // Metrics and ascent come from the font without an outline, because the offsets below
        // describe the plain glyph and the outline is accounted for separately.
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (TTF_GlyphMetrics32(plain, codepoint, &minX, &maxX, &minY, &maxY, &advance) != 0) return glyph;
        const int ascent = TTF_FontAscent(plain);
        const int xStart = std::max(0, -minX);
        const int yStart = std::max(0, maxY - ascent);

        SDL_Surface* surface = TTF_RenderGlyph32_Blended(font, codepoint, SDL_Color{255, 255, 255, 255});
        if (!surface) return glyph;
        SDL_Surface* converted = surface;
        // alphaAt reads 32-bit words with alpha in the top byte, so any other format is converted
        // first. From here on converted is the one surface to free, whether or not it is the
        // original.
        if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
            converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(surface);
            if (!converted) return glyph;
        }
        const auto alphaAt = [&](int x, int y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(converted->pixels) +
                                                                static_cast<size_t>(y) * converted->pitch);
            return static_cast<uint8_t>(row[x] >> 24);
        };
        // The bounds start inside out, so the first inked pixel sets all four edges. Without ink
        // x1 stays -1, and the glyph keeps zero width.
        int x0 = converted->w, x1 = -1, y0 = converted->h, y1 = -1;
        for (int y = 0; y < converted->h; ++y) {
            for (int x = 0; x < converted->w; ++x) {
                if (alphaAt(x, y) == 0) continue;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
        if (x1 >= x0 && y1 >= y0) {
            const int w = x1 - x0 + 1;
            const int h = y1 - y0 + 1;
            std::vector<uint8_t> bitmap(static_cast<size_t>(w) * h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) bitmap[static_cast<size_t>(y) * w + x] = alphaAt(x0 + x, y0 + y);
            // With outline 2 and ink reaching 3 pixels left of the pen, xStart is 3 and the crop
            // begins at column 0, so left is 0 - 2 - 3 = -5: the ink's own -3 less the outline.
            glyph.left = static_cast<int16_t>(x0 - outline - xStart);
            glyph.top = static_cast<int16_t>(ascent + yStart - (y0 - outline));
            Store(bitmap, w, h, glyph);
        }
        SDL_FreeSurface(converted);
        return glyph;
    }

    // Rasterises on first use and keeps the outcome, empty glyphs included, so a blank or failed
    // one costs a single attempt. Entries are not evicted, so the atlas grows with the different
    // sizes, outlines and characters drawn.
    const AtlasGlyph& Glyph(int face, int pixelSize, char32_t codepoint, int outline) {
        const uint64_t key = GlyphKey(face, pixelSize, codepoint, outline);
        const auto found = glyphs.find(key);
        if (found != glyphs.end()) return found->second;
        const AtlasGlyph glyph = face == kHollowBox ? RasteriseHollowBox(pixelSize, outline)
                                                    : RasteriseGlyph(face, pixelSize, codepoint, outline);
        return glyphs.emplace(key, glyph).first->second;
    }

    // Takes the rich-text tags out of utf8 and resolves every character's face and metrics.
    void Parse(std::string_view utf8, const TextSettings& settings) {
        characters.clear();
        colorStack.clear();
        sizeStack.clear();
        int boldDepth = 0;
        const bool baseBold = settings.weight == FontWeight::Bold;
        const int family = settings.font > 0 && settings.font < static_cast<int>(families.size()) ? settings.font
                                                                                                  : kDefaultFamily;
        UseMetricsOf(family);
        size_t i = 0;
        while (i < utf8.size()) {
            // ParseTag moves i only when it takes a tag. Otherwise the '<' goes on to be decoded
            // and drawn as text.
            if (settings.richText && utf8[i] == '<' && ParseTag(utf8, i, boldDepth)) continue;
            const char32_t codepoint = DecodeUtf8(utf8, i);
            if (codepoint == U'\r' || IsZeroWidth(codepoint)) continue;
            if (codepoint < 0x20 && codepoint != U'\n' && codepoint != U'\t') continue;
            StyledCharacter character;
            character.codepoint = codepoint == U'\t' ? U' ' : codepoint;
            const bool bold = baseBold || boldDepth > 0;
            const CharacterInfo& info = Character(character.codepoint, family, bold);
            character.face = info.face;
            character.advanceEm = codepoint == U'\n' ? 0.0f : info.advanceEm;
            character.sizeUnits = sizeStack.empty() ? settings.fontSize : sizeStack.back();
            if (!colorStack.empty()) {
                character.hasColor = true;
                character.color = colorStack.back();
            }
            // A kerning pair has meaning only within one face at one size, so a change of either
            // leaves it at 0.
            if (!characters.empty()) {
                const StyledCharacter& previous = characters.back();
                if (previous.face == character.face && previous.sizeUnits == character.sizeUnits)
                    character.kerningEm = KerningEm(character.face, previous.codepoint, character.codepoint);
            }
            characters.push_back(character);
        }
    }

    // A known tag at utf8[i] ('<'): applies it, moves i past it and returns true.
    bool ParseTag(std::string_view utf8, size_t& i, int& boldDepth) {
        const size_t close = utf8.find('>', i + 1);
        // Allows at most 39 characters between the brackets, so a stray '<' in ordinary text is
        // not paired with a distant '>'.
        if (close == std::string_view::npos || close - i > 40) return false;
        const std::string_view tag = utf8.substr(i + 1, close - i - 1);
        bool known = false;
        if (tag == "b") {
            // A depth is counted so that nested tags close one at a time. A closing tag with
            // nothing open is not taken and shows up in the text.
            ++boldDepth;
            known = true;
        } else if (tag == "/b") {
            if (boldDepth > 0) {
                --boldDepth;
                known = true;
            }
        } else if (tag == "/color") {
            if (!colorStack.empty()) {
                colorStack.pop_back();
                known = true;
            }
        } else if (tag == "/size") {
            if (!sizeStack.empty()) {
                sizeStack.pop_back();
                known = true;
            }
        } else if (tag.starts_with("color=")) {
            glm::vec4 color;
            if (ParseTagColor(tag.substr(6), color)) {
                colorStack.push_back(color);
                known = true;
            }
        } else if (tag.starts_with("size=")) {
            float size = 0.0f;
            if (ParseTagSize(tag.substr(5), size)) {
                sizeStack.push_back(size);
                known = true;
            }
        }
        if (known) i = close + 1;
        return known;
    }

    // Breaks the parsed characters into lines at this font size (scale: size / settings size).
    PassResult BreakLines(float scale, float defaultSize, float lineSpacing, float maxWidth) {
        lines.clear();
        penX.resize(characters.size());
        PassResult result;
        const int count = static_cast<int>(characters.size());
        const bool wrapping = maxWidth > 0.0f;
        // Absorbs float rounding, so text given exactly its measured width does not wrap. At 200
        // units it comes to 0.021.
        const float slack = maxWidth * 1e-4f + 1e-3f;
        int lineStart = 0;
        // x is the pen and includes spaces, while visibleEnd stops after the last visible
        // character. breakAt and its two companions remember the latest place to wrap and the
        // line's width and largest size there, for use when a later character overflows.
        float x = 0.0f;
        float visibleEnd = 0.0f;
        float largest = 0.0f;
        int breakAt = -1;
        float widthAtBreak = 0.0f;
        float largestAtBreak = 0.0f;
        // A line without visible characters can have no largest size and then takes the label's
        // scaled size, so text ending in a newline still gets a last line with height.
        const auto finishLine = [&](int end, float width, float largestSize) {
            lines.push_back({lineStart, end, width, largestSize > 0.0f ? largestSize : defaultSize * scale});
            result.size.x = std::max(result.size.x, width);
        };
        for (int i = 0; i < count; ++i) {
            const StyledCharacter& character = characters[i];
            // Sizes from tags shrink along with the label: when a label of size 20 is fitted at
            // 10, scale is 0.5 and a tag of 30 gives 15.
            const float size = character.sizeUnits * scale;
            if (character.codepoint == U'\n') {
                finishLine(i, visibleEnd, std::max(largest, size));
                lineStart = i + 1;
                x = visibleEnd = largest = 0.0f;
                breakAt = -1;
                continue;
            }
            const float kerning = i > lineStart ? character.kerningEm * size : 0.0f;
            const float advance = character.advanceEm * size;
            if (IsSpace(character.codepoint)) {
                // A space at the start of a line offers no break, since breaking there would only
                // make an empty line.
                if (i > lineStart) {
                    breakAt = i;
                    widthAtBreak = visibleEnd;
                    largestAtBreak = largest;
                }
                penX[i] = x + kerning;
                x += kerning + advance;
                continue;
            }
            const bool cjk = BreaksBetweenCharacters(character.codepoint);
            if (i > lineStart && (cjk || BreaksBetweenCharacters(characters[i - 1].codepoint)) &&
                !MayNotStartLine(character.codepoint) &&
                !MayNotEndLine(characters[i - 1].codepoint) && !IsSpace(characters[i - 1].codepoint)) {
                breakAt = i;
                widthAtBreak = visibleEnd;
                largestAtBreak = largest;
            }
            const float right = x + kerning + advance;
            // The first character of a line is placed whatever its width, so each line makes
            // progress even in a box narrower than one character.
            if (wrapping && right > maxWidth + slack && i > lineStart) {
                int next = i;
                // Ending at the remembered break sends the characters after it through the loop
                // again on a new line. With advances of 10 and a width of 35, "ab cd" overflows at
                // c, whose right edge is 40; line one ends at the space with width 20, and the
                // next starts at c.
                if (breakAt > lineStart) {
                    finishLine(breakAt, widthAtBreak, largestAtBreak);
                    next = breakAt;
                } else {
                    finishLine(i, visibleEnd, largest);
                    result.brokeWord = true;
                }
                while (next < count && IsSpace(characters[next].codepoint)) ++next;
                lineStart = next;
                x = visibleEnd = largest = 0.0f;
                breakAt = -1;
                i = next - 1;
                continue;
            }
            penX[i] = x + kerning;
            x = right;
            visibleEnd = right;
            largest = std::max(largest, size);
        }
        finishLine(count, visibleEnd, largest);
        // Empty text has no lines, so the one finishLine has just added is taken back and the
        // height stays 0.
        if (count == 0) lines.clear();
        float height = 0.0f;
        for (size_t k = 0; k < lines.size(); ++k) {
            const float size = lines[k].largestSize;
            // Each line but the last adds its distance to the next, and the last its own ascent
            // and descent. Two lines of size 20 with skip 1, spacing 1.5, ascent 0.8 and descent
            // 0.2 come to 30 + 20 = 50.
            height += k + 1 < lines.size() ? lineSkipEm * size * lineSpacing : (ascentEm + descentEm) * size;
        }
        result.size.y = height;
        return result;
    }

    static float Scale(const TextSettings& settings, float fontSize) {
        return settings.fontSize > 0.0f ? fontSize / settings.fontSize : 1.0f;
    }

    // Lays the parsed text out at fontSize and leaves the outcome in lines and penX, replacing
    // that of any earlier pass.
    PassResult RunPass(const TextSettings& settings, float fontSize, float maxWidth) {
        return BreakLines(Scale(settings, fontSize), settings.fontSize, settings.lineSpacing, maxWidth);
    }

    // A box side of zero or less sets no limit in that direction. The slack matches the one in
    // BreakLines, so a line accepted there is not rejected here.
    static bool Fits(const PassResult& pass, glm::vec2 box, bool wrapping) {
        const float slackX = box.x * 1e-4f + 1e-3f;
        const float slackY = box.y * 1e-4f + 1e-3f;
        const bool widthOk = box.x <= 0.0f || pass.size.x <= box.x + slackX;
        const bool heightOk = box.y <= 0.0f || pass.size.y <= box.y + slackY;
        return widthOk && heightOk && !(wrapping && pass.brokeWord);
    }

    void Emit(const TextSettings& settings, float fontScale, glm::vec2 box, float pixelsPerUnit, glm::vec2 textSize,
              TextLayout& out) {
        // y runs up from the box's bottom edge. In a box 100 high, text 40 high has its top at
        // 100, 70 or 40 for upper, middle and lower alignment. Text too tall for the box runs out
        // below when upper and above when lower.
        const float blockTop = [&] {
            switch (settings.alignment) {
                case TextAlign::UpperLeft:
                case TextAlign::UpperCenter:
                case TextAlign::UpperRight: return box.y;
                case TextAlign::MiddleLeft:
                case TextAlign::MiddleCenter:
                case TextAlign::MiddleRight: return (box.y + textSize.y) * 0.5f;
                default: return textSize.y;
            }
        }();
        // Needs the TextAlign values to run left, centre, right in each row, starting from 0.
        const int column = static_cast<int>(settings.alignment) % 3;
        // Rounds to whole pixels so that bitmaps keep in step with the pixel grid: at 2 pixels per
        // unit, 10.3 becomes 21 / 2 = 10.5.
        const auto snap = [pixelsPerUnit](float v) { return std::round(v * pixelsPerUnit) / pixelsPerUnit; };
        const int outline =
            settings.outlineWidth > 0.0f
                ? std::clamp(static_cast<int>(std::lround(settings.outlineWidth * pixelsPerUnit)), 1, kMaxOutlinePixels)
                : 0;
        // The outlines of the whole text come first and the fills after them, so no outline covers
        // a neighbour's fill. Without an outline, pass 0 is left out.
        for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
            const int passOutline = pass == 0 ? outline : 0;
            float lineTop = blockTop;
            for (const Line& line : lines) {
                const float lineX = column == 0 ? 0.0f : column == 1 ? (box.x - line.width) * 0.5f : box.x - line.width;
                const float baseline = snap(lineTop - ascentEm * line.largestSize);
                for (int i = line.begin; i < line.end; ++i) {
                    const StyledCharacter& character = characters[i];
                    if (IsSpace(character.codepoint) || character.codepoint == U'\n') continue;
                    const float size = character.sizeUnits * fontScale;
                    const int pixelSize = std::clamp(static_cast<int>(std::lround(size * pixelsPerUnit)), 1, kMaxPixelSize);
                    const AtlasGlyph& glyph = Glyph(character.face, pixelSize, character.codepoint, passOutline);
                    if (glyph.w == 0) continue;
                    // Bitmaps exist in whole pixel sizes up to 512, and the quad is scaled to make
                    // up the difference: a size of 600 at 1 pixel per unit uses the 512-pixel
                    // glyph at about 1.17 units per pixel.
                    const float unitsPerPixel = size / static_cast<float>(pixelSize);
                    // Only the drawn position is rounded, not penX itself, so rounding errors do
                    // not add up along the line.
                    const float penX0 = snap(lineX + penX[i]);
                    TextGlyph quad;
                    quad.min.x = penX0 + glyph.left * unitsPerPixel;
                    quad.max.y = baseline + glyph.top * unitsPerPixel;
                    quad.max.x = quad.min.x + glyph.w * unitsPerPixel;
                    quad.min.y = quad.max.y - glyph.h * unitsPerPixel;
                    constexpr float inverse = 1.0f / kPageSize;
                    // Row 0 of a bitmap is its top, so uvMin belongs to the quad's top-left corner
                    // and uvMax to its bottom-right, although the quad's y grows upwards.
                    quad.uvMin = {glyph.x * inverse, glyph.y * inverse};
                    quad.uvMax = {(glyph.x + glyph.w) * inverse, (glyph.y + glyph.h) * inverse};
                    quad.page = glyph.page;
                    if (pass == 0) {
                        quad.color = settings.outlineColor;
                        // A colour tag does not recolour the outline, but its alpha applies, so
                        // faded text fades together with its outline.
                        if (character.hasColor) quad.color.a *= character.color.a;
                    } else if (character.hasColor) {
                        quad.color = {character.color.r, character.color.g, character.color.b,
                                      settings.color.a * character.color.a};
                    } else {
                        quad.color = settings.color;
                    }
                    out.glyphs.push_back(quad);
                }
                // Must stay the same step that BreakLines adds to the height, or middle and lower
                // alignment would miss their place.
                lineTop -= lineSkipEm * line.largestSize * settings.lineSpacing;
            }
        }
    }
};

FontSystem& FontSystem::Get() {
    static FontSystem instance;
    return instance;
}

// Returns at once when the fonts are ready. After a failure it can be called again, because fail
// removes the state through Shutdown; Layout and Measure call it on demand, so they try again on
// their next call.
bool FontSystem::Init(std::string* error) {
    if (state && state->ready) return true;
    const auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        Log::Errorf("Fonts: {}", reason);
        Shutdown();
        return false;
    };
    if (!state) state = new State();
    if (!state->ttfStarted) {
        if (TTF_Init() != 0) return fail(fmt::format("TTF_Init failed: {}", TTF_GetError()));
        state->ttfStarted = true;
    }

    // Fontconfig is needed only to choose the files; closing it again leaves nothing behind.
    std::string reason;
    if (!FcInit()) return fail("fontconfig cannot load its configuration");
    // The families asked for by name (before this Init, or before a Shutdown) keep their
    // indices, after the two built-in ones.
    state->families.assign(2, FontFamily{});
    FontFamily& primary = state->families[kDefaultFamily];
    FontFamily& fallback = state->families[kFallbackFamily];
    primary.name = "DejaVu Sans";
    fallback.name = "WenQuanYi Micro Hei";
    bool found = State::FindFamily(primary, nullptr, reason);
    // Without a match for Chinese the fallback borrows the default family's files, so index 1
    // stays usable and characters no font has become hollow boxes.
    if (found && !State::FindFamily(fallback, "zh-cn", reason)) fallback.files = primary.files;
    found = found && State::OpenFamily(primary, reason) && State::OpenFamily(fallback, reason);
    if (found) {
        // Comes after the default family, whose files NamedFamily borrows when a name cannot be
        // opened. Keeping the order of familyNames is what ties familyNames[i] to families[i + 2].
        for (const std::string& name : familyNames) state->families.push_back(state->NamedFamily(name));
    }
    FcFini();
    if (!found) return fail(reason);

    state->commonCharacters.clear();
    state->otherCharacters.clear();
    state->ready = true;
    Log::Infof("Fonts: {} (regular), {} (bold), {} (fallback)", state->families[0].files[0].path,
               state->families[0].files[1].path, state->families[1].files[0].path);
    return true;
}

// Gives a name a lasting index: names are kept outside State, so an index taken before Init or
// held across a Shutdown keeps its meaning. Before Init the name is only recorded, and Init opens
// it.
int FontSystem::FontIndex(std::string_view family) {
    if (family.empty()) return kDefaultFamily;
    for (size_t i = 0; i < familyNames.size(); ++i) {
        if (familyNames[i] == family) return static_cast<int>(i) + 2;
    }
    // Indices 2 to 63 leave room for 62 names. With those stored the sum is 64, and a further name
    // gets the default family.
    if (static_cast<int>(familyNames.size()) + 2 >= kMaxFamilies) {
        Log::Errorf("Fonts: more than {} families; \"{}\" uses the default one", kMaxFamilies - 2, family);
        return kDefaultFamily;
    }
    familyNames.emplace_back(family);
    if (state && state->ready) {
        FcInit();
        state->families.push_back(state->NamedFamily(familyNames.back()));
        FcFini();
    }
    return static_cast<int>(familyNames.size()) + 1;
}

std::string FontSystem::FamilyFontFile(int font, FontWeight weight) const {
    if (!state || font < 0 || font >= static_cast<int>(state->families.size())) return {};
    return state->families[font].files[weight == FontWeight::Bold ? 1 : 0].path;
}

bool FontSystem::IsReady() const { return state && state->ready; }

// Fonts have to be closed before TTF_Quit, which runs only if TTF_Init succeeded; ttfStarted is
// copied out because the state is gone by then. The atlas pages go as well, so glyphs laid out
// earlier no longer have pixels behind them.
void FontSystem::Shutdown() {
    if (!state) return;
    for (auto& [key, font] : state->rasterFonts)
        if (font) TTF_CloseFont(font);
    for (FontFamily& family : state->families) State::CloseFamily(family);
    const bool ttfStarted = state->ttfStarted;
    delete state;
    state = nullptr;
    if (ttfStarted) TTF_Quit();
}

void FontSystem::Layout(std::string_view utf8, const TextSettings& settings, glm::vec2 boxSize, float pixelsPerUnit,
                        TextLayout& out) {
    // Filled in first so that every early return leaves a defined result without glyphs.
    out.glyphs.clear();
    out.size = glm::vec2(0.0f);
    out.fontSizeUsed = settings.fontSize;
    out.lineCount = 0;
    out.fits = true;
    if (!IsReady() && !Init()) {
        out.fits = utf8.empty();
        return;
    }
    // The negated comparison also catches NaN, and isfinite turns down infinity.
    if (!(settings.fontSize > 0.0f) || !std::isfinite(settings.fontSize)) {
        out.fits = utf8.empty();
        return;
    }
    if (!(pixelsPerUnit > 0.0f) || !std::isfinite(pixelsPerUnit)) pixelsPerUnit = 1.0f;
    State& s = *state;
    s.Parse(utf8, settings);

    const bool wrapping = settings.wrap && boxSize.x > 0.0f;
    const float maxWidth = wrapping ? boxSize.x : 0.0f;
    float fontSize = settings.fontSize;
    PassResult pass = s.RunPass(settings, fontSize, maxWidth);
    bool fits = State::Fits(pass, boxSize, wrapping);
    if (!fits && settings.bestFit && settings.minFontSize < settings.fontSize) {
        // The largest whole size from minFontSize up that fits; sizes are tried by halving.
        const float smallest = std::max(settings.minFontSize, 0.5f);
        int low = static_cast<int>(std::ceil(smallest));
        // The full size has already failed, so the search starts below it: 20 gives 19, and 20.5
        // gives 20.
        int high = static_cast<int>(std::ceil(settings.fontSize)) - 1;
        float best = -1.0f;
        // Assumes that text fitting at one size also fits at smaller ones. From 10 to 19, with 15
        // the largest that fits, it tries 14, 17, 15 and 16 and keeps 15.
        while (low <= high) {
            const int middle = (low + high) / 2;
            if (State::Fits(s.RunPass(settings, static_cast<float>(middle), maxWidth), boxSize, wrapping)) {
                best = static_cast<float>(middle);
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        fontSize = best > 0.0f ? best : smallest;
        // Needed even for a size already tried: the search may have ended on another one, and Emit
        // draws whatever lines and penX hold.
        pass = s.RunPass(settings, fontSize, maxWidth);
        fits = State::Fits(pass, boxSize, wrapping);
    }
    out.fontSizeUsed = fontSize;
    out.size = pass.size;
    out.lineCount = static_cast<int>(s.lines.size());
    out.fits = fits;
    s.Emit(settings, State::Scale(settings, fontSize), boxSize, pixelsPerUnit, pass.size, out);
}

// Gives the size at the full font size, without best fit and without rasterising anything.
// maxWidth alone decides on wrapping; settings.wrap is not read.
glm::vec2 FontSystem::Measure(std::string_view utf8, const TextSettings& settings, float maxWidth) {
    if (!IsReady() && !Init()) return glm::vec2(0.0f);
    if (!(settings.fontSize > 0.0f) || !std::isfinite(settings.fontSize)) return glm::vec2(0.0f);
    state->Parse(utf8, settings);
    return state->RunPass(settings, settings.fontSize, maxWidth > 0.0f ? maxWidth : 0.0f).size;
}

int FontSystem::PageCount() const { return state ? static_cast<int>(state->pages.size()) : 0; }

// An index out of range, or no state, gives a shared empty page. Other references last only until
// a Layout adds a page or Shutdown runs, so fetch them again after either.
const GlyphAtlasPage& FontSystem::Page(int index) const {
    static const GlyphAtlasPage empty;
    if (!state || index < 0 || index >= static_cast<int>(state->pages.size())) return empty;
    return state->pages[index];
}

std::string FontSystem::FontFile(FontWeight weight) const {
    if (!state) return {};
    return FamilyFontFile(kDefaultFamily, weight);
}

// Names the default family's regular file when Init found no Chinese font, and is empty while
// there is no state.
std::string FontSystem::FallbackFontFile() const { return FamilyFontFile(kFallbackFamily, FontWeight::Regular); }

}  // namespace bw
