// Reminders shown on a desktop: a private session bus (dbus-daemon) with a small notification
// service on it (tests/data/notification_server.py) that writes down every Notify call, and the
// game's own reminders scheduled by the notification controller in the player's language.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <gmock/gmock.h>

#include "localization/localization_manager.h"
#include "tests/scene/maker_sdk_fixture.h"

namespace bw::testing {
namespace {

using namespace std::chrono_literals;

// Follows a reminder from scheduling to the desktop's answer, across three processes. PrivateBus
// starts the bus and puts its address in the environment, StartServer runs the service as a child,
// and Calls and Notified read back the file it writes. Time is faked through
// NotificationController::clock with values from LocalTime, while waiting for the other processes
// uses real time. A test that wants the service starts it before scheduling, then lets LookUntil
// repeat the delivery until the stored record or the file shows the result.
std::time_t LocalTime(int day, int hour, int minute, int second = 0) {
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from 0, so this is March 2026.
    when.tm_year = 2026 - 1900;
    when.tm_mon = 2;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    // -1 lets mktime find out whether summer time applies, so the hour is the one on the local
    // clock.
    when.tm_isdst = -1;
    return std::mktime(&when);
}

// A helper process ends with the test program, also when it crashes or is timed out.
void DieWithTheTest() {
    // The setting belongs to the calling process and survives exec, so this is called in the
    // child, between fork and exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// One private bus for the whole program: the desktop library keeps the first bus it finds.
class PrivateBus {
public:
    // Built on the first call and destroyed at normal program exit, which stops the daemon. A
    // failed start is not tried again.
    static PrivateBus& Get() {
        static PrivateBus bus;
        return bus;
    }
    bool Started() const { return pid > 0; }
    ~PrivateBus() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

private:
    PrivateBus() {
        int address[2];
        if (pipe(address) != 0) return;
        pid = fork();
        if (pid == 0) {
            DieWithTheTest();
            close(address[0]);
            // The daemon writes its address to the pipe's write end, which stays open across exec
            // under the same number.
            const std::string print = "--print-address=" + std::to_string(address[1]);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nosyslog", print.c_str(), nullptr);
            // Reached only if exec failed. _exit skips the exit handlers and static destructors
            // copied from the test program.
            _exit(127);
        }
        // Without this the parent would hold a write end itself, and the read below would wait
        // forever if the daemon died without printing an address.
        close(address[1]);
        std::string text;
        char c = 0;
        while (read(address[0], &c, 1) == 1 && c != '\n') text += c;
        close(address[0]);
        if (text.empty()) {
            // 0 makes Started() false and keeps the destructor from signalling anything. A failed
            // fork ends here too, as its pipe has no writer left.
            pid = 0;
            return;
        }
        // Replaces the address of a real session, so the reminders stay off the user's own
        // desktop. The service started later inherits it.
        setenv("DBUS_SESSION_BUS_ADDRESS", text.c_str(), 1);
    }
    pid_t pid = 0;
};

class DesktopReminders : public MakerSdkTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(PrivateBus::Get().Started()) << "dbus-daemon (Debian package dbus) did not start";
        MakerSdkTest::SetUp();
        calls = folder / "notify_calls.txt";
        release = folder / "notify_release";
        LocalizationManager::currentLanguageIndex = static_cast<int>(LocalizationLanguage::German);
        GameObject* object = GameObject::Create("Reminders");
        controller = object->AddComponent<NotificationController>();
        // Paired by position: title 510 goes with message 511, and so on for the three reminders.
        controller->titleTextIds = {510, 512, 514};
        controller->messageTextIds = {511, 513, 515};
        // The store keys use this without its dots, as in "combridgewrightgame_channel_0".
        controller->packageIdentifier = "com.bridgewright.game";
        controller->productName = "Bridgewright";
    }
    void TearDown() override {
        StopServer();
        // The language index is static and would carry over into the next test.
        LocalizationManager::currentLanguageIndex = 0;
        MakerSdkTest::TearDown();
    }

    // The notification service; with `hold`, it answers no call before Release().
    void StartServer(bool hold) {
        server = fork();
        if (server == 0) {
            DieWithTheTest();
            const std::string script = std::string(BW_TEST_DATA) + "/notification_server.py";
            if (hold) {
                execl("/usr/bin/python3", "python3", script.c_str(), calls.c_str(), "--hold", release.c_str(), nullptr);
            } else {
                execl("/usr/bin/python3", "python3", script.c_str(), calls.c_str(), nullptr);
            }
            _exit(127);
        }
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (Calls().empty() && std::chrono::steady_clock::now() < end) {
            // With WNOHANG, 0 means the child still runs; a service that exits early fails here at
            // once and not after 20 s.
            ASSERT_EQ(waitpid(server, nullptr, WNOHANG), 0) << "the notification service stopped (python3-dbus, python3-gi?)";
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_THAT(Calls(), ::testing::ElementsAre("ready"));
    }
    void StopServer() {
        // Covers tests that started no service, and a failed fork: kill with -1 would signal every
        // process it may reach.
        if (server <= 0) return;
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        server = 0;
    }
    // The temporary stream closes at the end of the statement, so the file is complete when this
    // returns.
    void Release() { std::ofstream(release) << "go"; }

    std::vector<std::string> Calls() const {
        std::vector<std::string> lines;
        std::ifstream in(calls);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::vector<nlohmann::json> Notified() const {
        std::vector<nlohmann::json> notes;
        for (const std::string& line : Calls()) {
            if (line != "ready") notes.push_back(nlohmann::json::parse(line));
        }
        return notes;
    }

    // Schedules the three reminders at 19:59:59 for 20:00; the first one falls due a second later.
    int ScheduleFirstDueAtEight() {
        NotificationController::clock = [] { return LocalTime(10, 19, 59, 59); };
        // Forwards to the controller's clock at each call, so moving that clock later moves the
        // centre's too.
        centre.clock = [] { return NotificationController::clock(); };
        EXPECT_TRUE(NotificationController::SetNotificationTime("20:00"));
        controller->StartRoutine(controller->RegisterNotifications());
        Frames(2);
        NotificationController::clock = [] { return LocalTime(10, 20, 0, 1); };
        return store.GetInt("combridgewrightgame_channel_0");
    }
    // Gives a null json when there is no record. Calling value() on null throws, so the tests use
    // it only where a record must exist.
    nlohmann::json Record(int number) const {
        const std::string key = DesktopNotifications::kRecordPrefix + std::to_string(number);
        return store.HasKey(key) ? nlohmann::json::parse(store.GetString(key)) : nlohmann::json();
    }
    // Looks for due reminders, as the controller does each second, until `done` (or 20 s).
    template <typename Done>
    void LookUntil(Done done) {
        // Measured on the steady clock because the game's clock stands still here. Running out of
        // time is not reported, so callers check the result afterwards.
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!done() && std::chrono::steady_clock::now() < end) {
            centre.Deliver(NotificationController::clock());
            Frame();
            std::this_thread::sleep_for(10ms);
        }
    }

    NotificationController* controller = nullptr;
    std::filesystem::path calls;
    std::filesystem::path release;
    pid_t server = 0;
};

TEST_F(DesktopReminders, TheServiceGetsTheDueReminderOnceInThePlayersLanguageAndItsRecordIsMarkedDelivered) {
    StartServer(false);
    const int first = ScheduleFirstDueAtEight();
    ASSERT_GT(first, 0);
    const LocalizationManager& texts = LocalizationManager::GetManager();
    const std::string title = texts.GetLocalizedString(510);
    const std::string body = texts.GetLocalizedString(511);
    // Makes sure the title can tell the languages apart; German is set again before anything is
    // delivered.
    LocalizationManager::currentLanguageIndex = 0;
    ASSERT_NE(title, texts.GetLocalizedString(510)) << "the German title differs from the English one";
    LocalizationManager::currentLanguageIndex = static_cast<int>(LocalizationLanguage::German);

    LookUntil([&] { return Record(first).value("delivered", false); });
    // Later looks, of this centre and of a fresh one, do not offer it again.
    for (int i = 0; i < 5; ++i) {
        centre.Deliver(NotificationController::clock());
        std::this_thread::sleep_for(20ms);
    }
    // Has no memory of the first delivery, so only the stored record can keep it from offering the
    // reminder again.
    DesktopNotifications fresh;
    for (int i = 0; i < 10; ++i) {
        fresh.Deliver(NotificationController::clock());
        std::this_thread::sleep_for(20ms);
    }

    ASSERT_EQ(Notified().size(), 1u) << ::testing::PrintToString(Calls());
    EXPECT_EQ(Notified()[0]["title"], title);
    EXPECT_EQ(Notified()[0]["body"], body);
    EXPECT_EQ(Notified()[0]["app"], "Bridgewright");
    EXPECT_EQ(Record(first)["delivered"], true);
    EXPECT_EQ(Record(first)["title"], title);
    EXPECT_FALSE(centre.IsScheduled(first));
    const int second = store.GetInt("combridgewrightgame_channel_1");
    EXPECT_TRUE(centre.IsScheduled(second)) << "tomorrow's reminder is still waiting";
    EXPECT_FALSE(Record(second).value("delivered", false));

    // A day after its time the delivered record is dropped.
    NotificationController::clock = [] { return LocalTime(11, 20, 0, 0); };
    // Exactly 24 hours after 20:00, when it was due, though less than that after the first look at
    // 20:00:01.
    centre.Deliver(NotificationController::clock());
    EXPECT_TRUE(Record(first).is_null());
}

TEST_F(DesktopReminders, WithoutTheServiceOnTheBusTheReminderStaysRecordedAndTheGameGoesOn) {
    // No StartServer here: the bus runs, but nothing on it takes notifications.
    const int first = ScheduleFirstDueAtEight();
    ASSERT_GT(first, 0);
    LookUntil([] { return Log::RecentContains("the desktop refused the reminder"); });
    EXPECT_TRUE(Log::RecentContains("the desktop refused the reminder")) << "the bus answered that no service is there";
    ASSERT_TRUE(Record(first).is_object()) << "kept recorded";
    EXPECT_FALSE(Record(first).value("delivered", false));
    Frames(3);
    centre.Deliver(NotificationController::clock());
    EXPECT_TRUE(Record(first).is_object());
}

TEST_F(DesktopReminders, AServiceThatDoesNotAnswerHoldsNoFrame) {
    StartServer(true);
    const int first = ScheduleFirstDueAtEight();
    ASSERT_GT(first, 0);
    // The service has the call and keeps it; the game's looks and frames go on meanwhile.
    LookUntil([&] { return Notified().size() == 1; });
    ASSERT_EQ(Notified().size(), 1u);
    for (int i = 0; i < 10; ++i) {
        centre.Deliver(NotificationController::clock());
        Frame();
    }
    EXPECT_FALSE(Record(first).value("delivered", false)) << "no answer yet";

    Release();
    LookUntil([&] { return Record(first).value("delivered", false); });
    EXPECT_EQ(Record(first)["delivered"], true);
    EXPECT_EQ(Notified().size(), 1u) << "offered once while it waited for the answer";
}

}  // namespace
}  // namespace bw::testing
