#pragma once
// LocalNotifications: the platform's notification centre behind one small interface:
// channels, and notifications scheduled for a time, each known by the number the platform
// returns.
//
//     LocalNotifications& centre = LocalNotifications::Current();
//     if (!centre.HasChannel("app_channel")) centre.RegisterChannel({"app_channel", "App Channel", "..."});
//     int number = centre.SendNotification("Title", "Message", fireTime, "app_channel");
//     centre.IsScheduled(number);
//
// The desktop's DesktopNotifications keeps every scheduled reminder in the preference store
// ("local_notification_" + number holds its time, channel, title and message) so it survives
// the run, as a phone's would. While the game runs it checks once a second for reminders that
// are due: where a session bus exists it hands them to the desktop's notification service
// (libnotify, on a thread of its own so a slow service never holds a frame); a reminder the
// service took is marked "delivered" in its record (dropped a day later), one it refused stays
// recorded and is not offered again in this run. Where there is no bus (CI, a console) they stay
// recorded with their time until it has passed, and their arrival is only logged.

#include <atomic>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;  // the platform's default
};

class LocalNotifications {
public:
    virtual ~LocalNotifications();

    static LocalNotifications& Current();
    static void SetCurrent(LocalNotifications* service);

    virtual bool HasChannel(std::string_view id) const = 0;
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // Schedules a notification; returns its number (above 0).
    virtual int SendNotification(std::string_view title, std::string_view message, std::time_t fireTime,
                                 std::string_view channelId) = 0;
    // The notification is still waiting for its time.
    virtual bool IsScheduled(int number) const = 0;
    // Shows what is due at `now` (called by the notification controller).
    virtual void Deliver(std::time_t now) = 0;
};

class DesktopNotifications : public LocalNotifications {
public:
    ~DesktopNotifications() override;

    bool HasChannel(std::string_view id) const override;
    void RegisterChannel(const NotificationChannel& channel) override;
    int SendNotification(std::string_view title, std::string_view message, std::time_t fireTime,
                         std::string_view channelId) override;
    bool IsScheduled(int number) const override;
    void Deliver(std::time_t now) override;

    // The clock IsScheduled compares with (tests set it).
    std::time_t (*clock)() = [] { return std::time(nullptr); };

    // Whether reminders reach the desktop's notification service (a session bus and libnotify).
    static bool DesktopServiceAvailable();

    static constexpr const char* kRecordPrefix = "local_notification_";
    static constexpr const char* kChannelPrefix = "local_notification_channel_";
    static constexpr const char* kNextNumberKey = "local_notification_next";

    // What became of a reminder handed to the desktop.
    static constexpr int kShowPending = 0;
    static constexpr int kShowTaken = 1;
    static constexpr int kShowRefused = 2;

private:
    // Written by the thread that talks to the desktop: `error` first, then `state`.
    struct Outcome {
        std::atomic<int> state{kShowPending};
        std::string error;
    };
    struct Handed {
        std::string key;
        std::shared_ptr<Outcome> outcome;
    };
    friend class DesktopPoster;
    void Post(const std::string& key, const std::string& title, const std::string& message);
    void TakeOutcomes();
    bool Showing(const std::string& key) const;

    std::vector<Handed> showing;  // handed to the desktop, no answer yet
    std::set<std::string> refused;
};

}  // namespace bw
