#pragma once
// EventLogFile: an append-only text file of one line per record that rotates at a size limit:
// before a line that would take events.jsonl past the limit, events.jsonl becomes
// events.1.jsonl, events.1.jsonl becomes events.2.jsonl, and so on up to the number of old
// files kept (the oldest is dropped), and a new events.jsonl begins. Every line is flushed as
// it is written, so a crash loses at most the line being written.
//
//     EventLogFile file;
//     if (file.Open(dataDirectory / "events.jsonl", 1 << 20, 3)) file.Append(R"({"name": "x"})");

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace bw {

class EventLogFile {
public:
    EventLogFile() = default;
    ~EventLogFile() { Close(); }
    EventLogFile(const EventLogFile&) = delete;
    EventLogFile& operator=(const EventLogFile&) = delete;

    // Opens the file for appending (its folder is created). maxBytes below 1 means no limit;
    // keptFiles old files are kept (0: the full file is simply started again). False, with a
    // warning in the log, when it cannot be opened.
    bool Open(const std::filesystem::path& file, int64_t maxBytes, int keptFiles);
    void Close();
    bool IsOpen() const { return stream != nullptr; }

    // Writes the line and a newline, rotating first when the line would not fit. False when
    // the file is not open or the write failed (a warning, once).
    bool Append(std::string_view line);

    // Bytes in the current file.
    int64_t Size() const { return size; }
    const std::filesystem::path& Path() const { return path; }
    // The n-th old file: events.jsonl -> events.<n>.jsonl.
    static std::filesystem::path RotatedPath(const std::filesystem::path& file, int n);

private:
    void Rotate();

    std::filesystem::path path;
    std::FILE* stream = nullptr;
    int64_t size = 0;
    int64_t limit = 0;
    int kept = 0;
    bool warned = false;
};

}  // namespace bw
