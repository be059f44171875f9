#pragma once
// The game binary as a separate, running process: started with arguments and extra
// environment variables, signalled, waited for. Its stdout and stderr go to one file.
//
//     AppProcess game({"--headless", "--autoplay", "--data-dir", dir}, {{"BW_FLUSH_TRACE", trace}});
//     game.WaitForOutput("starting");
//     game.Signal(SIGHUP);
//     const int status = game.Wait();   // exit status, or 128 + signal

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bw::testing {

class AppProcess {
public:
    AppProcess(const std::vector<std::string>& arguments,
               const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        char pattern[] = "/tmp/bw-app-output-XXXXXX";
        const int output = mkstemp(pattern);
        outputFile_ = pattern;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(output, STDOUT_FILENO);
            dup2(output, STDERR_FILENO);
            for (const auto& [name, value] : environment) {
                setenv(name.c_str(), value.c_str(), 1);
            }
            std::vector<char*> argv;
            std::string binary = BW_APP_BINARY;
            argv.push_back(binary.data());
            std::vector<std::string> copies = arguments;
            for (std::string& argument : copies) {
                argv.push_back(argument.data());
            }
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        close(output);
    }
    ~AppProcess() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            Wait();
        }
        std::error_code ignored;
        std::filesystem::remove(outputFile_, ignored);
    }
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    pid_t Pid() const { return pid_; }
    void Signal(int signal) const { kill(pid_, signal); }

    // The exit status, or 128 + the signal that ended it.
    int Wait() {
        if (!waited_) {
            int raw = 0;
            waitpid(pid_, &raw, 0);
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            waited_ = true;
        }
        return status_;
    }

    std::string Output() const {
        std::ifstream in(outputFile_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // True once the output holds the text; false after the timeout or when the process ended.
    bool WaitForOutput(const std::string& text, std::chrono::seconds timeout = std::chrono::seconds(30)) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            if (Output().find(text) != std::string::npos) {
                return true;
            }
            int raw = 0;
            if (waited_) {
                return false;
            }
            if (waitpid(pid_, &raw, WNOHANG) == pid_) {
                status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                waited_ = true;
                return Output().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

private:
    pid_t pid_ = -1;
    bool waited_ = false;
    int status_ = -1;
    std::string outputFile_;
};

}  // namespace bw::testing
