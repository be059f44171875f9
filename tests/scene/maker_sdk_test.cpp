// The maker SDK's bootstrap: the reminder time and the reminders it schedules, the first run's
// attribution report (once per installation), the event-analytics gate that holds actions
// until the service's asynchronous dependency check answers, and the tracking consent that
// keeps every service quiet when refused.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

#include <gmock/gmock.h>

#include "services/adapters/attribution.h"
#include "services/analytics_manager.h"
#include "services/orvane.h"
#include "services/orvane_internal_behaviour.h"
#include "services/store_review_manager.h"
#include "services/adapters/desktop_review_dialog.h"
#include "tests/scene/maker_sdk_fixture.h"

namespace bw::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// A local time of a fixed day (the 10th of March 2027, away from daylight-saving changes).
std::time_t LocalTime(int day, int hour, int minute) {
    // Value-initialised, so tm_sec is 0 and two calls with the same day, hour and minute give
    // exactly the same time_t. The expectations compare for equality.
    std::tm when{};
    // tm_year counts from 1900, so this is 127, and tm_mon counts from 0, so 2 is March.
    when.tm_year = 2027 - 1900;
    when.tm_mon = 2;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    // A negative value lets mktime work out from the local zone whether daylight saving applies. A
    // fixed 0 or 1 could move the result by an hour in some zones.
    when.tm_isdst = -1;
    return std::mktime(&when);
}

// ---- The reminder time ----

TEST(NotificationTime, TakesHoursAndMinutesAroundOneColonAndRefusesTheRest) {
    // The hour and minute count only in a valid row; a refused row is compared with 20:00 and
    // leaves them at 0.
    struct Case {
        const char* text;
        bool valid;
        int hour;
        int minute;
        const char* error;
    };
    // The refused rows cover two colons, no colon, text that is no number, and "25:00", which has
    // the right shape but an hour out of range. A text of blanks gets the same error as an empty
    // one.
    const Case cases[] = {
        {"9:05", true, 9, 5, ""},
        {"20:00", true, 20, 0, ""},
        {"0:0", true, 0, 0, ""},
        {"9:05:00", false, 0, 0, "Notification time format is not valid"},
        {"905", false, 0, 0, "Notification time format is not valid"},
        {"ab:cd", false, 0, 0, "Notification time format is not valid"},
        {"25:00", false, 0, 0, "Notification time format is not valid"},
        {"", false, 0, 0, "Notification time is empty"},
        {"   ", false, 0, 0, "Notification time is empty"},
    };
    // Now is 08:00 on the 10th. The row "0:0" still expects midnight of the 10th, eight hours
    // back: NotificationTime gives today's moment even when it has passed.
    NotificationController::clock = [] { return LocalTime(10, 8, 0); };
    for (const Case& c : cases) {
        // Forgets the time a former row set, so the 20:00 expected of a refused row is the default
        // and not something left over.
        NotificationController::ForgetNotificationTime();
        std::string error;
        EXPECT_EQ(NotificationController::SetNotificationTime(c.text, &error), c.valid) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // "9:05" expects the 10th at 9:05, while "25:00" expects the 10th at 20:00.
        const std::time_t expected = c.valid ? LocalTime(10, c.hour, c.minute) : LocalTime(10, 20, 0);
        EXPECT_EQ(NotificationController::NotificationTime(), expected) << c.text << ": today at the time, else 20:00";
    }
    // This case runs without the fixture, so no TearDown puts the static clock back. Left alone,
    // it would hold later cases at 08:00 on the 10th.
    NotificationController::ForgetNotificationTime();
    NotificationController::clock = [] { return std::time(nullptr); };
}

// ---- The reminders ----

// Without a session bus, as in CI: a due reminder is logged and its record dropped (a desktop's
// bus is set aside for the case; desktop_reminders_test.cpp has the cases with one).
class Reminders : public MakerSdkTest {
protected:
    void SetUp() override {
        if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
            // The text is copied before unsetenv, because the pointer from getenv need not stay
            // valid once the variable is removed.
            desktopBus = bus;
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
        MakerSdkTest::SetUp();
        GameObject* object = GameObject::Create("Reminders");
        controller = object->AddComponent<NotificationController>();
        // Three entries make three reminders, one a day, and the cases below rely on that number
        // and on the order of the titles.
        controller->NotificationSettings = {{"One", "First"}, {"Two", "Second"}, {"Three", "Third"}};
    }

    // Sets the controller's clock and the notification centre's clock to the same fixed moment.
    // Calling it again in a case moves both, which is how a later start is played without waiting.
    void StartAt(std::time_t now) {
        NotificationController::clock = [now] { return now; };
        centre.clock = NotificationClock;
        clockNow = now;
    }
    // Registers and lets the routine's two frames run.
    void Register() {
        controller->StartRoutine(controller->RegisterNotifications());
        Frames(2);
    }
    // The bus address comes back after the base teardown, so the scene is also taken down without
    // a bus. If none was set at the start, the variable stays unset.
    void TearDown() override {
        MakerSdkTest::TearDown();
        if (desktopBus) setenv("DBUS_SESSION_BUS_ADDRESS", desktopBus->c_str(), 1);
    }

    static std::time_t NotificationClock() { return clockNow; }
    // Static because NotificationClock has no object to read from. The value outlives a case, so a
    // case calls StartAt before it relies on the time.
    static inline std::time_t clockNow = 0;

    NotificationController* controller = nullptr;
    // Empty means the variable was not set, which differs from being set to an empty text.
    std::optional<std::string> desktopBus;
};

// At 21:00 today's 20:00 has passed, so day offset 0 is left out and the three entries take
// offsets 1 to 3. The offset is also the suffix of the preference key.
TEST_F(Reminders, StartedAfterTheTimeTheyFallOnTheNextThreeDaysUnderSuffixesOneToThree) {
    StartAt(LocalTime(10, 21, 0));
    ASSERT_TRUE(NotificationController::SetNotificationTime("20:00"));
    Register();

    EXPECT_EQ(controller->channelId, "combridgewrightgame_channel");
    EXPECT_TRUE(centre.HasChannel("combridgewrightgame_channel"));
    EXPECT_FALSE(store.HasKey("combridgewrightgame_channel_0"));
    for (int day = 1; day <= 3; ++day) {
        const std::string key = "combridgewrightgame_channel_" + std::to_string(day);
        ASSERT_TRUE(store.HasKey(key)) << key;
        // The lookup has two steps: the channel key holds the notification's number, and the
        // record prefix with that number holds the JSON record of what was scheduled.
        const int number = store.GetInt(key);
        EXPECT_TRUE(centre.IsScheduled(number));
        const nlohmann::json record =
            nlohmann::json::parse(store.GetString(DesktopNotifications::kRecordPrefix + std::to_string(number)));
        // Day 1 is the 11th at 20:00 and day 3 the 13th.
        EXPECT_EQ(record["time"].get<int64_t>(), LocalTime(10 + day, 20, 0)) << key;
        // Titles follow the order of the settings and not the suffix: suffix 1 carries entry 0,
        // "One".
        EXPECT_EQ(record["title"], controller->NotificationSettings[day - 1].title);
    }
}

// At 19:00 the hour is still ahead, so the offsets start at 0: the 10th, 11th and 12th at 20:00.
TEST_F(Reminders, StartedBeforeTheTimeTheFirstFallsToday) {
    StartAt(LocalTime(10, 19, 0));
    ASSERT_TRUE(NotificationController::SetNotificationTime("20:00"));
    Register();
    for (int day = 0; day <= 2; ++day) {
        const int number = store.GetInt("combridgewrightgame_channel_" + std::to_string(day));
        const nlohmann::json record =
            nlohmann::json::parse(store.GetString(DesktopNotifications::kRecordPrefix + std::to_string(number)));
        EXPECT_EQ(record["time"].get<int64_t>(), LocalTime(10 + day, 20, 0));
    }
    // Three entries are used up by offsets 0 to 2, so no fourth key appears.
    EXPECT_FALSE(store.HasKey("combridgewrightgame_channel_3"));
}

// The notification number tells kept from sent again: the same number under a key means the
// reminder was left alone, a new one means it was replaced.
TEST_F(Reminders, ANewStartKeepsTheScheduledOnesAndSendsAgainOnlyWhatWasShown) {
    StartAt(LocalTime(10, 21, 0));
    ASSERT_TRUE(NotificationController::SetNotificationTime("20:00"));
    Register();
    const int first = store.GetInt("combridgewrightgame_channel_1");
    const int second = store.GetInt("combridgewrightgame_channel_2");
    const int third = store.GetInt("combridgewrightgame_channel_3");

    // The next day at 21:00: the first reminder was shown at 20:00 and is gone.
    StartAt(LocalTime(11, 21, 0));
    // The first reminder was due on the 11th at 20:00, an hour before this look, so its record
    // goes. The second and third, due on the 12th and 13th, stay.
    centre.Deliver(LocalTime(11, 21, 0));
    ASSERT_TRUE(NotificationController::SetNotificationTime("20:00"));
    Register();

    EXPECT_EQ(store.GetInt("combridgewrightgame_channel_2"), second) << "scheduled for the day after: kept";
    EXPECT_EQ(store.GetInt("combridgewrightgame_channel_3"), third);
    const int resent = store.GetInt("combridgewrightgame_channel_1");
    // The key of suffix 1 was still in the store after the showing, but its notification was no
    // longer scheduled, so the start sends a new one and writes its number over the old.
    EXPECT_NE(resent, first);
    EXPECT_TRUE(centre.IsScheduled(resent));
    // The new reminder has a record under its own number; the shown one's record does not come
    // back.
    EXPECT_FALSE(store.HasKey(DesktopNotifications::kRecordPrefix + std::to_string(first)));
}

TEST_F(Reminders, AreShownWhenDueAlthoughMostLooksFindNothingDue) {
    StartAt(LocalTime(10, 21, 0));
    ASSERT_TRUE(NotificationController::SetNotificationTime("20:00"));
    Register();
    // A record is present from sending until the reminder is shown, so its absence stands for
    // "shown" in this case.
    const auto record = [this](int number) {
        return store.HasKey(DesktopNotifications::kRecordPrefix + std::to_string(number));
    };
    const int first = store.GetInt("combridgewrightgame_channel_1");
    const int second = store.GetInt("combridgewrightgame_channel_2");

    // Two looks before the due time, one the evening before and one a minute early at 19:59, must
    // leave the record in place.
    centre.Deliver(LocalTime(10, 22, 0));
    centre.Deliver(LocalTime(11, 19, 59));
    EXPECT_TRUE(record(first)) << "not due yet";
    // The limit is inclusive: a look at exactly 20:00 shows a reminder due at 20:00.
    centre.Deliver(LocalTime(11, 20, 0));
    EXPECT_FALSE(record(first)) << "due at its minute";
    EXPECT_TRUE(record(second));
    // After this look at 20:05 the nearest reminder left is the second one, on the 12th at 20:00.
    centre.Deliver(LocalTime(11, 20, 5));

    // Scheduled after the last look, before the next one that look knew of.
    const int late = centre.SendNotification("Late", "Sooner", LocalTime(11, 20, 30), "combridgewrightgame_channel");
    centre.Deliver(LocalTime(11, 20, 10));
    EXPECT_TRUE(record(late));
    // The late reminder is due at 20:30 on the 11th. A centre that went on waiting for the 12th at
    // 20:00, the nearest time it knew at 20:05, would miss it.
    centre.Deliver(LocalTime(11, 20, 30));
    EXPECT_FALSE(record(late)) << "a reminder sent since the last look is seen";
    EXPECT_TRUE(record(second));
    centre.Deliver(LocalTime(12, 20, 0));
    EXPECT_FALSE(record(second));
}

// ---- The bootstrap ----

class Bootstrap : public MakerSdkTest {
protected:
    void SetUp() override {
        MakerSdkTest::SetUp();
        GameObject* reminders = GameObject::Create("Reminders");
        controller = reminders->AddComponent<NotificationController>();
        // Two entries, so a valid time leaves two reminder keys in the store; the case about
        // "skip" counts on it.
        controller->NotificationSettings = {{"One", "First"}, {"Two", "Second"}};
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code does not throw when the file is absent or the path is
        // empty, as in a case that never calls StartSdk.
        std::filesystem::remove(settingsFile, ignored);
        MakerSdkTest::TearDown();
    }

    // An SDK object at the root, its settings from a file of this text.
    OrvaneInternalBehaviour* StartSdk(const std::string& settingsText, GameObject* parent = nullptr) {
        // Each call writes the same path over again, so one removal in TearDown is enough however
        // many SDK objects a case starts.
        settingsFile = folder / "orvane_settings.json";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the component reads it.
        std::ofstream(settingsFile) << settingsText;
        GameObject* object = GameObject::Create("OrvaneSDK", parent);
        // The object is inactive while the component is added and given its settings path.
        // Activating it then starts the component with the path in place.
        object->SetActive(false);
        auto* sdk = object->AddComponent<OrvaneInternalBehaviour>();
        sdk->settingsAsset = settingsFile.string();
        object->SetActive(true);
        return sdk;
    }
    // Frames until the gate's asynchronous check answered and its actions ran (or 5 s).
    void FramesUntilGateIsEmpty() {
        // Measured in real time, since the check answers from another thread. When the 5 s run out
        // the loop just ends, and the caller's own expectations report the failure.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Both conditions are needed: the queue may be empty before the service has answered, and
        // the gate may be initialized with actions still waiting. AddGate must have run before, as
        // the gate is read here.
        while ((EventAnalyticsGate::Pending() > 0 || !gate->initialized) && std::chrono::steady_clock::now() < end) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void AddGate() {
        gate = GameObject::Create("Gate")->AddComponent<EventAnalyticsGate>();
    }
    // Counts the keys that begin with the channel prefix. rfind with position 0 can match at the
    // start of the key and nowhere else, so a key with the prefix further in is not counted.
    size_t RemindersScheduled() const {
        size_t count = 0;
        store.ForEach([&](const std::string& key, const PreferenceValue&) {
            count += key.rfind("combridgewrightgame_channel_", 0) == 0 ? 1 : 0;
        });
        return count;
    }

    NotificationController* controller = nullptr;
    EventAnalyticsGate* gate = nullptr;
    std::filesystem::path settingsFile;
};

TEST_F(Bootstrap, TheFirstRunReportsTheAttributionOnceAndASecondRunDoesNot) {
    AddGate();
    OrvaneInternalBehaviour* sdk = StartSdk(R"({"pushNotificationTime": "skip"})");
    Frames(3);
    // The three frames come first so that the load routine has run and queued its actions; an
    // empty queue before that would prove nothing.
    FramesUntilGateIsEmpty();
    ASSERT_TRUE(sdk->loaded);
    EXPECT_TRUE(orvane::Settings::IsFirstRun);
    EXPECT_EQ(store.GetInt("vibro"), 1);
    EXPECT_EQ(store.GetInt("sound"), 1);
    EXPECT_FALSE(store.GetString("start_game_stamp").empty());

    const std::vector<nlohmann::json> metricLines = Lines("app_metrics");
    // An ASSERT, because the next lines index the first element.
    ASSERT_EQ(metricLines.size(), 1u);
    EXPECT_EQ(metricLines[0]["name"], "adjust_info");
    EXPECT_EQ(metricLines[0]["parameters"],
              (nlohmann::json{{"adjust_network", "empty"}, {"adjust_campaign", "empty"}, {"adjust_creative", "empty"}}));
    EXPECT_THAT(Names("event_analytics"), ElementsAre("adjust_info"));
    EXPECT_TRUE(Log::RecentContains("[Orvane SDK] First run"));
    EXPECT_TRUE(Log::RecentContains("[Orvane SDK] adjust_campaign: empty"));

    // The next start of the same installation: a new SDK object on the same store.
    Destroy(sdk->gameObject());
    // The old object has to be gone before the next start: an SDK object that finds another one
    // alive removes itself.
    Frame();
    // Without this the first start's "First run" line would still be found below, where it must be
    // absent.
    Log::ClearRecent();
    OrvaneInternalBehaviour* again = StartSdk(R"({"pushNotificationTime": "skip"})");
    Frames(3);
    FramesUntilGateIsEmpty();
    ASSERT_TRUE(again->loaded);
    EXPECT_FALSE(orvane::Settings::IsFirstRun);
    EXPECT_FALSE(Log::RecentContains("[Orvane SDK] First run"));
    // The event log was not cleared, so it still holds the line of the first start. A count of 1
    // means the second start added none.
    EXPECT_EQ(Lines("app_metrics").size(), 1u);
    EXPECT_THAT(Names("event_analytics"), ElementsAre("adjust_info"));
}

TEST_F(Bootstrap, SkipInAnyCaseSchedulesNothingAndAValidTimeSchedulesEveryDescription) {
    // The row with the valid time comes last, because the checks after the loop read the time it
    // leaves behind.
    const struct {
        const char* time;
        size_t reminders;
    } cases[] = {{"SKIP", 0}, {"Skip", 0}, {"9:05", 2}};
    for (const auto& c : cases) {
        // Drops the former row's keys, so the count of reminders starts from nothing.
        store.DeleteAll();
        // The raw string ends inside the JSON text, just after the opening quote of the value; the
        // time and the closing quote and brace follow. The last row gives {"pushNotificationTime":
        // "9:05"}.
        OrvaneInternalBehaviour* sdk = StartSdk(std::string(R"({"pushNotificationTime": ")") + c.time + "\"}");
        Frames(4);
        EXPECT_TRUE(sdk->loaded) << c.time;
        EXPECT_EQ(RemindersScheduled(), c.reminders) << c.time;
        Destroy(sdk->gameObject());
        Frame();
    }
    std::tm at{};
    const std::time_t time = NotificationController::NotificationTime();
    // The clock is the real one in this case, so the day is unknown and just the hour and minute
    // are compared.
    localtime_r(&time, &at);
    EXPECT_EQ(at.tm_hour, 9);
    EXPECT_EQ(at.tm_min, 5);
}

// A refused time falls back to 20:00 in NotificationTime, but the bootstrap does not go on with
// it: no reminder is scheduled and loaded stays false.
TEST_F(Bootstrap, AnInvalidTimeStopsTheRemindersAndTheStartUpLineIsNotWritten) {
    OrvaneInternalBehaviour* sdk = StartSdk(R"({"pushNotificationTime": "9:05:00"})");
    Frames(4);
    EXPECT_FALSE(sdk->loaded);
    EXPECT_EQ(RemindersScheduled(), 0u);
    EXPECT_TRUE(Log::RecentContains("Notification time format is not valid"));
    EXPECT_FALSE(Log::RecentContains("OrvaneSDK initialized!"));
}

TEST_F(Bootstrap, LogsTheStartUpLineInPureGreen) {
    OrvaneInternalBehaviour* sdk = StartSdk(R"({"pushNotificationTime": "skip"})");
    Frames(3);
    ASSERT_TRUE(sdk->loaded);
    // The whole line is compared, version included, so a change of version needs a change here.
    EXPECT_EQ(OrvaneInternalBehaviour::InitializedLine(), "<color=#00FF00>OrvaneSDK initialized! Version:1.5.0</color>");
    EXPECT_TRUE(Log::RecentContains(OrvaneInternalBehaviour::InitializedLine()));
}

TEST_F(Bootstrap, ASecondSdkObjectRemovesItselfAndAMisplacedOrMissingOneStopsTheStart) {
    OrvaneInternalBehaviour* first = StartSdk(R"({"pushNotificationTime": "skip"})");
    OrvaneInternalBehaviour* second = StartSdk(R"({"pushNotificationTime": "skip"})");
    EXPECT_EQ(OrvaneInternalBehaviour::instance, first);
    // The second object is marked destroyed within its own activation; no frame passes between the
    // start and this check.
    EXPECT_TRUE(second->gameObject()->IsDestroyed());

    // The first SDK object is still alive here, and yet the nested one reports its wrong place,
    // not merely that it is the second.
    OrvaneInternalBehaviour* nested = StartSdk("{}", GameObject::Create("Parent"));
    EXPECT_TRUE(nested->failed);
    EXPECT_TRUE(Log::RecentContains("must be at the root level"));

    GameObject* object = GameObject::Create("Missing");
    object->SetActive(false);
    auto* missing = object->AddComponent<OrvaneInternalBehaviour>();
    // Built by hand and not through StartSdk, which would write the settings file that has to be
    // absent.
    missing->settingsAsset = (folder / "no_such_settings.json").string();
    object->SetActive(true);
    EXPECT_TRUE(missing->failed);
    EXPECT_TRUE(Log::RecentContains("Cannot find Orvane settings file."));
}

TEST_F(Bootstrap, TheLoadRoutineWaitsForTheConsentAnswer) {
    // As a run with a data directory: it asks, and the answer is given later.
    TrackingConsent::askWithoutDataDirectory = true;
    OrvaneInternalBehaviour* sdk = StartSdk(R"({"pushNotificationTime": "skip"})");
    // The other cases are loaded after three frames, so still not being loaded after ten means the
    // routine waits for the answer.
    Frames(10);
    EXPECT_FALSE(sdk->loaded);
    EXPECT_THAT(Names("game_analytics"), IsEmpty());
    TrackingConsent::Answer(true, false);
    TrackingConsent::askWithoutDataDirectory = false;
    Frames(3);
    EXPECT_TRUE(sdk->loaded);
    EXPECT_THAT(Names("game_analytics"), Contains("initialize"));
}

// ---- The event-analytics gate ----

TEST_F(Bootstrap, QueuedActionsWaitForTheAsynchronousAnswerThenRunOnTheMainThreadInOrder) {
    // Longer than the fixture's 0.02 s, so several frames pass, and the producer gets time to
    // queue, before the service answers.
    events.checkSeconds = 0.15f;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> ran;
    // Atomic because it would be written from the wrong thread in just the failure it is there to
    // catch.
    std::atomic<bool> ranElsewhere{false};
    const auto action = [&](int number) {
        // The number is copied, as it is a parameter of a call that has returned by the time the
        // action runs. The rest is held by reference and outlives the queue's run.
        return [&, number] {
            if (std::this_thread::get_id() != mainThread) ranElsewhere = true;
            ran.push_back(number);
        };
    };
    // Queued before a gate object exists: the queue is static and takes actions without one.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(EventAnalyticsGate::EnqueueAction(action(i)));
    AddGate();
    // Another thread queues while the main thread steps frames and the check is under way.
    std::thread producer([&] {
        for (int i = 50; i < 100; ++i) EventAnalyticsGate::EnqueueAction(action(i));
    });
    while (!gate->initialized) {
        // Checked before the frame and not after it, since the frame that sees the answer may run
        // actions at once; the loop then ends without another check.
        EXPECT_THAT(ran, IsEmpty()) << "nothing runs before the service answered";
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Joined before waiting for the queue to empty. Otherwise the queue could look empty while the
    // producer still had actions to add.
    producer.join();
    FramesUntilGateIsEmpty();
    ASSERT_EQ(ran.size(), 100u) << "none dropped";
    EXPECT_FALSE(ranElsewhere);
    // The first 50 were queued before the producer started, so they must come first and in order.
    // The producer's 50 are covered by the total alone.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(ran[i], i) << "oldest first";
    std::string error;
    // An empty function is refused with a reason, so the queue never holds something that cannot
    // be called.
    EXPECT_FALSE(EventAnalyticsGate::EnqueueAction({}, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(Bootstrap, AnUnavailableServiceKeepsTheActionsQueuedAndSaysWhy) {
    // Set before the gate is added, because adding it starts the check.
    events.checkAnswer = EventAnalytics::Dependencies::UnavailableMissing;
    int ran = 0;
    EventAnalyticsGate::EnqueueAction([&] { ++ran; });
    AddGate();
    events.WaitForCheck();
    // The answer is in by now, so these frames give the gate its chance to act on it.
    // FramesUntilGateIsEmpty would not do: the queue never empties here and it would use up its 5
    // s.
    Frames(5);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(EventAnalyticsGate::Pending(), 1u);
    EXPECT_TRUE(Log::RecentContains("UnavailableMissing"));
}

// ---- Consent ----

TEST_F(Bootstrap, WithConsentRefusedNoServiceReceivesAnEvent) {
    // Given beforehand, so the load routine has its answer without anyone being asked.
    TrackingConsent::presetAnswer = TrackingConsent::Choice{false, false};
    AddGate();
    OrvaneInternalBehaviour* sdk = StartSdk(R"({"pushNotificationTime": "skip"})");
    Frames(3);
    FramesUntilGateIsEmpty();
    ASSERT_TRUE(sdk->loaded);
    // After the start, the services are called directly, so the silence is shown to hold in the
    // adapters as well and not just in the bootstrap.
    EventAnalytics::Current().LogEvent("ad_reward");
    AppMetrics::Current().ReportEvent("impressionAchivements", {});
    AppMetrics::Current().SendEventsBuffer();
    SocialSdk::Current().LogAppEvent(SocialSdk::kAchievementUnlocked, 1.0, {});
    Attribution::Current().TrackEvent("app_open");
    // The game's own events carry no channel and are not counted, so they may still be in the log.
    EXPECT_EQ(ServiceLines(), 0u);
    EXPECT_FALSE(TrackingConsent::PersonalisedAdsAllowed());
    EXPECT_FALSE(game().analyticsActive) << "the settings' statistics switch shows the answer";
}

TEST_F(Bootstrap, EachResumeStartsTheAttributionServiceWithoutShowingItsToken) {
    OrvaneInternalBehaviour* sdk = StartSdk(R"({"pushNotificationTime": "skip"})");
    Frames(3);
    sdk->OnApplicationPause(true);
    EXPECT_THAT(Names("attribution"), IsEmpty());
    sdk->OnApplicationPause(false);
    // A second resume with no pause between is reported as well, which makes two lines.
    sdk->OnApplicationPause(false);
    const std::vector<nlohmann::json> starts = Lines("attribution");
    ASSERT_EQ(starts.size(), 2u);
    // The whole object is compared, so a parameter carrying the token itself would fail the case.
    // The log says no more than that one is configured, and as the text "true", not a boolean.
    EXPECT_EQ(starts[0]["parameters"],
              (nlohmann::json{{"environment", "production"}, {"app_token_configured", "true"}, {"preinstall_tracking", "true"}}));
}

// ---- The review prompt ----

// A store that has no review flow to give.
struct RefusingStore : Component, ReviewFlow {
    const char* TypeName() const override { return "RefusingStore"; }
    void RequestReviewFlow() override { ++requests; }
    // Goes from Idle to Failed as soon as a request is made, so the manager meets the refusal on
    // its next look at the step.
    Step RequestStep() const override { return requests > 0 ? Step::Failed : Step::Idle; }
    // Counted although it should not be called, so that a launch after the refusal shows up in the
    // test.
    void LaunchReviewFlow() override { ++launches; }
    Step LaunchStep() const override { return Step::Idle; }
    int requests = 0;
    int launches = 0;
};

TEST_F(MakerSdkTest, AskReviewRequestsAFlowAFrameLaterLaunchesItAndWaitsForThePlayer) {
    GameObject* dialogObject = GameObject::Create("ReviewDialog");
    auto* dialog = dialogObject->AddComponent<DesktopReviewDialog>();
    // Hidden before the review starts, so finding it active later shows that the launch opened it.
    dialogObject->SetActive(false);
    auto* review = GameObject::Create("StoreReview")->AddComponent<StoreReviewManager>();
    review->reviewFlow = dialogObject;

    review->AskReview();
    EXPECT_TRUE(Log::RecentContains("AskReview requested"));
    EXPECT_EQ(dialog->requestStep, ReviewFlow::Step::Idle) << "the request waits a frame";
    // One frame for the delayed request and one for the launch that follows it.
    Frames(2);
    EXPECT_EQ(dialog->launchStep, ReviewFlow::Step::Pending);
    EXPECT_TRUE(dialogObject->activeSelf());
    review->AskReview();  // a second press while it runs
    // The second press starts nothing, because the first review still waits for the player.
    EXPECT_EQ(review->reviewsLaunched, 1);
    dialog->OnNotNowPressed();
    Frames(2);
    EXPECT_FALSE(review->reviewRunning);

    // A store without a flow: nothing is launched.
    auto* refusing = GameObject::Create("Store")->AddComponent<RefusingStore>();
    // The manager is given an object and not a type, so another component that implements
    // ReviewFlow can take the dialog's place.
    review->reviewFlow = refusing->gameObject();
    review->AskReview();
    Frames(3);
    EXPECT_EQ(refusing->requests, 1);
    EXPECT_EQ(refusing->launches, 0);
    EXPECT_FALSE(review->reviewRunning);
}

}  // namespace
}  // namespace bw::testing
