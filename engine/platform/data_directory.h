#pragma once
// Where the game keeps its files: the preference store and the log, and the lock that keeps
// a second instance of the game away from them.

#include <filesystem>
#include <memory>
#include <string>

namespace bw {

// $XDG_DATA_HOME/bridgewright when XDG_DATA_HOME is set to an absolute path, else
// $HOME/.local/share/bridgewright. The command line's --data-dir replaces it.
std::filesystem::path DefaultDataDirectory();

// An exclusive lock on a data directory, held from Acquire until the object goes (or the
// process ends, however it ends: the operating system drops the lock of a killed process).
// It is an advisory lock (flock) on <directory>/bridgewright.lock, which holds the process id
// of the holder, so a second instance can say who is running.
//
//     std::string reason;
//     std::unique_ptr<DataDirectoryLock> lock = DataDirectoryLock::Acquire(directory, &reason);
//     if (!lock) { ... reason: "another instance (process 1234) is using ..." }
class DataDirectoryLock {
public:
    // Null, with a reason, when another process holds the lock or the file cannot be made.
    // heldByAnother is set when the lock is taken (as opposed to the file being unusable).
    static std::unique_ptr<DataDirectoryLock> Acquire(const std::filesystem::path& directory, std::string* reason,
                                                      bool* heldByAnother = nullptr);
    ~DataDirectoryLock();

    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

    static constexpr const char* kFileName = "bridgewright.lock";

private:
    explicit DataDirectoryLock(int descriptor) : descriptor_(descriptor) {}

    int descriptor_ = -1;
};

}  // namespace bw
