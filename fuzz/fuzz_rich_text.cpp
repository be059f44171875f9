// Feeds arbitrary bytes to the text layout as rich text, with settings taken from the first
// bytes. Nothing may crash or hit undefined behaviour, every quad must be finite and point
// into an existing atlas page, and shrink-to-fit never grows the text.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"
#include "engine/ui/font.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        bw::Log::SetStderrEnabled(false);
        return bw::FontSystem::Get().Init();
    }();
    if (!ready || size < 4) return 0;

    bw::TextSettings settings;
    settings.weight = (data[0] & 1) ? bw::FontWeight::Bold : bw::FontWeight::Regular;
    settings.alignment = static_cast<bw::TextAlign>(data[0] % 9);
    settings.wrap = data[1] & 1;
    settings.bestFit = data[1] & 2;
    settings.richText = !(data[1] & 4);
    settings.outlineWidth = (data[1] & 8) ? 2.0f : 0.0f;
    settings.fontSize = 8.0f + data[2] % 64;
    settings.minFontSize = 6.0f + data[2] % 16;
    settings.lineSpacing = 0.5f + (data[3] % 8) * 0.25f;
    const glm::vec2 box{static_cast<float>(data[3]) * 2.0f, static_cast<float>(data[2]) - 40.0f};
    const float pixelsPerUnit = 0.25f + (data[0] >> 4) * 0.25f;
    const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

    bw::FontSystem& fonts = bw::FontSystem::Get();
    bw::TextLayout layout;
    fonts.Layout(text, settings, box, pixelsPerUnit, layout);
    Check(Finite(layout.size));
    Check(layout.lineCount >= 0);
    if (settings.bestFit) Check(layout.fontSizeUsed <= settings.fontSize);
    for (const bw::TextGlyph& glyph : layout.glyphs) {
        Check(Finite(glyph.min) && Finite(glyph.max) && Finite(glyph.uvMin) && Finite(glyph.uvMax));
        Check(glyph.min.x <= glyph.max.x && glyph.min.y <= glyph.max.y);
        Check(glyph.page >= 0 && glyph.page < fonts.PageCount());
        Check(glyph.uvMin.x >= 0.0f && glyph.uvMax.x <= 1.0f && glyph.uvMin.y >= 0.0f && glyph.uvMax.y <= 1.0f);
    }
    Check(Finite(fonts.Measure(text, settings, box.x)));
    // Far too many distinct glyphs for one run would fill memory; start over now and then.
    if (fonts.PageCount() > 8) {
        fonts.Shutdown();
        Check(fonts.Init());
    }
    return 0;
}
