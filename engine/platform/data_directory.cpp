/*
 * Picks the directory for the game's files from the environment and guards it with a non-blocking
 * flock on a file inside it. Acquire opens that file, tries the lock, and either records its own
 * process id and returns an object owning the descriptor, or closes the descriptor and returns
 * null. The flock alone decides who holds the directory; the recorded id is read back only to word
 * the refusal.
 */
#include "engine/platform/data_directory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <fmt/format.h>

namespace bw {

namespace {

// An empty HOME counts as unset, because returning it would make the data path relative to
// wherever the game was started.
std::filesystem::path HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return home;
    }
    const passwd* user = getpwuid(getuid());
    if (user != nullptr && user->pw_dir != nullptr) {
        return user->pw_dir;
    }
    return std::filesystem::current_path();
}

// The process id the holder wrote into the lock file; empty when there is none.
std::string HolderOf(int descriptor) {
    // At most 31 bytes are read, from offset 0. "1234\n" comes back as five bytes and is trimmed
    // to "1234".
    char text[32] = {};
    const ssize_t length = pread(descriptor, text, sizeof text - 1, 0);
    if (length <= 0) {
        return {};
    }
    std::string holder(text, static_cast<size_t>(length));
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) {
        holder.pop_back();
    }
    return holder;
}

}  // namespace

std::filesystem::path DefaultDataDirectory() {
    // Relative values of XDG_DATA_HOME are invalid and must be ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        return std::filesystem::path(dataHome) / "bridgewright";
    }
    return HomeDirectory() / ".local" / "share" / "bridgewright";
}

std::unique_ptr<DataDirectoryLock> DataDirectoryLock::Acquire(const std::filesystem::path& directory,
                                                              std::string* reason, bool* heldByAnother) {
    if (heldByAnother) *heldByAnother = false;
    const std::filesystem::path file = directory / kFileName;
    // The directory must already exist, since O_CREAT makes only the file. O_TRUNC is left out
    // because it would wipe the holder's id before the lock is tried. O_CLOEXEC keeps programs
    // started by exec from inheriting the descriptor and, with it, the lock.
    const int descriptor = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        if (reason) *reason = fmt::format("cannot open {}: {}", file.string(), std::strerror(errno));
        return nullptr;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, because the calls below may overwrite errno.
        const int error = errno;
        if (error == EWOULDBLOCK) {
            const std::string holder = HolderOf(descriptor);
            if (heldByAnother) *heldByAnother = true;
            if (reason) {
                *reason = holder.empty()
                              ? fmt::format("another instance of the game is using {}", directory.string())
                              : fmt::format("another instance of the game (process {}) is using {}", holder,
                                            directory.string());
            }
        } else if (reason) {
            *reason = fmt::format("cannot lock {}: {}", file.string(), std::strerror(error));
        }
        close(descriptor);
        return nullptr;
    }

    // The holder's process id, for the message of the next instance that tries.
    const std::string pid = std::to_string(getpid()) + "\n";
    // Done only once the lock is held. Without the truncation a shorter id would leave a tail:
    // "99\n" over "12345\n" reads "99\n45\n". A failed write costs only the id in the message, not
    // the lock.
    if (ftruncate(descriptor, 0) == 0) {
        [[maybe_unused]] const ssize_t written = pwrite(descriptor, pid.data(), pid.size(), 0);
    }
    return std::unique_ptr<DataDirectoryLock>(new DataDirectoryLock(descriptor));
}

DataDirectoryLock::~DataDirectoryLock() {
    if (descriptor_ >= 0) {
        // The file stays: removing it could race with the next instance taking it.
        flock(descriptor_, LOCK_UN);
        close(descriptor_);
    }
}

}  // namespace bw
