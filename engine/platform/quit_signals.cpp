#include "engine/platform/quit_signals.h"

#include <csignal>
#include <initializer_list>

namespace bw {

namespace {

volatile std::sig_atomic_t receivedSignal = 0;

void OnQuitSignal(int signal) {
    if (receivedSignal == 0) {
        receivedSignal = signal;
    }
}

}  // namespace

void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Restarted system calls: a signal never turns a write of the store into an error.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

int QuitSignalReceived() { return receivedSignal; }

const char* QuitSignalName(int signal) {
    switch (signal) {
        case SIGHUP: return "SIGHUP";
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        default: return "a quit signal";
    }
}

}  // namespace bw
