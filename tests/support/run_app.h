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

inline AppRun RunApp(const std::string& arguments) {
    const std::string command = std::string(BW_APP_BINARY) + " " + arguments + " 2>&1";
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
