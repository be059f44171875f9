/*
 * Turns each analytics event into one JSON line, appends it to a rotating file and keeps the
 * latest lines for the debug console. The first log to awake installs itself as the current
 * analytics adapter and outlives scene changes, and OnDestroy() undoes that setup. Events from the
 * facade and from service channels take the same path through SendOnChannel(), differing only in
 * the channel field.
 */
#include "services/adapters/event_log.h"

#include <cmath>
#include <ctime>
#include <random>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/debug/debug_console.h"
#include "engine/runtime/engine.h"

namespace bw {

void EventLog::Reflect(FieldVisitor& visitor) {
    visitor.Field("fileName", fileName);
    visitor.Field("maxKilobytes", maxKilobytes);
    visitor.Field("keptFiles", keptFiles);
    visitor.Field("recentCount", recentCount);
}

void EventLog::Awake() {
    // A second log removes its whole object before it touches any shared state; its OnDestroy()
    // then returns early and leaves the first one's setup alone.
    if (instance && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject()->Root());
    session = NewSessionId();

    const Engine* engine = Engine::Current();
    if (engine && !engine->DataDirectory().empty() && !fileName.empty()) {
        file.Open(engine->DataDirectory() / fileName, static_cast<int64_t>(maxKilobytes) * 1024, keptFiles);
    }
    AnalyticsAdapter::SetCurrent(this);
    DebugConsole::SetSection(kConsoleSection, [](std::vector<std::string>& lines) {
        // Looks the log up through the static pointer at each call rather than capturing this, so
        // the section holds no pointer to a destroyed log.
        if (const EventLog* log = EventLog::instance) {
            // Newest first, so the live end is at the top of the section.
            lines.assign(log->recent.rbegin(), log->recent.rend());
        }
    });
}

void EventLog::OnDestroy() {
    if (instance != this) {
        return;
    }
    // Another adapter may have been set since Awake(), and it must stay current.
    if (AnalyticsAdapter::Current() == this) {
        AnalyticsAdapter::SetCurrent(nullptr);
    }
    DebugConsole::RemoveSection(kConsoleSection);
    file.Close();
    instance = nullptr;
}

void EventLog::Send(std::string_view name, const AnalyticsParameters& parameters) {
    SendOnChannel({}, name, parameters);
}

void EventLog::SendOnChannel(std::string_view channel, std::string_view name, const AnalyticsParameters& parameters) {
    ++sentCount;
    std::string line =
        FormatLine(std::chrono::system_clock::now(), session, Time::timeAsDouble, name, parameters, channel);
    file.Append(line);
    recent.push_back(std::move(line));
    // At a count of 40, the 41st line pushes out the oldest; a count of 0 or less keeps none.
    while (!recent.empty() && static_cast<int>(recent.size()) > recentCount) {
        recent.pop_front();
    }
}

std::string EventLog::FormatLine(std::chrono::system_clock::time_point wallClock, std::string_view session,
                                 double gameSeconds, std::string_view name, const AnalyticsParameters& parameters,
                                 std::string_view channel) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(wallClock.time_since_epoch()).count();
    // Division rounds toward zero, so times before 1970 need one second less to keep the
    // milliseconds from 0 to 999: -1 ms becomes second -1 and 999 ms.
    const std::time_t seconds = static_cast<std::time_t>(sinceEpoch / 1000 - (sinceEpoch % 1000 < 0 ? 1 : 0));
    const int millis = static_cast<int>(sinceEpoch - static_cast<int64_t>(seconds) * 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // The ordered type writes the fields in the order they are set below.
    nlohmann::ordered_json line;
    line["time"] = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900, utc.tm_mon + 1,
                               utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    line["session"] = session;
    line["game_time"] = std::round(gameSeconds * 1000.0) / 1000.0;
    if (!channel.empty()) {
        line["channel"] = channel;
    }
    line["name"] = name;
    line["parameters"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : parameters) {
        // A parameter name given twice keeps its first position and takes the last value.
        line["parameters"][key] = value;
    }
    // Names and parameters come from the game; a stray byte must not make the line unreadable.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string EventLog::NewSessionId() {
    std::random_device entropy;
    // Two 32-bit draws fill the upper and lower halves; the format pads with zeros, so the id has
    // 16 digits even when the number is small.
    const uint64_t id = (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
    return fmt::format("{:016x}", id);
}

}  // namespace bw
