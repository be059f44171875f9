#pragma once
// RemoteConfig: the adapter for the remote configuration service. This one reads a local JSON
// file of string values,
//
//     {"interad": "60", "concoin": "1", "constr": "1"}
//
// and watches it: Poll (at most one file-time check a second) rereads a changed file and
// notifies the listeners. The real service can replace it behind the same calls.
//
//     RemoteConfig& remote = RemoteConfig::Current();
//     remote.Open(dataDirectory / "remote_config.json");
//     if (remote.IsReady()) Apply(remote.GetValue("concoin", "1"));
//     int id = remote.AddChangeListener([] { ... });
//
// Main thread only: listeners run inside Poll, on the game's loop.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bw {

class RemoteConfig {
public:
    using Listener = std::function<void()>;

    // The configuration the game reads. Not ready until Open has read a file.
    static RemoteConfig& Current();

    // Reads the file and watches it. A missing or unreadable file leaves the configuration
    // not ready (a line in the log) until a later Poll finds a good one. While a component
    // frame loop runs, Poll is scheduled on it once a second.
    void Open(const std::filesystem::path& file);
    // Forgets the file, the values and the listeners (tests).
    void Close();

    // True once values have been read.
    bool IsReady() const { return ready; }
    // The value as text; defaultValue when the key is absent or not ready.
    std::string GetValue(std::string_view key, std::string_view defaultValue) const;

    // Called after every change of the values. Returns an id for RemoveChangeListener.
    int AddChangeListener(Listener listener);
    void RemoveChangeListener(int id);

    // Rereads the file when its modification time or size changed, then notifies. Checks the
    // file at most once per kPollIntervalSeconds of wall-clock time unless forced.
    void Poll(bool force = false);

    static constexpr double kPollIntervalSeconds = 1.0;

private:
    bool Read();
    void Notify();

    std::filesystem::path file;
    std::map<std::string, std::string, std::less<>> values;
    std::vector<std::pair<int, Listener>> listeners;
    std::filesystem::file_time_type lastWriteTime{};
    std::uintmax_t lastSize = 0;
    double lastPollSeconds = -1.0e9;
    int nextListenerId = 1;
    bool ready = false;
    bool seen = false;  // lastWriteTime and lastSize describe the file
    bool watching = false;
};

}  // namespace bw
