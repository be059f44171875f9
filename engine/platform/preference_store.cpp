/*
 * Keeps preferences in memory and passes changes to the derived class's WriteChanges. Setting or
 * deleting a key updates entries_, stamps a new generation and notes the key in changedKeys_.
 * Flush first lets the snapshot writers store their latest values, then gathers the noted keys and
 * clears them only if the write succeeds; a failure starts a growing delay. Tick drives Flush by
 * elapsed time. The snapshot writers and the current-store pointer are shared by the whole
 * process.
 */
#include "engine/platform/preference_store.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>

#include "engine/platform/memory_preference_store.h"

namespace bw {

namespace {

// Not owned. Null makes Current fall back to the in-memory ProcessStore.
PreferenceStore* currentStore = nullptr;

struct SnapshotWriters {
    // Ordered by id, so writers run in the order they were added.
    std::map<int, std::function<void()>> writers;
    int nextId = 1;
    // Set while writers run, so a writer that calls Flush itself does not start them all again.
    bool running = false;
};

SnapshotWriters& Writers() {
    static SnapshotWriters writers;
    return writers;
}

MemoryPreferenceStore& ProcessStore() {
    static MemoryPreferenceStore store;
    return store;
}

}  // namespace

PreferenceStore::~PreferenceStore() {
    // Without this, Current would return a destroyed store.
    if (currentStore == this) {
        currentStore = nullptr;
    }
}

// One counter serves all stores, so two of them cannot draw the same number. Relaxed order is
// enough because only uniqueness matters, not the order of other memory accesses.
uint64_t PreferenceStore::NextEntriesGeneration() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// A value of another type counts as missing: a float 2.0 read here gives defaultValue, not 2,
// though HasKey is still true.
int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const PreferenceValue* value = Find(key);
    if (value == nullptr || !std::holds_alternative<int32_t>(*value)) {
        return defaultValue;
    }
    return std::get<int32_t>(*value);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const PreferenceValue* value = Find(key);
    if (value == nullptr || !std::holds_alternative<float>(*value)) {
        return defaultValue;
    }
    return std::get<float>(*value);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const PreferenceValue* value = Find(key);
    if (value == nullptr || !std::holds_alternative<std::string>(*value)) {
        return std::string(defaultValue);
    }
    return std::get<std::string>(*value);
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) { Set(key, PreferenceValue(value)); }

void PreferenceStore::SetFloat(std::string_view key, float value) { Set(key, PreferenceValue(value)); }

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Set(key, PreferenceValue(std::string(value)));
}

bool PreferenceStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

void PreferenceStore::DeleteKey(std::string_view key) {
    auto found = entries_.find(key);
    // Deleting an absent key marks nothing as changed and so causes no write.
    if (found == entries_.end()) {
        return;
    }
    entries_.erase(found);
    // A removal moves both generations to the same number, whereas Set and LoadEntry move only
    // valuesGeneration_.
    entriesGeneration_ = NextEntriesGeneration();
    valuesGeneration_ = entriesGeneration_;
    MarkChanged(key);
    ForgetDamage(key);
}

void PreferenceStore::DeleteAll() {
    entries_.clear();
    entriesGeneration_ = NextEntriesGeneration();
    valuesGeneration_ = entriesGeneration_;
    // Earlier changes are covered by the pending delete. Keys set afterwards are noted afresh and
    // go out together with the flag, so WriteChanges has to apply the delete before the changes.
    changedKeys_.clear();
    unreadable_.clear();
    reported_.clear();
    deleteAllPending_ = true;
}

bool PreferenceStore::Flush() { return Flush(false); }

bool PreferenceStore::FlushNow() { return Flush(true); }

bool PreferenceStore::Flush(bool evenWhileBackingOff) {
    // Reset even if the flush is then put off, so Tick waits a full interval before it asks again.
    secondsSinceFlush_ = 0.0f;
    // While backing off the pending changes stay as they are; nothing is gathered or tried.
    if (failedWrites_ > 0 && !evenWhileBackingOff && wallClock() < nextRetry_) {
        return false;
    }

    SnapshotWriters& snapshot = Writers();
    // Only the current store gathers snapshots; flushing another one writes just its own changes.
    if (this == &Current() && !snapshot.running) {
        snapshot.running = true;
        // A writer may remove itself (or another) while it runs, so walk a copy.
        const auto writers = snapshot.writers;
        // A writer added during this walk waits for the next flush, and one removed during it is
        // still called this time.
        for (const auto& [id, writer] : writers) {
            writer();
        }
        snapshot.running = false;
    }
    // Tested after the writers have run, since they may have set new values.
    if (!IsDirty()) {
        return true;
    }

    changeBuffer_.clear();
    for (const std::string& key : changedKeys_) {
        // A deleted key is no longer in entries_, so Find returns null, which marks it as a
        // deletion for WriteChanges.
        changeBuffer_.push_back(Change{key, Find(key)});
    }
    const bool written = WriteChanges(PendingChanges{deleteAllPending_, changeBuffer_});
    // Emptied at once, because the pointers from Find lead into entries_ and may not outlive the
    // next change.
    changeBuffer_.clear();
    if (!written) {
        ++failedWrites_;
        // Doubles with each failure in a row: the first waits firstRetrySeconds, the third four
        // times that (1u << 2), up to longestRetrySeconds. Capping the exponent at 20 keeps the
        // shift within the width of the type.
        const double delay = std::min(longestRetrySeconds,
                                      firstRetrySeconds * static_cast<double>(1u << std::min(failedWrites_ - 1, 20)));
        nextRetry_ = wallClock() + delay;
        return false;
    }

    // Reached only on success. After a failure the keys stay noted, and the next attempt sends
    // whatever values they hold by then.
    failedWrites_ = 0;
    changedKeys_.clear();
    deleteAllPending_ = false;
    // Called after the pending state is cleared, so a value set inside the callback stays pending
    // for the next flush.
    if (onWritten) {
        onWritten();
    }
    return true;
}

bool PreferenceStore::IsDirty() const { return deleteAllPending_ || !changedKeys_.empty(); }

void PreferenceStore::Tick(float unscaledDeltaSeconds) {
    secondsSinceFlush_ += unscaledDeltaSeconds;
    if (secondsSinceFlush_ < autoFlushSeconds) {
        return;
    }
    // The result can be ignored because failed changes stay pending.
    Flush();
}

int PreferenceStore::AddSnapshotWriter(std::function<void()> writer) {
    SnapshotWriters& snapshot = Writers();
    const int id = snapshot.nextId++;
    snapshot.writers.emplace(id, std::move(writer));
    return id;
}

void PreferenceStore::RemoveSnapshotWriter(int id) { Writers().writers.erase(id); }

const std::string* PreferenceStore::UnreadableEntry(std::string_view key) const {
    auto found = unreadable_.find(key);
    return found == unreadable_.end() ? nullptr : &found->second;
}

// True once per key, until ForgetDamage clears the record after the key is set or deleted.
bool PreferenceStore::FirstReport(std::string_view key) {
    if (reported_.find(key) != reported_.end()) {
        return false;
    }
    reported_.emplace(key);
    return true;
}

double PreferenceStore::SteadySeconds() {
    using namespace std::chrono;
    // The steady clock counts from an arbitrary start and ignores changes to the system time, so
    // only differences between two readings mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void PreferenceStore::ForEach(
    const std::function<void(const std::string&, const PreferenceValue&)>& visit) const {
    // The visitor runs inside the walk, so it must not delete entries from this store.
    for (const auto& [key, value] : entries_) {
        visit(key, value);
    }
}

PreferenceStore& PreferenceStore::Current() {
    if (currentStore != nullptr) {
        return *currentStore;
    }
    return ProcessStore();
}

void PreferenceStore::SetCurrent(PreferenceStore* store) { currentStore = store; }

// Leaves changedKeys_ alone, so values read from storage are not written straight back.
void PreferenceStore::LoadEntry(std::string key, PreferenceValue value) {
    entries_.insert_or_assign(std::move(key), std::move(value));
    valuesGeneration_ = NextEntriesGeneration();
}

void PreferenceStore::NoteUnreadableEntry(std::string key, std::string description) {
    unreadable_.insert_or_assign(std::move(key), std::move(description));
}

void PreferenceStore::ForgetDamage(std::string_view key) {
    // Quick way out when no damage is recorded, as each changing Set passes through here.
    if (unreadable_.empty() && reported_.empty()) {
        return;
    }
    if (auto found = unreadable_.find(key); found != unreadable_.end()) {
        unreadable_.erase(found);
    }
    if (auto found = reported_.find(key); found != reported_.end()) {
        reported_.erase(found);
    }
}

const PreferenceValue* PreferenceStore::Find(std::string_view key) const {
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        return nullptr;
    }
    return &found->second;
}

void PreferenceStore::Set(std::string_view key, PreferenceValue value) {
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        entries_.emplace(std::string(key), std::move(value));
        valuesGeneration_ = NextEntriesGeneration();
        MarkChanged(key);
        ForgetDamage(key);
        return;
    }
    // Rewriting the value already held changes nothing on disk; a machine that saves its
    // position every frame while standing still costs no write.
    if (found->second == value) {
        return;
    }
    found->second = std::move(value);
    valuesGeneration_ = NextEntriesGeneration();
    MarkChanged(key);
    ForgetDamage(key);
}

void PreferenceStore::MarkChanged(std::string_view key) {
    // Looking first avoids building a std::string for a key that is already waiting.
    if (changedKeys_.find(key) == changedKeys_.end()) {
        changedKeys_.emplace(key);
    }
}

}  // namespace bw
