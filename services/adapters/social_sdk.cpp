/*
 * Gives callers the service set through SetCurrent or, failing that, a desktop one built on first
 * use that turns its calls into channel events.
 */
#include "services/adapters/social_sdk.h"

#include <fmt/format.h>

namespace bw {

namespace {

SocialSdk* currentService = nullptr;

}  // namespace

SocialSdk::~SocialSdk() {
    // Only the registered service clears the pointer, so destroying another one leaves it in
    // place.
    if (currentService == this) {
        currentService = nullptr;
    }
}

SocialSdk& SocialSdk::Current() {
    if (currentService) {
        return *currentService;
    }
    static DesktopSocialSdk desktop;
    return desktop;
}

void SocialSdk::SetCurrent(SocialSdk* service) { currentService = service; }

void DesktopSocialSdk::Initialize(std::string_view appId) {
    initialized = true;
    channel.Send("initialize", {{"app_id_configured", appId.empty() ? "false" : "true"}});
}

void DesktopSocialSdk::LogAppEvent(std::string_view name, double valueToSum, const AnalyticsParameters& parameters) {
    AnalyticsParameters line = parameters;
    // The sum goes last, after the caller's own parameters.
    line.emplace_back("value_to_sum", fmt::format("{}", valueToSum));
    channel.Send(name, line);
}

}  // namespace bw
