#pragma once
// The engine's log: info / warning / error lines to stderr and, once a data directory is
// known, to a file in it. The last lines are kept in memory for the debug console and tests.
//
// The file rotates by size: when a line would take it past kFileBytes, bridgewright.log
// becomes bridgewright.1.log (the older ones move up to .2, .3) and a new file starts; the
// kKeptFiles rotated files are kept, the oldest beyond them goes. A log therefore never
// takes more than (kKeptFiles + 1) x kFileBytes, however long the game runs.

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

    // Also writes every line to this file (appending), rotated by size as above. Returns false
    // when it cannot be opened.
    static bool OpenFile(const std::filesystem::path& file, size_t maxFileBytes = kFileBytes,
                         size_t keptFiles = kKeptFiles);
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
    static constexpr size_t kFileBytes = 2u << 20;
    static constexpr size_t kKeptFiles = 3;
};

const char* LogLevelName(LogLevel level);

}  // namespace bw
