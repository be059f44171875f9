// The maker SDK's settings file (shipped and a build's local one) and the reminder time it
// holds: whatever the text, reading it must neither crash nor hit undefined behaviour, every
// problem names the file and a field (never a value), and what is kept has its shape.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "services/notification_controller.h"
#include "services/orvane_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        bw::Log::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);

    bw::OrvaneSettings settings;
    std::vector<std::string> problems;
    settings.Apply(text, "orvane_settings.local.json", &problems);
    for (const std::string& problem : problems) {
        if (problem.rfind("orvane_settings.local.json: ", 0) != 0) std::abort();
    }
    for (const std::string* key : {&settings.analyticsIosGameKey, &settings.analyticsIosSecretKey,
                                   &settings.analyticsAndroidGameKey, &settings.analyticsAndroidSecretKey}) {
        if (!key->empty() && !bw::OrvaneSettings::IsHexKey(*key)) std::abort();
    }
    if (!settings.socialAppId.empty() && !bw::OrvaneSettings::IsNumericId(settings.socialAppId)) std::abort();
    if (!(settings.eventAnalyticsCheckSeconds >= 0.0f && settings.eventAnalyticsCheckSeconds <= 60.0f)) std::abort();

    // The reminder time, from the file or the raw text.
    bw::NotificationController::clock = [] { return std::time_t{1800000000}; };
    for (const std::string& time : {settings.pushNotificationTime, text}) {
        std::string error;
        const bool valid = bw::NotificationController::SetNotificationTime(time, &error);
        if (valid != error.empty()) std::abort();
        bw::NotificationController::ForgetNotificationTime();
    }
    return 0;
}
