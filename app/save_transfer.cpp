/*
 * Moves a saved game out of or into a data directory while holding that directory's lock. Export
 * copies the store to a file. Import reads the file, takes the lock, backs up a store that has
 * entries, then applies the new entries and flushes them. A failure goes to stderr and comes back
 * as an exit status; the order of the import steps is what lets its messages say that nothing was
 * changed.
 */
#include "app/save_transfer.h"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/exit_status.h"
#include "core/save_file.h"
#include "engine/platform/data_directory.h"
#include "engine/platform/sqlite_preference_store.h"

namespace bw {

namespace fs = std::filesystem;

namespace {

// The lock, or null after saying why there is none; status tells the exit status.
std::unique_ptr<DataDirectoryLock> LockForTransfer(const fs::path& dataDirectory, const char* what, int& status) {
    // Passing error only keeps create_directories from throwing; whether the directory can be used
    // is decided by the lock.
    std::error_code error;
    fs::create_directories(dataDirectory, error);
    std::string reason;
    bool heldByAnother = false;
    std::unique_ptr<DataDirectoryLock> lock = DataDirectoryLock::Acquire(dataDirectory, &reason, &heldByAnother);
    if (!lock) {
        fmt::print(stderr, "bridgewright: cannot {} now: {}{}\n", what, reason,
                   heldByAnother ? "; quit the game first" : "");
        // Written only on failure, so callers start it at kExitOk and return it when the lock is
        // null.
        status = heldByAnother ? kExitDataDirectoryInUse : kExitFailed;
    }
    return lock;
}

}  // namespace

int ExportSave(const fs::path& dataDirectory, const fs::path& file) {
    int status = kExitOk;
    const auto lock = LockForTransfer(dataDirectory, "export the save", status);
    if (!lock) {
        return status;
    }
    // Declared after the lock, so the store is destroyed before the lock is released.
    SqlitePreferenceStore store(dataDirectory);
    if (!store.IsOnDisk()) {
        fmt::print(stderr, "bridgewright: cannot export: the store in {} cannot be read (see above)\n",
                   dataDirectory.string());
        return kExitFailed;
    }
    std::string error;
    if (!SaveFile::Write(store, file, &error)) {
        fmt::print(stderr, "bridgewright: cannot export to {}: {}\n", file.string(), error);
        return kExitFailed;
    }
    fmt::print("bridgewright: exported {} entries from {} to {}\n", store.KeyCount(), store.FilePath().string(),
               file.string());
    return kExitOk;
}

int ImportSave(const fs::path& dataDirectory, const fs::path& file) {
    // The file is checked whole before anything else is touched.
    std::vector<SaveFile::Entry> entries;
    std::string error;
    if (!SaveFile::Read(file, entries, &error)) {
        fmt::print(stderr, "bridgewright: cannot import {}: {}; nothing was changed\n", file.string(), error);
        return kExitFailed;
    }

    int status = kExitOk;
    const auto lock = LockForTransfer(dataDirectory, "import a save", status);
    if (!lock) {
        return status;
    }
    SqlitePreferenceStore store(dataDirectory);
    if (!store.IsOnDisk()) {
        fmt::print(stderr, "bridgewright: cannot import: the store in {} cannot be written (see above); nothing was "
                           "changed\n",
                   dataDirectory.string());
        return kExitFailed;
    }

    // What the import replaces is kept as a backup first.
    std::string kept;
    // A store without entries has nothing to keep; kept then stays empty and the last message is
    // left out.
    if (store.KeyCount() > 0) {
        if (!store.WriteBackup(&error)) {
            fmt::print(stderr,
                       "bridgewright: cannot import: the current progress could not be backed up first ({}); nothing "
                       "was changed\n",
                       error);
            return kExitFailed;
        }
        // This takes the first listed backup to be the one just written, so Backups() must put the
        // newest first and not be empty.
        kept = store.Backups().front().string();
    }

    SaveFile::Apply(entries, store);
    // Apply works on the open store; the import counts as done only once the flush has succeeded.
    if (!store.FlushNow()) {
        fmt::print(stderr, "bridgewright: cannot import: {} could not be written (see above); it is unchanged\n",
                   store.FilePath().string());
        return kExitFailed;
    }
    fmt::print("bridgewright: imported {} entries from {} into {}\n", entries.size(), file.string(),
               store.FilePath().string());
    if (!kept.empty()) {
        fmt::print("bridgewright: the progress it replaced is kept in {}\n", kept);
    }
    return kExitOk;
}

}  // namespace bw
