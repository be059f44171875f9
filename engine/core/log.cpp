/*
 * Passes each message to stderr, an optional rotating file and a bounded in-memory history, then
 * to the registered listeners. All of them share one state object, built on first use. Nothing
 * here locks and the spdlog sinks are the single-threaded kind, so calls from different threads
 * must not overlap.
 */
#include "engine/core/log.h"

#include <map>
#include <memory>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace bw {

namespace {

struct LogState {
    std::shared_ptr<spdlog::logger> stderrLogger;
    std::shared_ptr<spdlog::logger> fileLogger;
    bool stderrEnabled = true;
    std::deque<LogLine> recent;
    std::map<int, Log::Listener> listeners;
    int nextListener = 1;

    LogState() {
        // This spdlog factory also registers the logger under its name and throws if the name is
        // taken, so it must run only once.
        stderrLogger = spdlog::stderr_color_st("bw-stderr");
        stderrLogger->set_pattern("[%H:%M:%S.%e] %^%l%$ %v");
        stderrLogger->set_level(spdlog::level::info);
    }
};

LogState& State() {
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    if (state.stderrEnabled) {
        // The text goes in as an argument, not as the format string, so braces in a message are
        // printed as they stand.
        state.stderrLogger->log(ToSpd(level), "{}", text);
    }
    if (state.fileLogger) {
        state.fileLogger->log(ToSpd(level), "{}", text);
    }

    state.recent.push_back(LogLine{level, std::string(text)});
    // Each call adds one line, so removing one is enough to return to the limit.
    if (state.recent.size() > kRecentLines) {
        state.recent.pop_front();
    }
    // A listener may remove itself while it runs, so walk a copy of the keys.
    if (!state.listeners.empty()) {
        const LogLine& line = state.recent.back();
        // The copy holds the callables too: a listener removed during this walk by an earlier one
        // still receives this line.
        auto listeners = state.listeners;
        for (auto& [id, listener] : listeners) {
            listener(line);
        }
    }
}

bool Log::OpenFile(const std::filesystem::path& file, size_t maxFileBytes, size_t keptFiles) {
    LogState& state = State();
    // Closing first leaves fileLogger null if the open fails, so the warning below goes to the
    // other outputs only.
    CloseFile();
    try {
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_st>(file.string(), maxFileBytes, keptFiles);
        // Built directly and not registered with spdlog, so the same name can be used again at the
        // next open.
        state.fileLogger = std::make_shared<spdlog::logger>("bw-file", sink);
        state.fileLogger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] %l %v");
        state.fileLogger->set_level(spdlog::level::info);
        // Every LogLevel maps to info or higher, so each line is flushed as it is written.
        state.fileLogger->flush_on(spdlog::level::info);
        return true;
    } catch (const spdlog::spdlog_ex& e) {
        Log::Warningf("log file {} cannot be opened: {}", file.string(), e.what());
        return false;
    }
}

void Log::CloseFile() {
    LogState& state = State();
    if (state.fileLogger) {
        state.fileLogger->flush();
        state.fileLogger.reset();
    }
}

void Log::SetStderrEnabled(bool enabled) { State().stderrEnabled = enabled; }

const std::deque<LogLine>& Log::Recent() { return State().recent; }

void Log::ClearRecent() { State().recent.clear(); }

bool Log::RecentContains(std::string_view text) {
    for (const LogLine& line : State().recent) {
        if (line.text.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

int Log::AddListener(Listener listener) {
    LogState& state = State();
    // Ids start at 1 and are not reused after removal; the map's key order makes listeners run in
    // the order they were added.
    int id = state.nextListener++;
    state.listeners[id] = std::move(listener);
    return id;
}

void Log::RemoveListener(int id) { State().listeners.erase(id); }

}  // namespace bw
