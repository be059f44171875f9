/*
 * Appends lines through a C stdio stream and moves full files along a numbered chain. Open sets
 * the path, limit and number of old files that Rotate relies on, and Append calls Rotate when its
 * running byte count shows that the next line would pass the limit. That count starts from the
 * size on disk, so a reopened log carries on towards the same limit. A null stream means closed,
 * and Append then refuses the line.
 */
#include "services/adapters/event_log_file.h"

#include <system_error>

#include "engine/core/log.h"

namespace bw {

namespace fs = std::filesystem;

bool EventLogFile::Open(const fs::path& file, int64_t maxBytes, int keptFiles) {
    Close();
    path = file;
    limit = maxBytes;
    kept = keptFiles < 0 ? 0 : keptFiles;
    warned = false;

    std::error_code failure;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), failure);
    }
    stream = std::fopen(file.c_str(), "ab");
    if (!stream) {
        Log::Warningf("event log: cannot open {}", file.string());
        return false;
    }
    const auto existing = fs::file_size(file, failure);
    size = failure ? 0 : static_cast<int64_t>(existing);
    return true;
}

void EventLogFile::Close() {
    if (stream) {
        std::fclose(stream);
        stream = nullptr;
    }
    size = 0;
}

fs::path EventLogFile::RotatedPath(const fs::path& file, int n) {
    fs::path rotated = file;
    rotated.replace_filename(file.stem().string() + "." + std::to_string(n) + file.extension().string());
    return rotated;
}

void EventLogFile::Rotate() {
    std::fclose(stream);
    stream = nullptr;
    std::error_code ignored;
    if (kept == 0) {
        fs::remove(path, ignored);
    } else {
        fs::remove(RotatedPath(path, kept), ignored);
        // Works from the highest number down so that each rename lands on a name already freed.
        // With kept at 3, file 3 is removed, 2 becomes 3, 1 becomes 2, and the current file then
        // becomes 1. A number that does not exist yet only sets the ignored error.
        for (int n = kept - 1; n >= 1; --n) {
            fs::rename(RotatedPath(path, n), RotatedPath(path, n + 1), ignored);
        }
        fs::rename(path, RotatedPath(path, 1), ignored);
    }
    stream = std::fopen(path.c_str(), "ab");
    size = 0;
    if (!stream && !warned) {
        warned = true;
        Log::Warningf("event log: cannot start a new {}", path.string());
    }
}

bool EventLogFile::Append(std::string_view line) {
    if (!stream) {
        return false;
    }
    const int64_t bytes = static_cast<int64_t>(line.size()) + 1;
    // An empty file takes a line of any length, since rotating could not make more room. With
    // limit 100 and size 90, a line of 9 characters counts 10 bytes and fits, while one of 10
    // rotates first.
    if (limit > 0 && size > 0 && size + bytes > limit) {
        Rotate();
        if (!stream) {
            return false;
        }
    }
    const bool written = std::fwrite(line.data(), 1, line.size(), stream) == line.size() &&
                         std::fputc('\n', stream) != EOF && std::fflush(stream) == 0;
    if (!written) {
        if (!warned) {
            warned = true;
            Log::Warningf("event log: cannot write to {}", path.string());
        }
        return false;
    }
    size += bytes;
    return true;
}

}  // namespace bw
