#pragma once
// The exit statuses of bridgewright (the README lists them).

namespace bw {

enum ExitStatus : int {
    kExitOk = 0,
    kExitFailed = 1,             // could not start, a screenshot or an export/import failed
    kExitBadOptions = 2,         // an option was refused (app/options_check)
    kExitDataDirectoryInUse = 3, // another instance holds the data directory
    kExitProgressNotSaved = 4,   // the game ran, but its progress could not all be saved
};

}  // namespace bw
