#pragma once
// The preference store on disk: <directory>/prefs.db, an SQLite database in WAL mode.
//
// Each flush writes the changed and deleted keys in one transaction, so a process killed at
// any moment leaves the last completed flush on disk, never a part of one.
//
// Opening never fails. A file that is not a sound preference database (not SQLite at all,
// damaged, of another schema, unreadable) is renamed aside with its -wal and -shm files,
// never deleted, and the store starts empty. A directory that cannot be used makes the store
// keep everything in memory. Each of these writes one warning line to the log.
//
// Unflushed changes are dropped when the store is destroyed; flush before.

#include <filesystem>

#include "engine/platform/preference_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bw {

class SqlitePreferenceStore final : public PreferenceStore {
public:
    explicit SqlitePreferenceStore(const std::filesystem::path& directory);
    ~SqlitePreferenceStore() override;

    // False when the store fell back to memory.
    bool IsOnDisk() const { return db_ != nullptr; }
    const std::filesystem::path& FilePath() const { return filePath_; }
    // Where a damaged file was moved when the store opened; empty when none was.
    const std::filesystem::path& MovedAsidePath() const { return movedAsidePath_; }

    static constexpr const char* kFileName = "prefs.db";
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
    OpenStatus LoadEntries(std::string& reason);
    OpenStatus Classify(int resultCode, std::string& reason) const;
    bool MoveAside(std::filesystem::path& aside, std::string& reason) const;
    void Close();
    bool BindAndWrite(const Change& change);

    std::filesystem::path filePath_;
    std::filesystem::path movedAsidePath_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* removeAll_ = nullptr;
    bool writeFailing_ = false;  // a failure was logged; the next success says so once
};

}  // namespace bw
