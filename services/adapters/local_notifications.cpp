/*
 * Keeps scheduled reminders as JSON records in the preference store and shows them once their time
 * has come. SendNotification writes a record; Deliver, called repeatedly, first collects the
 * answers to earlier reminders, then scans the store for due ones and either hands them to the
 * desktop or logs and deletes them. With libnotify, a worker thread makes the blocking calls and
 * answers through a shared Outcome, while the store, the log and the lists of handed and refused
 * reminders stay with the calling thread. A remembered result of the last scan lets most calls of
 * Deliver skip the store, so code that adds a reminder must reset it.
 */
#include "services/adapters/local_notifications.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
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

// Not owned. Null means that Current falls back to the built-in desktop service.
LocalNotifications* currentService = nullptr;

// What the last look for due reminders found: no reminder of that store falls due before
// `earliest` while the store's entries keep their generation (removing any entry changes it)
// and no reminder was scheduled since. Only this file writes reminder records.
struct PendingLook {
    // Used only to compare addresses. A null here matches no store, so assigning a fresh
    // PendingLook forces a full scan.
    const PreferenceStore* store = nullptr;
    uint64_t generation = 0;
    std::time_t earliest = 0;
};
PendingLook lastLook;

// Asked for on each use and not cached, so a change of the current store takes effect at once.
PreferenceStore& Store() { return PreferenceStore::Current(); }

std::string RecordKey(int number) { return DesktopNotifications::kRecordPrefix + std::to_string(number); }

struct Record {
    std::time_t fireTime = 0;
    std::string channel;
    std::string title;
    std::string message;
    bool delivered = false;  // the desktop's notification service took it
};

// A delivered record is kept this long after its time, then dropped.
constexpr std::time_t kDeliveredKeptSeconds = 24 * 60 * 60;

// "delivered" is written only when true; ParseRecord reads its absence as false. Invalid UTF-8 in
// a title or message is replaced, because the JSON library would otherwise throw while writing it.
std::string FormatRecord(const Record& record) {
    nlohmann::json root{{"time", static_cast<int64_t>(record.fireTime)},
                        {"channel", record.channel},
                        {"title", record.title},
                        {"message", record.message}};
    if (record.delivered) root["delivered"] = true;
    return root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Returns false with `record` untouched when the text is not an object or has no whole-number
// time. The other fields are optional and fall back to empty text or false.
bool ParseRecord(const std::string& text, Record& record) {
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    // Text that failed to parse gives a discarded value, which is not an object either, so one
    // test covers both cases.
    if (!root.is_object()) return false;
    const auto time = root.find("time");
    if (time == root.end() || !time->is_number_integer()) return false;
    record.fireTime = static_cast<std::time_t>(time->get<int64_t>());
    record.channel = root.value("channel", std::string());
    record.title = root.value("title", std::string());
    record.message = root.value("message", std::string());
    record.delivered = root.value("delivered", false);
    return true;
}

std::string LocalTimeText(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min);
}

}  // namespace

#ifdef BW_HAVE_LIBNOTIFY
// Showing a notification is a synchronous call on the session bus that waits for the
// notification service's answer (up to 25 s when the service hangs), so one thread of its own
// makes every libnotify call: notify_init once before the first, notify_uninit once at exit.
// The main thread only queues reminders and reads their outcomes on later looks.
class DesktopPoster {
public:
    // Built on the first reminder handed over, so a run that shows nothing has no poster to tear
    // down at exit.
    static DesktopPoster& Get() {
        static DesktopPoster poster;
        return poster;
    }

    // Returns at once with an outcome still at kShowPending. The caller keeps one reference and
    // the queued job the other, so either side may finish first.
    std::shared_ptr<DesktopNotifications::Outcome> Post(std::string title, std::string message) {
        auto outcome = std::make_shared<DesktopNotifications::Outcome>();
        {
            std::lock_guard lock(state->mutex);
            state->jobs.push_back({std::move(title), std::move(message), outcome});
            // The thread starts with the first job and serves all later ones. It gets its own
            // reference to the state, not a pointer to this object, so it can outlive the poster.
            if (!worker.joinable()) worker = std::thread(Run, state);
        }
        state->wake.notify_one();
        return outcome;
    }

    ~DesktopPoster() {
        if (!worker.joinable()) return;
        std::unique_lock lock(state->mutex);
        state->stopping = true;
        // The worker cannot act on this until wait_for below releases the mutex, so its `finished`
        // signal cannot slip in before the wait begins.
        state->wake.notify_one();
        // At exit, a call the service never answers is not waited for.
        if (state->done.wait_for(lock, std::chrono::seconds(1), [this] { return state->finished; })) {
            lock.unlock();
            worker.join();
        } else {
            lock.unlock();
            // The detached thread may still be inside a call. Its shared reference keeps the mutex
            // and the queue alive after this object is gone.
            worker.detach();
        }
    }

private:
    struct Job {
        std::string title;
        std::string message;
        std::shared_ptr<DesktopNotifications::Outcome> outcome;
    };
    // The mutex guards the queue and both flags. `wake` tells the worker of a job or of the stop;
    // `done` tells the destructor that the worker has cleaned up.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable done;
        std::deque<Job> jobs;
        bool stopping = false;
        bool finished = false;
    };

    // The log is the main thread's: this thread only reports through the outcomes.
    static void Run(std::shared_ptr<State> state) {
        // libnotify follows the service's owner on the bus through signals to this context.
        GMainContext* context = g_main_context_new();
        // Has to come before notify_init, so that the bus signals set up from there on are tied to
        // this thread's context and not to the main one.
        g_main_context_push_thread_default(context);
        const bool started = notify_init("Bridgewright");
        std::unique_lock lock(state->mutex);
        while (true) {
            // The predicate is tested before sleeping, so a job queued before the thread got here
            // is not missed.
            state->wake.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
            // At exit what is still queued stays recorded, for the next start.
            if (state->stopping) break;
            Job job = std::move(state->jobs.front());
            state->jobs.pop_front();
            // The mutex is free while the service is being called. Otherwise Post would block the
            // main thread for as long as the service takes to answer.
            lock.unlock();
            // Handles the bus signals that have piled up, without waiting for more. Nothing else
            // runs this context, so a change of the service's owner is noticed here, before the
            // next show.
            while (g_main_context_iteration(context, FALSE)) {
            }
            bool shown = false;
            if (started) {
                shown = Show(job.title, job.message, job.outcome->error);
            } else {
                job.outcome->error = "the notification library did not start";
            }
            // This store publishes the outcome: `error` must be complete before it, because the
            // main thread reads the text as soon as the state is no longer pending.
            job.outcome->state.store(shown ? DesktopNotifications::kShowTaken : DesktopNotifications::kShowRefused);
            lock.lock();
        }
        // The cleanup runs without the mutex because wait_for in the destructor must take it again
        // to return, even when its second has run out.
        lock.unlock();
        if (started) notify_uninit();
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
        lock.lock();
        // Set last and under the mutex, so that the destructor joins a thread with no library work
        // left.
        state->finished = true;
        state->done.notify_all();
    }

    // Makes one blocking call. On failure the error text is copied into `refusal` before the
    // GError that owns it is freed.
    static bool Show(const std::string& title, const std::string& message, std::string& refusal) {
        NotifyNotification* note = notify_notification_new(title.c_str(), message.c_str(), nullptr);
        GError* error = nullptr;
        const bool shown = notify_notification_show(note, &error);
        if (error) {
            refusal = error->message;
            g_error_free(error);
        }
        g_object_unref(G_OBJECT(note));
        return shown;
    }

    std::shared_ptr<State> state = std::make_shared<State>();
    std::thread worker;
};
#endif

LocalNotifications::~LocalNotifications() {
    // Only the service that is installed clears the pointer, so destroying another one leaves the
    // current one in place.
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

// Takes no ownership. Passing null brings the desktop service back.
void LocalNotifications::SetCurrent(LocalNotifications* service) { currentService = service; }

DesktopNotifications::~DesktopNotifications() = default;

bool DesktopNotifications::DesktopServiceAvailable() {
#ifdef BW_HAVE_LIBNOTIFY
    // Looks only at the environment and makes no connection, so it is cheap enough to ask on each
    // scan. A service that does not answer shows up later as a refused reminder.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return bus != nullptr && *bus != '\0';
#else
    return false;
#endif
}

bool DesktopNotifications::HasChannel(std::string_view id) const {
    return Store().HasKey(std::string(kChannelPrefix) + std::string(id));
}

// Only the name is stored, under the channel's id; the description goes to the log. Registering
// the same id again replaces the name.
void DesktopNotifications::RegisterChannel(const NotificationChannel& channel) {
    Store().SetString(std::string(kChannelPrefix) + channel.id, channel.name);
    Log::Infof("notifications: channel \"{}\" registered ({})", channel.name, channel.description);
}

int DesktopNotifications::SendNotification(std::string_view title, std::string_view message, std::time_t fireTime,
                                           std::string_view channelId) {
    // With no counter stored the first number is 1, and the counter then holds 2. max also lifts a
    // stored value below 1, since numbers must be above 0.
    const int number = std::max(1, Store().GetInt(kNextNumberKey, 1));
    Store().SetInt(kNextNumberKey, number + 1);
    // A new entry need not change the store's generation. Had the last scan found 200 as the
    // earliest time, a reminder added for 100 would be passed over until 200 without this reset.
    lastLook = PendingLook{};
    Store().SetString(RecordKey(number),
                      FormatRecord({fireTime, std::string(channelId), std::string(title), std::string(message)}));
    Store().Flush();
    Log::Infof("notifications: reminder {} scheduled for {} on {}", number, LocalTimeText(fireTime), channelId);
    return number;
}

// False for an unknown number, a delivered record and a time already reached. At exactly fireTime
// it is false, matching Deliver, which treats that second as due.
bool DesktopNotifications::IsScheduled(int number) const {
    Record record;
    const std::string key = RecordKey(number);
    return Store().HasKey(key) && ParseRecord(Store().GetString(key), record) && !record.delivered &&
           record.fireTime > clock();
}

// Never waits: entries still pending stay in the list for the next call. Answered ones leave it,
// after being marked as delivered or refused so that the next scan does not offer them again.
void DesktopNotifications::TakeOutcomes() {
    for (auto it = showing.begin(); it != showing.end();) {
        const int outcome = it->outcome->state.load();
        if (outcome == kShowPending) {
            ++it;
            continue;
        }
        Record record;
        // The record may have been removed while the desktop was busy; its answer is then dropped
        // and no record is written anew.
        if (Store().HasKey(it->key) && ParseRecord(Store().GetString(it->key), record)) {
            if (outcome == kShowTaken) {
                record.delivered = true;
                Store().SetString(it->key, FormatRecord(record));
                Store().Flush();
                Log::Infof("notifications: reminder of {} shown on the desktop", LocalTimeText(record.fireTime));
            } else {
                // Kept in memory only. The stored record is unchanged, so a later start of the
                // game offers the reminder again.
                refused.insert(it->key);
                Log::Warningf("notifications: the desktop refused the reminder of {} ({}); kept recorded",
                              LocalTimeText(record.fireTime), it->outcome->error);
            }
        }
        it = showing.erase(it);
    }
}

bool DesktopNotifications::Showing(const std::string& key) const {
    return std::any_of(showing.begin(), showing.end(), [&](const Handed& s) { return s.key == key; });
}

// Runs in a fixed order: collect answers, leave early if nothing can be due, scan, drop expired
// records, then deal with the due ones.
void DesktopNotifications::Deliver(std::time_t now) {
    TakeOutcomes();
    PreferenceStore& store = Store();
    // With reminders at 100 and 200 and a scan at 50, the earliest is 100: calls up to 99 return
    // here and the one at 100 scans again. Answers are collected before this test, so they do not
    // wait for the next scan.
    if (lastLook.store == &store && lastLook.generation == store.EntriesGeneration() && now < lastLook.earliest) {
        return;
    }
    // Keys are gathered first and acted on after the walk, so that ForEach does not have entries
    // deleted under it.
    std::vector<std::pair<std::string, Record>> due;
    std::vector<std::string> expired;
    const std::string prefix = kRecordPrefix;
    std::time_t earliest = std::numeric_limits<std::time_t>::max();
    store.ForEach([&](const std::string& key, const PreferenceValue&) {
        // Channel entries and the number counter begin with the same prefix as reminders, so both
        // have to be excluded by name.
        if (key.rfind(prefix, 0) != 0 || key.rfind(kChannelPrefix, 0) == 0 || key == kNextNumberKey) {
            return;
        }
        Record record;
        if (!ParseRecord(store.GetString(key), record)) {
            return;
        }
        if (record.delivered) {
            // A record with time 1000 can go from 87400 on, as 24 hours are 86400 seconds. This is
            // checked only during a scan and does not count towards `earliest`, so it may happen
            // later.
            if (record.fireTime + kDeliveredKeptSeconds <= now) expired.push_back(key);
            return;
        }
        // Left out of `earliest` too: counting their past times would make every later call scan
        // the store.
        if (refused.count(key) != 0 || Showing(key)) {
            return;
        }
        if (record.fireTime <= now) {
            due.emplace_back(key, std::move(record));
        } else {
            earliest = std::min(earliest, record.fireTime);
        }
    });
    for (const std::string& key : expired) {
        store.DeleteKey(key);
    }
    // The generation is read after the expired records are gone, so their removal does not force
    // another scan. Deleting due records below does change it, and the next call looks again.
    lastLook = PendingLook{&store, store.EntriesGeneration(), earliest};
    const bool desktop = DesktopServiceAvailable();
    for (const auto& [key, record] : due) {
        if (desktop) {
            // Its outcome is read on a later look; the record stays until the service took it.
            Log::Infof("notifications: reminder of {} is due, handed to the desktop", LocalTimeText(record.fireTime));
            // Reached only in builds with libnotify, because DesktopServiceAvailable is false in
            // the others.
            Post(key, record.title, record.message);
            continue;
        }
        // A reminder whose time passed while the game was closed would have been shown then.
        Log::Infof("notifications: reminder of {} is due; no notification service, kept in the log only",
                   LocalTimeText(record.fireTime));
        // With no service to take it, the log line is the whole delivery. Deleting the record
        // keeps it from being logged again on the next scan.
        store.DeleteKey(key);
    }
}

void DesktopNotifications::Post(const std::string& key, const std::string& title, const std::string& message) {
#ifdef BW_HAVE_LIBNOTIFY
    // The key goes into `showing` together with its outcome, which stops the following scans from
    // handing over the same reminder twice.
    showing.push_back({key, DesktopPoster::Get().Post(title, message)});
#else
    (void)key;
    (void)title;
    (void)message;
#endif
}

}  // namespace bw
