#pragma once
// The preference store on disk: <directory>/prefs.db, an SQLite database in WAL mode.
//
// Each flush writes the changed and deleted keys in one transaction, so a process killed at
// any moment leaves the last completed flush on disk, never a part of one.
//
// Opening never fails; each outcome other than a plain open writes one line to the log:
//  - Damaged content (not SQLite at all, a failed integrity check, another program's schema,
//    something other than a file in its place): the file is renamed aside with its -wal and
//    -shm files, never deleted, and the newest sound backup (below) takes its place; with no
//    sound backup the store starts empty.
//  - A file or directory that cannot be used (full disk, I/O error, no permission, locked):
//    the file is left exactly as it is and the store keeps everything in memory for this
//    session, starting from what could still be read from the file.
// A start that finds damaged files moved aside by an earlier start says so.
//
// Rows that are not a value of their kind (NULL, an unknown kind, text where a number
// belongs, an integer beyond 32 bits) are left out of the image and noted, so whoever reads
// the key can report it (PreferenceStore::UnreadableEntry).
//
// Backups: WriteBackup() puts a checked copy of the store in <directory>/backups and keeps the
// newest backupsKept of them. The engine takes one at start (when the newest is older than
// the interval) and then after every backupIntervalSeconds of game time.
//
// Unflushed changes are dropped when the store is destroyed; flush before.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/preference_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bw {

class SqlitePreferenceStore final : public PreferenceStore {
public:
    struct Options {
        const char* vfs = nullptr;  // the SQLite VFS by name (tests inject failures); null: default
        int backupsKept = 3;
    };

    explicit SqlitePreferenceStore(const std::filesystem::path& directory);
    SqlitePreferenceStore(const std::filesystem::path& directory, const Options& options);
    ~SqlitePreferenceStore() override;

    // False when the store fell back to memory.
    bool IsOnDisk() const { return db_ != nullptr; }
    const std::filesystem::path& FilePath() const { return filePath_; }
    // Where a damaged file was moved when the store opened; empty when none was.
    const std::filesystem::path& MovedAsidePath() const { return movedAsidePath_; }
    // The backup that replaced a damaged file when the store opened; empty when none did.
    const std::filesystem::path& RestoredBackupPath() const { return restoredBackupPath_; }

    // ---- Backups ----

    std::filesystem::path BackupDirectory() const;
    // The backups, newest first.
    std::vector<std::filesystem::path> Backups() const;
    // Copies what is on disk now into a new backup, checks it and drops the oldest beyond
    // backupsKept. False (with a reason) when the store is not on disk or the copy failed.
    bool WriteBackup(std::string* reason = nullptr);
    // A backup at start: when the store is on disk, holds entries, and has no backup younger
    // than backupIntervalSeconds of wall-clock time.
    void BackUpAtStart();
    // Counts game time; once backupIntervalSeconds have passed, flushes and takes a backup.
    void AdvanceBackupClock(double gameSeconds);

    double backupIntervalSeconds = 3600.0;

    // ---- Checks ----

    // True when the file is a sound store of this game: SQLite, a passing quick check, the
    // expected markers and table. Read only; the reason says what is wrong.
    static bool IsSoundStoreFile(const std::filesystem::path& file, const char* vfs, std::string* reason);

    static constexpr const char* kFileName = "prefs.db";
    static constexpr const char* kBackupFolder = "backups";
    // PRAGMA user_version of the file; PRAGMA application_id is kApplicationId.
    static constexpr int kSchemaVersion = 1;
    static constexpr int kApplicationId = 0x42575046;  // "BWPF"

protected:
    bool WriteChanges(const PendingChanges& pending) override;

private:
    enum class OpenStatus { Opened, Damaged, Unusable };

    OpenStatus Open(std::string& reason);
    OpenStatus CheckSchema(bool& isEmpty, std::string& reason);
    OpenStatus SetJournalMode(std::string& reason);
    OpenStatus CreateSchema(std::string& reason);
    OpenStatus PrepareStatements(std::string& reason);
    OpenStatus LoadEntries(sqlite3* db, std::string& reason);
    OpenStatus Classify(int resultCode, std::string& reason) const;
    bool LoadReadOnly();
    bool MoveAside(std::filesystem::path& aside, std::string& reason) const;
    bool RestoreNewestBackup();
    std::vector<std::filesystem::path> EarlierDamagedFiles() const;
    void Close();
    bool BindAndWrite(const Change& change);

    std::filesystem::path directory_;
    std::filesystem::path filePath_;
    std::filesystem::path movedAsidePath_;
    std::filesystem::path restoredBackupPath_;
    const char* vfs_ = nullptr;
    int backupsKept_ = 3;
    double gameSecondsSinceBackup_ = 0.0;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* removeAll_ = nullptr;
    bool writeFailing_ = false;   // a failure was logged; the next success says so once
    bool backupFailing_ = false;  // likewise for backups
};

}  // namespace bw
