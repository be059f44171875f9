#pragma once
// The preference store: string keys mapped to an integer, float or string value. Game code
// reads and writes an in-memory image; the image reaches disk only when it is flushed, either
// by an explicit Flush() or by the periodic flush that Tick() runs every few seconds.
//
// Snapshot writers: state that lives in memory elsewhere (the game's balance and levels) is
// written into the image by the writers registered here at the start of every flush of the
// current store, so each flush puts one consistent picture of everything on disk.
//
// A failed write keeps its changes pending and backs off: the next flushes return false at
// once, without touching the backend, until a retry falls due (1 s, then twice as long each
// time, up to a minute of wall-clock time). FlushNow() tries at once whatever the back-off.
//
// Entries are typed. Reading an entry as another kind than it was written with returns the
// caller's default (an int entry read with GetFloat gives the default, not a conversion).
// Writing a key replaces its entry whatever kind it held before.
//
// Everything runs on the main thread; the store takes no locks.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace bw {

// The kinds are the variant's indices, which are also the kind numbers kept on disk.
using PreferenceValue = std::variant<int32_t, float, std::string>;

enum class PreferenceKind : int { Int = 0, Float = 1, String = 2 };

class PreferenceStore {
public:
    // A store destroyed while it is Current() stops being current.
    virtual ~PreferenceStore();

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Typed reads: the default when the key is absent or holds another kind.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Writes change the memory image only.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    // Removes every entry, whatever its key.
    void DeleteAll();

    // Runs the snapshot writers (when this is the current store), then writes the changes
    // since the last flush. Returns false when they are not on disk: the backend could not
    // write them, or an earlier failure's back-off has not run out. They stay pending.
    bool Flush();
    // Flush, trying the backend even while backing off (pause, quit).
    bool FlushNow();
    // True when the image holds changes that have not been flushed.
    bool IsDirty() const;
    // True after a write failed, until one succeeds.
    bool WritesFailing() const { return failedWrites_ > 0; }
    // The periodic flush: call once a frame with the unscaled frame time. Every
    // autoFlushSeconds the store flushes (the snapshot writers may have something to write).
    void Tick(float unscaledDeltaSeconds);

    // ---- Snapshot writers ----

    // Called at the start of every flush of the current store, before the changes are
    // gathered; they write into the image and must not flush. Returns an id for removal.
    static int AddSnapshotWriter(std::function<void()> writer);
    static void RemoveSnapshotWriter(int id);

    // ---- Entries that could not be used ----

    // What the backend found in a row it could not read as a value ("NULL where an integer
    // belongs"); the row is left out of the image. Null when there was none for this key.
    const std::string* UnreadableEntry(std::string_view key) const;
    size_t UnreadableEntryCount() const { return unreadable_.size(); }
    // True the first time it is asked for a key since the key was last written, so each
    // damaged entry is reported once.
    bool FirstReport(std::string_view key);

    // The entry itself, or null; for code that must tell an absent entry from another kind.
    const PreferenceValue* Find(std::string_view key) const;
    // Changes whenever an entry is removed, and differs from store to store: a pointer from
    // Find stays valid while this holds the value it had then (code that rewrites a key every
    // frame keeps it and compares the value before paying for the key's lookup).
    uint64_t EntriesGeneration() const { return entriesGeneration_; }
    // Changes whenever any entry is added, changed or removed, and differs from store to store:
    // a value read earlier still holds while this is the same (for entries read every frame).
    uint64_t ValuesGeneration() const { return valuesGeneration_; }

    size_t KeyCount() const { return entries_.size(); }
    // Visits every entry (in no particular order); for tools and the debug console.
    void ForEach(const std::function<void(const std::string&, const PreferenceValue&)>& visit) const;

    // The store the game uses. Until SetCurrent is called this is a process-wide in-memory
    // store, so tests and tools work without set-up. SetCurrent(nullptr) returns to it.
    static PreferenceStore& Current();
    static void SetCurrent(PreferenceStore* store);

    float autoFlushSeconds = 5.0f;
    // Back-off after a failed write, in wall-clock seconds: the first delay and the longest.
    double firstRetrySeconds = 1.0;
    double longestRetrySeconds = 60.0;
    // Wall-clock seconds the back-off is measured in; tests replace it.
    double (*wallClock)() = &SteadySeconds;
    // Called after every successful write to the backend (tools count flushes with it).
    std::function<void()> onWritten;

    static double SteadySeconds();

protected:
    PreferenceStore() = default;

    // One pending change: the key's new value, or nullptr when the key was deleted.
    struct Change {
        std::string_view key;
        const PreferenceValue* value;
    };
    struct PendingChanges {
        bool deleteAll = false;  // applied before the changes
        const std::vector<Change>& changes;
    };

    // Puts the whole pending set on the backing medium in one step, all or nothing.
    virtual bool WriteChanges(const PendingChanges& pending) = 0;

    // For a backend filling the image from disk: sets an entry without marking it changed.
    void LoadEntry(std::string key, PreferenceValue value);
    // For a backend: a row it could not read, left out of the image.
    void NoteUnreadableEntry(std::string key, std::string description);

private:
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using EntryMap = std::unordered_map<std::string, PreferenceValue, StringHash, std::equal_to<>>;
    using KeySet = std::unordered_set<std::string, StringHash, std::equal_to<>>;

    bool Flush(bool evenWhileBackingOff);
    void Set(std::string_view key, PreferenceValue value);
    void MarkChanged(std::string_view key);
    void ForgetDamage(std::string_view key);

    static uint64_t NextEntriesGeneration();

    EntryMap entries_;
    uint64_t entriesGeneration_ = NextEntriesGeneration();
    uint64_t valuesGeneration_ = NextEntriesGeneration();
    KeySet changedKeys_;  // set or deleted since the last flush
    bool deleteAllPending_ = false;
    float secondsSinceFlush_ = 0.0f;
    std::vector<Change> changeBuffer_;  // reused by every flush
    int failedWrites_ = 0;              // in a row
    double nextRetry_ = 0.0;            // wallClock() time
    std::unordered_map<std::string, std::string, StringHash, std::equal_to<>> unreadable_;
    KeySet reported_;
};

}  // namespace bw
