#pragma once
// The maker SDK's components on a bridge scene of the game fixture, with the desktop adapters
// of the outside services made fresh for each case and an event log that keeps every line in
// memory, so a case reads what each service was told.
//
//     class Reminders : public MakerSdkTest {};
//     TEST_F(Reminders, ...) { EXPECT_THAT(Names("event_analytics"), Contains("ad_reward")); }

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/adapters/app_metrics.h"
#include "services/adapters/event_analytics.h"
#include "services/adapters/event_log.h"
#include "services/adapters/game_analytics.h"
#include "services/adapters/local_notifications.h"
#include "services/adapters/social_sdk.h"
#include "services/event_analytics_gate.h"
#include "services/notification_controller.h"
#include "services/tracking_consent.h"
#include "tests/scene/game_fixture.h"

namespace bw::testing {

class MakerSdkTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        LoadBridge(1);
        Frame();
        EventAnalyticsGate::Reset();
        NotificationController::ForgetNotificationTime();
        TrackingConsent::presetAnswer.reset();
        events.checkSeconds = 0.02f;
        EventAnalytics::SetCurrent(&events);
        AppMetrics::SetCurrent(&metrics);
        SocialSdk::SetCurrent(&social);
        GameAnalytics::SetCurrent(&gameAnalytics);
        LocalNotifications::SetCurrent(&centre);

        GameObject* logObject = GameObject::Create("EventLog");
        logObject->SetActive(false);
        log = logObject->AddComponent<EventLog>();
        log->recentCount = 100000;
        logObject->SetActive(true);
    }

    void TearDown() override {
        events.WaitForCheck();
        GameSceneTest::TearDown();
        EventAnalytics::SetCurrent(nullptr);
        AppMetrics::SetCurrent(nullptr);
        SocialSdk::SetCurrent(nullptr);
        GameAnalytics::SetCurrent(nullptr);
        LocalNotifications::SetCurrent(nullptr);
        NotificationController::clock = [] { return std::time(nullptr); };
        TrackingConsent::presetAnswer.reset();
        TrackingConsent::askWithoutDataDirectory = false;
        EventAnalyticsGate::Reset();
    }

    // The lines of the event log on one channel ("" for the game's own events).
    std::vector<nlohmann::json> Lines(const std::string& channel) const {
        std::vector<nlohmann::json> lines;
        for (const std::string& text : log->recent) {
            nlohmann::json line = nlohmann::json::parse(text);
            if (line.value("channel", std::string()) == channel) lines.push_back(std::move(line));
        }
        return lines;
    }
    std::vector<std::string> Names(const std::string& channel) const {
        std::vector<std::string> names;
        for (const nlohmann::json& line : Lines(channel)) names.push_back(line["name"]);
        return names;
    }
    // Lines on any outside service's channel.
    size_t ServiceLines() const {
        size_t count = 0;
        for (const std::string& text : log->recent) count += nlohmann::json::parse(text).contains("channel") ? 1 : 0;
        return count;
    }

    DesktopEventAnalytics events;
    DesktopAppMetrics metrics;
    DesktopSocialSdk social;
    DesktopGameAnalytics gameAnalytics;
    DesktopNotifications centre;
    EventLog* log = nullptr;
};

}  // namespace bw::testing
