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

// With a time limit, a run that does not end in time is stopped (status 124, as timeout(1) says).
inline AppRun RunApp(const std::string& arguments, int timeLimitSeconds = 0) {
    const std::string limit = timeLimitSeconds > 0 ? "timeout -k 5 " + std::to_string(timeLimitSeconds) + " " : "";
    const std::string command = limit + std::string(BW_APP_BINARY) + " " + arguments + " 2>&1";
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

}  // namespace bw::testing
