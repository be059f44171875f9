#pragma once
// The engine's log: info / warning / error lines to stderr and, once a data directory is
// known, to a file in it. The last lines are kept in memory for the debug console and tests.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace bw {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    template <class... Args>
    static void Infof(fmt::format_string<Args...> format, Args&&... args) {
        Info(fmt::format(format, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void Warningf(fmt::format_string<Args...> format, Args&&... args) {
        Warning(fmt::format(format, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void Errorf(fmt::format_string<Args...> format, Args&&... args) {
        Error(fmt::format(format, std::forward<Args>(args)...));
    }

    // Also writes every line to this file (appending). Returns false when it cannot be opened.
    static bool OpenFile(const std::filesystem::path& file);
    static void CloseFile();
    // Stderr output can be silenced (benchmarks, fuzzers); the file and memory keep every line.
    static void SetStderrEnabled(bool enabled);

    // The most recent lines, oldest first (at most kRecentLines).
    static const std::deque<LogLine>& Recent();
    static void ClearRecent();
    // True when a recent line contains this text.
    static bool RecentContains(std::string_view text);

    using Listener = std::function<void(const LogLine&)>;
    static int AddListener(Listener listener);
    static void RemoveListener(int id);

    static constexpr size_t kRecentLines = 512;
};

const char* LogLevelName(LogLevel level);

}  // namespace bw
