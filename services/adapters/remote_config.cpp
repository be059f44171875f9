/*
 * Keeps a table of text settings in step with a JSON file on disk. Open reads the file at once and
 * schedules a repeating Poll; Poll compares the file's time and size with the last ones seen, Read
 * replaces the table when the document is usable, and Notify then tells the listeners. Open has to
 * come first, since Poll returns at once while no file is being watched.
 */
#include "services/adapters/remote_config.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/component_services.h"
#include "engine/core/delayed_calls.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace bw {

namespace {

constexpr const char* kPollCallName = "RemoteConfigPoll";

}  // namespace

RemoteConfig& RemoteConfig::Current() {
    static RemoteConfig current;
    return current;
}

void RemoteConfig::Open(const std::filesystem::path& configFile) {
    file = configFile;
    values.clear();
    ready = false;
    seen = false;
    watching = true;
    // Open does not clear the listeners, so this forced read can call them before Open returns.
    Poll(true);
    if (!ready) {
        // The usual case on a player's machine: nothing to tune, so no warning.
        Log::Infof("remote configuration {}: no file; the game uses its own values", file.string());
    }
    if (DelayedCalls* delayed = CurrentComponentServices().delayed) {
        // Drops the repeating call of an earlier Open before a new one is scheduled.
        delayed->Cancel(this, kPollCallName);
        const float interval = static_cast<float>(kPollIntervalSeconds);
        delayed->InvokeRepeating(this, kPollCallName, interval, interval, [this] { Poll(); });
    }
}

void RemoteConfig::Close() {
    if (DelayedCalls* delayed = CurrentComponentServices().delayed) {
        delayed->Cancel(this, kPollCallName);
    }
    file.clear();
    values.clear();
    listeners.clear();
    lastWriteTime = {};
    lastSize = 0;
    lastPollSeconds = -1.0e9;
    ready = false;
    seen = false;
    watching = false;
}

std::string RemoteConfig::GetValue(std::string_view key, std::string_view defaultValue) const {
    if (!ready) {
        return std::string(defaultValue);
    }
    const auto found = values.find(key);
    return found == values.end() ? std::string(defaultValue) : found->second;
}

int RemoteConfig::AddChangeListener(Listener listener) {
    // Close does not reset the counter, so an id handed out before it cannot remove a listener
    // added after it.
    const int id = nextListenerId++;
    listeners.emplace_back(id, std::move(listener));
    return id;
}

void RemoteConfig::RemoveChangeListener(int id) {
    std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; });
}

void RemoteConfig::Poll(bool force) {
    if (!watching) {
        return;
    }
    const double now = Time::WallClockSeconds();
    if (!force && now - lastPollSeconds < kPollIntervalSeconds) {
        return;
    }
    lastPollSeconds = now;

    std::error_code error;
    const auto writeTime = std::filesystem::last_write_time(file, error);
    if (error) {
        return;  // no file (yet): keep what was read last
    }
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || (seen && writeTime == lastWriteTime && size == lastSize)) {
        return;
    }
    // The stamp is kept even when Read then fails: a malformed file is parsed and warned about
    // once, and again only after its time or size changes.
    seen = true;
    lastWriteTime = writeTime;
    lastSize = size;
    if (Read()) {
        Notify();
    }
}

bool RemoteConfig::Read() {
    std::ifstream in(file);
    nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        Log::Warningf("remote configuration {}: not a JSON object of texts; keeping the values read before",
                      file.string());
        return false;
    }
    std::map<std::string, std::string, std::less<>> read;
    for (const auto& [key, value] : document.items()) {
        if (!value.is_string()) {
            Log::Warningf("remote configuration {}: value of \"{}\" is not a text; ignored", file.string(), key);
            continue;
        }
        read[key] = value.get<std::string>();
    }
    // The table is replaced whole, not merged: a key that has left the file falls back to the
    // caller's default. Building it aside keeps the old values intact when Read gives up earlier.
    values = std::move(read);
    ready = true;
    return true;
}

void RemoteConfig::Notify() {
    // A listener may add or remove listeners: walk a copy.
    const auto current = listeners;
    // Because of the copy, a listener removed during this walk may still be called once, and one
    // added during it waits for the next change.
    for (const auto& [id, listener] : current) {
        listener();
    }
}

}  // namespace bw
