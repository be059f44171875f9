#pragma once
// Runs the game binary as a script would, with its stdout and stderr together.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace bw::testing {

struct AppRun {
    int status = -1;  // the exit status, -1 when the program did not exit normally
    std::string output;
};

namespace detail {

inline AppRun RunCommand(const std::string& command) {
    AppRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.output.append(buffer, read);
    }
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

inline std::string Command(const std::string& environment, const std::string& arguments, int timeLimitSeconds) {
    const std::string limit = timeLimitSeconds > 0 ? "timeout -k 5 " + std::to_string(timeLimitSeconds) + " " : "";
    return environment + limit + std::string(BW_APP_BINARY) + " " + arguments + " 2>&1";
}

}  // namespace detail

// With a time limit, a run that does not end in time is stopped (status 124, as timeout(1) says).
inline AppRun RunApp(const std::string& arguments, int timeLimitSeconds = 0) {
    return detail::RunCommand(detail::Command("", arguments, timeLimitSeconds));
}

// A run that draws (--screenshot) loads Mesa's software renderer, which leaks a little at
// unload; under the sanitizers it runs without the leak check, as the render tests do.
inline AppRun RunDrawingApp(const std::string& arguments, int timeLimitSeconds = 0) {
    return detail::RunCommand(detail::Command("ASAN_OPTIONS=detect_leaks=0 ", arguments, timeLimitSeconds));
}

}  // namespace bw::testing
