#include "engine/platform/data_directory.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace bw {

namespace {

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

}  // namespace

std::filesystem::path DefaultDataDirectory() {
    // Relative values of XDG_DATA_HOME are invalid and must be ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        return std::filesystem::path(dataHome) / "bridgewright";
    }
    return HomeDirectory() / ".local" / "share" / "bridgewright";
}

}  // namespace bw
