#pragma once
// The signals that ask a desktop process to end: SIGINT (Ctrl+C), SIGTERM (a shutdown, kill)
// and SIGHUP (the terminal closed). Once installed, each only records that it came; the frame
// loop polls it and quits the normal way, so the game saves as it does at any quit.
//
//     InstallQuitSignals();
//     ...
//     if (QuitSignalReceived() != 0) engine.RequestQuit();

namespace bw {

void InstallQuitSignals();
// The number of the first quit signal received, 0 while none has come.
int QuitSignalReceived();
// "SIGHUP", "SIGTERM", "SIGINT", or "signal N".
const char* QuitSignalName(int signal);

}  // namespace bw
