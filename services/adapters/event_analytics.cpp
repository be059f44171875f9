/*
 * Chooses the event-analytics service in use and runs the desktop's dependency check on a thread
 * of its own. One thread object serves all checks, so each new check first waits for the one
 * before it.
 */
#include "services/adapters/event_analytics.h"

#include <array>
#include <chrono>

namespace bw {

namespace {

EventAnalytics* currentService = nullptr;

// Indexed by the enum's value, so the order must match Dependencies.
constexpr std::array<const char*, 4> kDependenciesNames = {"Available", "UnavailableDisabled", "UnavailableMissing",
                                                           "UnavailableOther"};

}  // namespace

EventAnalytics::~EventAnalytics() {
    if (currentService == this) {
        currentService = nullptr;
    }
}

EventAnalytics& EventAnalytics::Current() {
    if (currentService) {
        return *currentService;
    }
    static DesktopEventAnalytics desktop;
    return desktop;
}

void EventAnalytics::SetCurrent(EventAnalytics* service) { currentService = service; }

const char* EventAnalytics::DependenciesName(Dependencies status) {
    return kDependenciesNames[static_cast<size_t>(status)];
}

// Destroying a std::thread that is still joinable ends the program, so the check is joined first.
DesktopEventAnalytics::~DesktopEventAnalytics() { WaitForCheck(); }

void DesktopEventAnalytics::WaitForCheck() {
    std::lock_guard guard(threadLock);
    if (checker.joinable()) {
        checker.join();
    }
}

void DesktopEventAnalytics::CheckAndFixDependenciesAsync(std::function<void(Dependencies)> answer) {
    WaitForCheck();
    std::lock_guard guard(threadLock);
    const auto wait = std::chrono::duration<float>(checkSeconds);
    // Wait and answer are copied here, so the thread reads no member and later changes affect only
    // the next check.
    const Dependencies status = checkAnswer;
    checker = std::thread([wait, status, answer = std::move(answer)] {
        std::this_thread::sleep_for(wait);
        answer(status);
    });
}

}  // namespace bw
