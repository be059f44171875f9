#pragma once
// HudFormat: the texts and motions of the top bar and the trackers, as plain functions of the
// values they show. The canvas applies them to its labels and buttons every frame.
//
//   HudFormat::TimerText(754.6f);         // "12:34"
//   HudFormat::PercentageText(37.5f);     // "37.50%" (the global locale's decimal mark)
//   HudFormat::DiamondsText(10000001);    // "∞"
//   float p = HudFormat::PulseWave(Time::time);
//   button->SetLocalScale(glm::vec3(HudFormat::ButtonPulseScale(p)));

#include <string>
#include <string_view>

#include <glm/vec2.hpp>

namespace bw {

class HudFormat {
public:
    // Above this many diamonds the label shows the unlimited sign.
    static constexpr int kLargestShownDiamonds = 10000000;

    // A remaining time: "mm:ss" below an hour (the minutes part), else "hh:mm:ss" (the hours
    // part of a day); seconds are truncated. Negative times show as zero.
    static std::string TimerText(float seconds);
    // A completion percentage with exactly two decimals and "%", written with the decimal mark
    // of the C++ global locale ("." in the classic one).
    static std::string PercentageText(float percent);
    // Diamonds in decimal up to kLargestShownDiamonds, "∞" above.
    static std::string DiamondsText(int diamonds);
    // The word in front of every level number, a blank, then the number: "Level 7".
    static std::string LevelText(std::string_view levelWord, int level);

    // The triangle wave of the pulses: (gameTime × 3) rising from 0 to 2 and falling back to
    // 0, a period of 4/3 seconds.
    static float PulseWave(float gameTime);
    // A button that wants attention: 1.05 + (1 − p) × 0.03, between 1.02 and 1.08.
    static float ButtonPulseScale(float p) { return 1.05f + (1.0f - p) * 0.03f; }
    // An alert marker: 1 + (1 − p) × 0.06, between 0.94 and 1.06.
    static float AlertPulseScale(float p) { return 1.0f + (1.0f - p) * 0.06f; }

    // The event column's countdowns: whole minutes and seconds, two digits at least, from the
    // time truncated toward zero ("02:05" for 125.7 s, "61:01" for 3661 s). Negative: "00:00".
    static std::string CountdownText(float seconds);
    // The flying gift's place on the 1080 x 1920 canvas at offer time t (1 when offered, 0
    // when the offer ends; clamped): it falls from y = 1970 to -50 while swinging between
    // x = 324 and 756 two and a half times.
    static glm::vec2 FlyingGiftPosition(float t);

    // The level-up button is shown once the progress reaches 1.
    static bool LevelUpButtonShown(float levelUpCounterFloat) { return levelUpCounterFloat >= 1.0f; }
};

}  // namespace bw
