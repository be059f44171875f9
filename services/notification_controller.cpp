/*
 * Schedules one local notification per title and message pair on consecutive days, and regularly
 * asks the notification service to deliver those that are due. The reminder time is static and
 * shared, with 0 meaning unset. It must be set, along with the package identifier and product
 * name, before RegisterNotifications, because ScheduleAll reads them straight away. Numbers kept
 * in the preference store let a later start recognise reminders that are still scheduled.
 */
#include "services/notification_controller.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/preference_store.h"
#include "localization/localization_manager.h"
#include "services/adapters/local_notifications.h"

namespace bw {

namespace {

bool Fail(std::string* error, const char* reason) {
    Log::Error(reason);
    if (error) *error = reason;
    return false;
}

// Succeeds only if the number uses up the whole text: "05" gives 5, while "5pm" stops at 'p' and
// fails. A minus sign is accepted, so callers must check the range themselves.
bool ReadWhole(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, status] = std::from_chars(text.data(), end, value);
    return status == std::errc() && stop == end && !text.empty();
}

}  // namespace

void NotificationController::Reflect(FieldVisitor& visitor) {
    visitor.Field("titleTextIds", titleTextIds);
    visitor.Field("messageTextIds", messageTextIds);
    visitor.Field("packageIdentifier", packageIdentifier);
    visitor.Field("productName", productName);
}

void NotificationController::Awake() {
    if (instance && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
}

void NotificationController::OnDestroy() {
    // A duplicate destroyed by Awake also comes through here, and must not clear the pointer to
    // the surviving instance.
    if (instance == this) {
        instance = nullptr;
    }
}

void NotificationController::Update() {
    sinceCheck += Time::unscaledDeltaTime;
    if (sinceCheck >= static_cast<float>(reminderCheckInterval)) {
        // Resetting to zero, rather than subtracting the interval, means a long frame causes one
        // check instead of a burst of them.
        sinceCheck = 0.0f;
        LocalNotifications::Current().Deliver(clock());
    }
}

std::time_t NotificationController::DayAt(std::time_t day, int days, std::time_t at) {
    std::tm when{};
    localtime_r(&day, &when);
    std::tm clockTime{};
    localtime_r(&at, &clockTime);
    // The day may run past the end of the month, since mktime normalises it: January 31 plus 1
    // becomes February 1.
    when.tm_mday += days;
    when.tm_hour = clockTime.tm_hour;
    when.tm_min = clockTime.tm_min;
    when.tm_sec = clockTime.tm_sec;
    // Lets mktime work out daylight saving for the target date, so a 20:00 reminder stays at 20:00
    // local time across a clock change.
    when.tm_isdst = -1;
    return std::mktime(&when);
}

std::time_t NotificationController::NotificationTime() {
    if (notificationTime != 0) {
        return notificationTime;
    }
    std::tm today{};
    const std::time_t now = clock();
    localtime_r(&now, &today);
    today.tm_hour = 20;
    today.tm_min = 0;
    today.tm_sec = 0;
    today.tm_isdst = -1;
    return std::mktime(&today);
}

bool NotificationController::SetNotificationTime(std::string_view text, std::string* error) {
    // all_of is true for an empty range, so this catches empty text as well as blanks.
    if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); })) {
        return Fail(error, "Notification time is empty");
    }
    const size_t colon = text.find(':');
    int hours = 0;
    int minutes = 0;
    // One colon between two whole numbers of a clock.
    if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos ||
        !ReadWhole(text.substr(0, colon), hours) || !ReadWhole(text.substr(colon + 1), minutes) || hours < 0 ||
        hours > 23 || minutes < 0 || minutes > 59) {
        return Fail(error, "Notification time format is not valid");
    }
    std::tm today{};
    const std::time_t now = clock();
    localtime_r(&now, &today);
    today.tm_hour = hours;
    today.tm_min = minutes;
    today.tm_sec = 0;
    today.tm_isdst = -1;
    // Stores a full timestamp on today's date, not just an hour and minute. "9:05" becomes today
    // at 09:05:00, even if that has already passed; ScheduleAll handles a passed time.
    notificationTime = std::mktime(&today);
    return true;
}

std::string NotificationController::ChannelIdFor(std::string_view packageIdentifier) {
    std::string id;
    std::copy_if(packageIdentifier.begin(), packageIdentifier.end(), std::back_inserter(id), [](char c) { return c != '.'; });
    return id + "_channel";
}

Routine NotificationController::RegisterNotifications() {
    // Runs before the first suspension, so the reminders are already scheduled when the routine
    // waits for the next frame.
    ScheduleAll();
    co_await NextFrame();
}

void NotificationController::ScheduleAll() {
    // The texts in the language chosen by now (the start scene picks it).
    const size_t count = std::min(titleTextIds.size(), messageTextIds.size());
    // Existing descriptions are kept, so a second call does not append duplicates or translate the
    // texts again. Unpaired ids at the end of the longer list are ignored.
    if (NotificationSettings.empty() && count > 0) {
        const LocalizationManager& texts = LocalizationManager::GetManager();
        for (size_t i = 0; i < count; ++i) {
            NotificationSettings.push_back({texts.GetLocalizedString(titleTextIds[i]), texts.GetLocalizedString(messageTextIds[i])});
        }
    }
    LocalNotifications& centre = LocalNotifications::Current();
    PreferenceStore& store = PreferenceStore::Current();
    channelId = ChannelIdFor(packageIdentifier);
    if (!centre.HasChannel(channelId)) {
        centre.RegisterChannel({channelId, productName + " Channel", "For Generic notifications", 3});
    }
    const std::time_t now = clock();
    const std::time_t at = NotificationTime();
    // At 21:00 with a 20:00 reminder, late is 1 and three descriptions go to days 1, 2 and 3. At
    // exactly 20:00 late is still 0.
    const int late = now > at ? 1 : 0;
    for (size_t i = 0; i < NotificationSettings.size(); ++i) {
        const int day = static_cast<int>(i) + late;
        const std::string key = channelId + "_" + std::to_string(day);
        const int number = store.GetInt(key, 0);
        // A stored 0 means no reminder is known for that day. A number the service no longer has
        // scheduled is dropped below and replaced by a new one.
        if (number != 0 && centre.IsScheduled(number)) {
            continue;
        }
        store.DeleteKey(key);
        const NotificationDescription& description = NotificationSettings[i];
        const int sent = centre.SendNotification(description.title, description.message, DayAt(now, day, at), channelId);
        store.SetInt(key, sent);
    }
    store.Flush();
}

}  // namespace bw
