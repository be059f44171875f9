#include "services/adapters/local_notifications.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#ifdef BW_HAVE_LIBNOTIFY
#include <libnotify/notify.h>
#endif

#include "engine/core/log.h"
#include "engine/platform/preference_store.h"

namespace bw {

namespace {

LocalNotifications* currentService = nullptr;

// What the last look for due reminders found: no reminder of that store falls due before
// `earliest` while the store's entries keep their generation (removing any entry changes it)
// and no reminder was scheduled since. Only this file writes reminder records.
struct PendingLook {
    const PreferenceStore* store = nullptr;
    uint64_t generation = 0;
    std::time_t earliest = 0;
};
PendingLook lastLook;

PreferenceStore& Store() { return PreferenceStore::Current(); }

std::string RecordKey(int number) { return DesktopNotifications::kRecordPrefix + std::to_string(number); }

struct Record {
    std::time_t fireTime = 0;
    std::string channel;
    std::string title;
    std::string message;
};

std::string FormatRecord(const Record& record) {
    return nlohmann::json{{"time", static_cast<int64_t>(record.fireTime)},
                          {"channel", record.channel},
                          {"title", record.title},
                          {"message", record.message}}
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool ParseRecord(const std::string& text, Record& record) {
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (!root.is_object()) return false;
    const auto time = root.find("time");
    if (time == root.end() || !time->is_number_integer()) return false;
    record.fireTime = static_cast<std::time_t>(time->get<int64_t>());
    record.channel = root.value("channel", std::string());
    record.title = root.value("title", std::string());
    record.message = root.value("message", std::string());
    return true;
}

std::string LocalTimeText(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min);
}

}  // namespace

LocalNotifications::~LocalNotifications() {
    if (currentService == this) {
        currentService = nullptr;
    }
}

LocalNotifications& LocalNotifications::Current() {
    if (currentService) {
        return *currentService;
    }
    static DesktopNotifications desktop;
    return desktop;
}

void LocalNotifications::SetCurrent(LocalNotifications* service) { currentService = service; }

DesktopNotifications::~DesktopNotifications() {
#ifdef BW_HAVE_LIBNOTIFY
    if (serviceStarted) {
        notify_uninit();
    }
#endif
}

bool DesktopNotifications::DesktopServiceAvailable() {
#ifdef BW_HAVE_LIBNOTIFY
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return bus != nullptr && *bus != '\0';
#else
    return false;
#endif
}

bool DesktopNotifications::HasChannel(std::string_view id) const {
    return Store().HasKey(std::string(kChannelPrefix) + std::string(id));
}

void DesktopNotifications::RegisterChannel(const NotificationChannel& channel) {
    Store().SetString(std::string(kChannelPrefix) + channel.id, channel.name);
    Log::Infof("notifications: channel \"{}\" registered ({})", channel.name, channel.description);
}

int DesktopNotifications::SendNotification(std::string_view title, std::string_view message, std::time_t fireTime,
                                           std::string_view channelId) {
    const int number = std::max(1, Store().GetInt(kNextNumberKey, 1));
    Store().SetInt(kNextNumberKey, number + 1);
    lastLook = PendingLook{};
    Store().SetString(RecordKey(number),
                      FormatRecord({fireTime, std::string(channelId), std::string(title), std::string(message)}));
    Store().Flush();
    Log::Infof("notifications: reminder {} scheduled for {} on {}", number, LocalTimeText(fireTime), channelId);
    return number;
}

bool DesktopNotifications::IsScheduled(int number) const {
    Record record;
    const std::string key = RecordKey(number);
    return Store().HasKey(key) && ParseRecord(Store().GetString(key), record) && record.fireTime > clock();
}

void DesktopNotifications::Deliver(std::time_t now) {
    PreferenceStore& store = Store();
    if (lastLook.store == &store && lastLook.generation == store.EntriesGeneration() && now < lastLook.earliest) {
        return;
    }
    std::vector<std::pair<std::string, Record>> due;
    const std::string prefix = kRecordPrefix;
    std::time_t earliest = std::numeric_limits<std::time_t>::max();
    store.ForEach([&](const std::string& key, const PreferenceValue&) {
        if (key.rfind(prefix, 0) != 0 || key.rfind(kChannelPrefix, 0) == 0 || key == kNextNumberKey) {
            return;
        }
        Record record;
        if (!ParseRecord(store.GetString(key), record)) {
            return;
        }
        if (record.fireTime <= now) {
            due.emplace_back(key, std::move(record));
        } else {
            earliest = std::min(earliest, record.fireTime);
        }
    });
    lastLook = PendingLook{&store, store.EntriesGeneration(), earliest};
    for (const auto& [key, record] : due) {
        // A reminder whose time passed while the game was closed would have been shown then.
        const bool shown = DesktopServiceAvailable() && Show(record.title, record.message);
        Log::Infof("notifications: reminder of {} is due{}", LocalTimeText(record.fireTime),
                   shown ? ", shown on the desktop" : "; no notification service, kept in the log only");
        Store().DeleteKey(key);
    }
}

bool DesktopNotifications::Show(std::string_view title, std::string_view message) {
#ifdef BW_HAVE_LIBNOTIFY
    if (!serviceStarted) {
        serviceStarted = notify_init("Bridgewright");
        if (!serviceStarted) return false;
    }
    NotifyNotification* note = notify_notification_new(std::string(title).c_str(), std::string(message).c_str(), nullptr);
    GError* error = nullptr;
    const bool shown = notify_notification_show(note, &error);
    if (error) {
        Log::Warningf("notifications: the desktop refused the reminder: {}", error->message);
        g_error_free(error);
    }
    g_object_unref(G_OBJECT(note));
    return shown;
#else
    (void)title;
    (void)message;
    return false;
#endif
}

}  // namespace bw
