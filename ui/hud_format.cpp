#include "ui/hud_format.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <locale>
#include <sstream>

#include <fmt/format.h>

namespace bw {

std::string HudFormat::TimerText(float seconds) {
    const long total = seconds > 0.0f ? static_cast<long>(std::floor(seconds)) : 0;
    const long minutes = total / 60 % 60;
    const long secondsPart = total % 60;
    if (total < 3600) {
        return fmt::format("{:02}:{:02}", minutes, secondsPart);
    }
    return fmt::format("{:02}:{:02}:{:02}", total / 3600 % 24, minutes, secondsPart);
}

std::string HudFormat::CountdownText(float seconds) {
    const long total = seconds > 0.0f ? static_cast<long>(seconds) : 0;
    return fmt::format("{:02}:{:02}", total / 60, total % 60);
}

glm::vec2 HudFormat::FlyingGiftPosition(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // A triangle wave of 5t between 0 and 1, eased at its turns.
    float w = std::fmod(5.0f * t, 2.0f);
    if (w > 1.0f) {
        w = 2.0f - w;
    }
    const float eased = w * w * (3.0f - 2.0f * w);
    return {324.0f + 432.0f * eased, -50.0f + 2020.0f * t};
}

std::string HudFormat::PercentageText(float percent) {
    // The location picker writes every bridge's share each frame it is open: the digits come
    // from to_chars (the same as a stream's fixed format), the decimal mark from the global
    // locale. A locale that would group the whole part, and values that are not finite, take
    // the stream.
    const std::locale locale;
    const auto& punctuation = std::use_facet<std::numpunct<char>>(locale);
    char digits[64];
    const std::to_chars_result written =
        std::isfinite(percent) ? std::to_chars(digits, digits + sizeof digits, percent, std::chars_format::fixed, 2)
                               : std::to_chars_result{nullptr, std::errc::value_too_large};
    if (written.ec == std::errc()) {
        const std::string_view number(digits, static_cast<size_t>(written.ptr - digits));
        const size_t point = number.find('.');
        const size_t wholeDigits = point - (number.front() == '-' ? 1 : 0);
        const std::string grouping = punctuation.grouping();
        const bool grouped = !grouping.empty() && grouping[0] > 0 && grouping[0] < CHAR_MAX &&
                             wholeDigits > static_cast<size_t>(grouping[0]);
        if (point != std::string_view::npos && !grouped) {
            std::string text(number);
            text[point] = punctuation.decimal_point();
            text += '%';
            return text;
        }
    }
    std::ostringstream text;
    text.imbue(locale);
    text << std::fixed << std::setprecision(2) << percent << '%';
    return text.str();
}

std::string HudFormat::DiamondsText(int diamonds) {
    return diamonds <= kLargestShownDiamonds ? std::to_string(diamonds) : std::string("∞");
}

std::string HudFormat::LevelText(std::string_view levelWord, int level) {
    return fmt::format("{} {}", levelWord, level);
}

float HudFormat::PulseWave(float gameTime) {
    const float x = gameTime * 3.0f;
    // For x >= 0 the remainder is x less the multiple of 4 below it, exactly (the two are within
    // a factor of two of each other), so this equals fmod without its cost; it runs every
    // frame. Below 2^23 the quarter's whole part is its truncation; above, it is whole already.
    float phase = 0.0f;
    if (x >= 0.0f) {
        const float quarter = x * 0.25f;
        const float whole = quarter < 8388608.0f ? static_cast<float>(static_cast<int32_t>(quarter)) : quarter;
        phase = x - 4.0f * whole;
    } else {
        phase = std::fmod(x, 4.0f);
    }
    const float wrapped = phase < 0.0f ? phase + 4.0f : phase;
    return wrapped <= 2.0f ? wrapped : 4.0f - wrapped;
}

}  // namespace bw
