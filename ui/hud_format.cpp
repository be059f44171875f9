#include "ui/hud_format.h"

#include <algorithm>
#include <cmath>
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
    std::ostringstream text;
    text.imbue(std::locale());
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
    const float phase = std::fmod(gameTime * 3.0f, 4.0f);
    const float wrapped = phase < 0.0f ? phase + 4.0f : phase;
    return wrapped <= 2.0f ? wrapped : 4.0f - wrapped;
}

}  // namespace bw
