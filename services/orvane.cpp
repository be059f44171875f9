/*
 * Formats coloured log text and works out whether this is the first start, using two stored
 * switches as the marker.
 */
#include "services/orvane.h"

#include <ctime>

#include <fmt/format.h>

#include "engine/platform/preference_store.h"

namespace bw {

std::string Orvane::ColoredText(uint8_t red, uint8_t green, uint8_t blue, std::string_view text) {
    return fmt::format("<color=#{:02X}{:02X}{:02X}>{}</color>", red, green, blue, text);
}

namespace orvane {

std::string Settings::ShortDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0 and tm_year from 1900, so 11 and 126 give month 12 and year 2026.
    return fmt::format("{}/{}/{}", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
}

void Settings::DetectFirstRun() {
    PreferenceStore& store = PreferenceStore::Current();
    // Both keys are needed: if either is missing, both switches are reset to on and the date is
    // stamped again.
    if (store.HasKey(kVibrationKey) && store.HasKey(kSoundKey)) {
        VibrationIsActive = store.GetInt(kVibrationKey) != 0;
        SoundIsActive = store.GetInt(kSoundKey) != 0;
        IsFirstRun = false;
        return;
    }
    IsFirstRun = true;
    VibrationIsActive = true;
    SoundIsActive = true;
    store.SetInt(kVibrationKey, 1);
    store.SetInt(kSoundKey, 1);
    store.SetString(kStartStampKey, ShortDate());
    store.Flush();
}

}  // namespace orvane

}  // namespace bw
