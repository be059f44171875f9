#pragma once
// NotificationController: the daily reminders. At every start the SDK's load routine sets the
// reminder time and registers them: one reminder per description of NotificationSettings, the
// n-th n days after the first reminder day, at NotificationTime. The first reminder day is
// today, or tomorrow once today's time has passed. A reminder still scheduled from an earlier
// start is kept; the others are sent again. Each reminder's number is kept in the preference
// store under the channel's key + "_" + its day offset, "combridgewrightgame_channel_1".
//
//     std::string error;
//     if (NotificationController::SetNotificationTime("9:05", &error)) controller->StartRoutine(controller->RegisterNotifications());
//
// The descriptions are scene data: a title and a message text of the localization table each
// (titleTextIds[i], messageTextIds[i]); tests may fill NotificationSettings directly.

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace bw {

struct NotificationDescription {
    std::string title;
    std::string message;
};

class NotificationController : public Component {
public:
    // ---- set by the scene ----
    std::vector<int> titleTextIds;
    std::vector<int> messageTextIds;
    std::string packageIdentifier = "com.bridgewright.game";  // the SDK settings' (the bootstrap sets it)
    std::string productName = "Bridgewright";

    // ---- kept ----
    std::vector<NotificationDescription> NotificationSettings;
    std::string channelId;
    int reminderCheckInterval = 1;  // seconds between looks for due reminders

    static inline NotificationController* instance = nullptr;

    // The reminder time: today at 20:00 until set.
    static std::time_t NotificationTime();
    // "H:M" sets today at that hour and minute; false with the reason (also logged as an error)
    // for empty text ("Notification time is empty") or anything else ("Notification time format
    // is not valid").
    static bool SetNotificationTime(std::string_view text, std::string* error = nullptr);
    // Back to "today at 20:00" (a new run in the same process: tests).
    static void ForgetNotificationTime() { notificationTime = 0; }
    // The clock: the current time (tests set a fixed one).
    static inline std::function<std::time_t()> clock = [] { return std::time(nullptr); };

    // Registers the channel and schedules the reminders; runs over two frames.
    Routine RegisterNotifications();
    // The channel's key: the package identifier without its dots + "_channel".
    static std::string ChannelIdFor(std::string_view packageIdentifier);
    // The time `days` days after `day`, at the clock time of `at`.
    static std::time_t DayAt(std::time_t day, int days, std::time_t at);

    // ---- lifecycle ----
    const char* TypeName() const override { return "NotificationController"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ScheduleAll();
    static inline std::time_t notificationTime = 0;  // 0: not set
    float sinceCheck = 0.0f;
};

}  // namespace bw
