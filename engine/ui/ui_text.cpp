/*
 * Turns a label's public fields into a cached TextLayout for one box and scale. CurrentLayout
 * takes both from the UiRect and its canvas and passes them to LayoutFor, which opens the fonts,
 * gathers the fields through Settings and lays out again only if something differs from the last
 * run. There is no dirty flag: the fields may be written directly, since staleness is found by
 * comparison. PreferredSize measures afresh on each call and leaves that cache alone.
 */
#include "engine/ui/ui_text.h"

#include <array>

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_rect.h"

namespace bw {

namespace {

// A name's position stands for the enum value, and CopyFieldsFrom uses both array sizes as range
// limits, so a new weight or alignment needs its name here in the enum's order.
constexpr std::array<const char*, 2> kWeightNames{"Regular", "Bold"};
constexpr std::array<const char*, 9> kAlignmentNames{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                     "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                     "LowerLeft",  "LowerCenter",  "LowerRight"};

// Covers each setting that Settings fills in. One left out here would let LayoutFor return a stale
// layout after that field changed.
bool SameSettings(const TextSettings& a, const TextSettings& b) {
    return a.font == b.font && a.weight == b.weight && a.fontSize == b.fontSize && a.lineSpacing == b.lineSpacing &&
           a.alignment == b.alignment && a.wrap == b.wrap && a.bestFit == b.bestFit &&
           a.minFontSize == b.minFontSize && a.richText == b.richText && a.color == b.color &&
           a.outlineWidth == b.outlineWidth && a.outlineColor == b.outlineColor;
}

}  // namespace

void UiText::Reflect(FieldVisitor& visitor) {
    visitor.Field("text", text);
    visitor.Field("font", font);
    visitor.FieldEnum("fontWeight", fontWeight, kWeightNames);
    visitor.Field("fontSize", fontSize);
    ColorField(visitor, "color", color);
    visitor.FieldEnum("alignment", alignment, kAlignmentNames);
    visitor.Field("lineSpacing", lineSpacing);
    visitor.Field("wrap", wrap);
    visitor.Field("bestFit", bestFit);
    visitor.Field("minFontSize", minFontSize);
    visitor.Field("richText", richText);
    visitor.Field("outlineWidth", outlineWidth);
    ColorField(visitor, "outlineColor", outlineColor);
    visitor.Field("raycastTarget", raycastTarget);
}

// Every payout's floating amount is a copy of a text: the fields Reflect lists, in its order,
// by assignment. A weight or an alignment without a name takes Reflect's path, which reports it.
bool UiText::CopyFieldsFrom(const Component& original) {
    // The checks come before the first assignment, so a refused copy leaves this label untouched.
    // A negative enum value turns into a huge size_t and is refused too; with two weight names, 0
    // and 1 pass and 2 does not.
    const auto* from = dynamic_cast<const UiText*>(&original);
    if (!from || static_cast<size_t>(from->fontWeight) >= kWeightNames.size() ||
        static_cast<size_t>(from->alignment) >= kAlignmentNames.size()) {
        return false;
    }
    text = from->text;
    font = from->font;
    fontWeight = from->fontWeight;
    fontSize = from->fontSize;
    color = from->color;
    alignment = from->alignment;
    lineSpacing = from->lineSpacing;
    wrap = from->wrap;
    bestFit = from->bestFit;
    minFontSize = from->minFontSize;
    richText = from->richText;
    outlineWidth = from->outlineWidth;
    outlineColor = from->outlineColor;
    raycastTarget = from->raycastTarget;
    return true;
}

void UiText::SetText(std::string_view value) {
    if (text != value) {
        text.assign(value);
    }
}

TextSettings UiText::Settings() const {
    TextSettings settings;
    // The family is looked up by name only when it changed. Both strings start empty, so a label
    // with no font set keeps index 0 without a lookup.
    if (font != indexedFont) {
        fontIndex = FontSystem::Get().FontIndex(font);
        indexedFont = font;
    }
    settings.font = fontIndex;
    settings.weight = fontWeight;
    settings.fontSize = fontSize;
    settings.lineSpacing = lineSpacing;
    settings.alignment = alignment;
    settings.wrap = wrap;
    settings.bestFit = bestFit;
    settings.minFontSize = minFontSize;
    settings.richText = richText;
    settings.color = color;
    settings.outlineWidth = outlineWidth;
    settings.outlineColor = outlineColor;
    return settings;
}

bool UiText::EnsureFonts() {
    // Shared by all labels: after one failed Init the error is logged once and not repeated per
    // label, yet IsReady is still asked, so fonts opened elsewhere later are picked up.
    static bool tried = false;
    FontSystem& fonts = FontSystem::Get();
    if (!fonts.IsReady() && !tried) {
        tried = true;
        std::string error;
        if (!fonts.Init(&error)) {
            Log::Errorf("interface text: no fonts: {}", error);
        }
    }
    return fonts.IsReady();
}

const TextLayout& UiText::CurrentLayout() {
    const UiRect* rect = GetComponent<UiRect>();
    const UiCanvas* canvas = rect ? rect->Canvas() : nullptr;
    if (canvas) {
        // Must run before the size and scale are read below, or they could date from before the
        // latest layout change.
        const_cast<UiCanvas*>(canvas)->EnsureLayout();
    }
    const glm::vec2 box = rect ? rect->ComputedSize() : glm::vec2(0.0f);
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    return LayoutFor(box, scale);
}

const TextLayout& UiText::LayoutFor(glm::vec2 box, float scale) {
    FontSystem& fonts = FontSystem::Get();
    if (!EnsureFonts()) {
        // Clearing hasLayout as well makes the next call with fonts ready lay out, even for
        // unchanged inputs.
        layout = TextLayout{};
        hasLayout = false;
        return layout;
    }
    const TextSettings settings = Settings();
    // One layout is kept, so asking in turn for scale 1 and scale 2 lays out every time. The
    // returned reference is to that one member, and the next differing call overwrites its
    // contents.
    if (hasLayout && laidOutText == text && laidOutBox == box && laidOutScale == scale &&
        SameSettings(laidOutSettings, settings)) {
        return layout;
    }
    fonts.Layout(text, settings, box, scale, layout);
    laidOutText = text;
    laidOutSettings = settings;
    laidOutBox = box;
    laidOutScale = scale;
    hasLayout = true;
    return layout;
}

glm::vec2 UiText::PreferredSize() const {
    FontSystem& fonts = FontSystem::Get();
    // EnsureFonts is evaluated first, so Settings looks up the family only once the fonts are
    // ready.
    return EnsureFonts() ? fonts.Measure(text, Settings()) : glm::vec2(0.0f);
}

}  // namespace bw
