/*
 * Keeps the preference image in one SQLite table, a row per key, with a kind number saying which
 * of the three value columns counts. Opening checks the file and loads every readable row; after
 * that reads are served from memory, and a flush comes down here as one transaction. The
 * connection db_ is the shared state: while it is null the store lives in memory only, and writing
 * and backing up do nothing to the disk. An opening failure is sorted into damaged, where the file
 * is moved aside and the newest sound backup takes its place, or unusable, where the file stays
 * untouched and is at most read. Backups are checked copies made from the open connection, and the
 * same check decides later whether one may be restored.
 */
#include "engine/platform/sqlite_preference_store.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "engine/core/log.h"

namespace bw {

namespace fs = std::filesystem;

namespace {

// WAL with synchronous=NORMAL: a commit is appended to the WAL without waiting for the disk.
// A killed process cannot lose it (the operating system holds the written pages) and never
// leaves half of one (a commit without its final frame is ignored on the next open). Only a
// power cut could lose the most recent flushes, which a game's settings can afford.
constexpr const char* kCreateSchema =
    "CREATE TABLE prefs("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " i INTEGER,"
    " f REAL,"
    " s TEXT"
    ") WITHOUT ROWID";

// Part of the file names on disk: MoveAside() writes it and EarlierDamagedFiles() searches for it,
// so changing it hides files that were moved aside before the change.
constexpr const char* kDamagedMarker = ".corrupt-";
// Backups() recognises a backup by this prefix together with the extension. Files named otherwise
// are neither restored nor counted or removed when old backups are pruned.
constexpr const char* kBackupPrefix = "prefs-";
constexpr const char* kBackupExtension = ".db";

// Runs one or more statements whose rows are of no interest. The reason is written only on
// failure, so a caller's earlier text survives a success.
bool Execute(sqlite3* db, const char* sql, std::string& reason) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        reason = message != nullptr ? message : sqlite3_errstr(rc);
    }
    // The message is allocated by SQLite and has to go back through its own allocator; freeing
    // null is allowed, so the success path needs no test.
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

// Runs a statement that yields one value in its first row; returns the result code.
int QueryFirst(sqlite3* db, const char* sql, std::string& text, int64_t& number) {
    // Both forms of the value are filled: a caller reads the text for answers such as "ok" or
    // "wal" and the number for ids and counts.
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        // The text belongs to the statement and dies with it, so it is copied before the finalize
        // below. A NULL becomes an empty text and the number 0.
        const unsigned char* value = sqlite3_column_text(statement, 0);
        text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
        number = sqlite3_column_int64(statement, 0);
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        text.clear();
        number = 0;
        rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return rc;
}

// Runs a prepared statement and makes it ready for its next use. The result is taken from the
// step, before the reset; the reset leaves the bindings in place, so callers that bind must clear
// them.
bool StepOnce(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

// Gives YYYYMMDD-HHMMSS, 15 characters, which has no character a file name cannot hold. Two calls
// within a second give the same text, so the callers look for a free name themselves.
std::string LocalTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Appends to the whole name instead of replacing the extension, because SQLite names its journals
// that way: the database's full name followed by "-wal" or "-shm".
fs::path WithSuffix(const fs::path& file, const char* suffix) {
    return fs::path(file.string() + suffix);
}

// The length is compared first; otherwise the unsigned subtraction would wrap around for a text
// shorter than the ending.
bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// How a column's value reads in a log line: "NULL", "text "abc"", "real 2.5", "a blob".
std::string DescribeColumn(sqlite3_stmt* statement, int column) {
    // The type is asked for before any value is fetched, since fetching a column as another type
    // may convert it and leave its type undefined.
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            return "NULL";
        case SQLITE_INTEGER:
            return std::to_string(sqlite3_column_int64(statement, column));
        case SQLITE_FLOAT:
            return fmt::format("real {}", sqlite3_column_double(statement, column));
        case SQLITE_TEXT: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            const size_t length = static_cast<size_t>(sqlite3_column_bytes(statement, column));
            // At most 40 bytes are shown, so one huge entry cannot flood the log: a text of 50
            // bytes appears as its first 40 and "...".
            std::string shown(text != nullptr ? text : "", std::min<size_t>(length, 40));
            return fmt::format("text \"{}{}\"", shown, length > 40 ? "..." : "");
        }
        default:
            return fmt::format("a blob of {} bytes", sqlite3_column_bytes(statement, column));
    }
}

// Opens a file for reading only, through the given VFS.
sqlite3* OpenReadOnly(const fs::path& file, const char* vfs) {
    sqlite3* db = nullptr;
    // The open can succeed on a damaged file, because SQLite reads the content only at the first
    // query; callers therefore check further. On success the caller owns the handle and closes it.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, vfs) != SQLITE_OK) {
        // A failed open usually still hands out a handle that holds the error, and it has to be
        // closed as well; closing null does nothing.
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    return db;
}

// The file as an SQLite URI that reads it as immutable: no locks and no WAL index, so it
// needs no disk space and no write permission. Only right when no WAL holds newer pages.
std::string ImmutableUri(const fs::path& file) {
    std::string uri = "file:";
    // Bytes outside the listed set are percent-encoded, so a path cannot be cut short by a
    // character with a meaning in URIs: a space becomes %20, "?" becomes %3F and "%" itself %25.
    // The unsigned type keeps bytes above 127 valid for isalnum and two digits long.
    for (const unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
            uri.push_back(static_cast<char>(c));
        } else {
            uri += fmt::format("%{:02X}", c);
        }
    }
    return uri + "?immutable=1";
}

// What the operating system said, when it said something: "disk I/O error (No space left on
// device)" tells more than "disk I/O error".
std::string ErrorText(sqlite3* db, int resultCode) {
    std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode);
    // The low byte of an extended result code is its primary code: SQLITE_IOERR_WRITE is 778, and
    // 778 & 0xff is 10, SQLITE_IOERR.
    const int code = (db != nullptr ? sqlite3_extended_errcode(db) : resultCode) & 0xff;
    const bool fromTheSystem = code == SQLITE_IOERR || code == SQLITE_FULL || code == SQLITE_CANTOPEN ||
                               code == SQLITE_PERM || code == SQLITE_READONLY;
    // The system's error number is asked for only after failures that come from system calls;
    // after others it could be left from something unrelated.
    const int systemError = db != nullptr && fromTheSystem ? sqlite3_system_errno(db) : 0;
    if (systemError != 0) {
        text += fmt::format(" ({})", std::strerror(systemError));
    }
    return text;
}

// The markers and the table of a store of this game; reason says what differs.
bool HasStoreSchema(sqlite3* db, std::string& reason) {
    // Only reads, so it also works on a read-only connection. The connection stays the caller's to
    // close.
    std::string text;
    int64_t applicationId = 0;
    int64_t version = 0;
    if (QueryFirst(db, "PRAGMA application_id", text, applicationId) != SQLITE_OK ||
        QueryFirst(db, "PRAGMA user_version", text, version) != SQLITE_OK) {
        reason = sqlite3_errmsg(db);
        return false;
    }
    if (applicationId != SqlitePreferenceStore::kApplicationId || version != SqlitePreferenceStore::kSchemaVersion) {
        reason = fmt::format("not a preference file of this game (application id {:#x}, version {})", applicationId,
                             version);
        return false;
    }
    // Preparing the statement is the whole test: SQLite resolves the table and the column names
    // while compiling, so it is never stepped.
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, kind, i, f, s FROM prefs LIMIT 0", -1, &select, nullptr) != SQLITE_OK) {
        reason = std::string("unexpected schema: ") + sqlite3_errmsg(db);
        return false;
    }
    sqlite3_finalize(select);
    return true;
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(const fs::path& directory)
    : SqlitePreferenceStore(directory, Options{}) {}

// The object is usable whatever happens here; the return paths differ in what was loaded and
// whether db_ is open. A count of backups below 1 is raised to 1, since with 0 the pruning in
// WriteBackup() would delete the backup it has just made.
SqlitePreferenceStore::SqlitePreferenceStore(const fs::path& directory, const Options& options)
    : directory_(directory),
      filePath_(directory / kFileName),
      vfs_(options.vfs),
      backupsKept_(std::max(1, options.backupsKept)) {
    std::error_code error;
    fs::create_directories(directory, error);
    if (error) {
        Log::Warningf("Preference store: cannot create the data directory {} ({}); settings are kept in memory only",
                      directory.string(), error.message());
        return;
    }

    // Files an earlier start moved aside are named before anything is moved now.
    const std::vector<fs::path> earlier = EarlierDamagedFiles();
    if (!earlier.empty()) {
        Log::Warningf(
            "Preference store: {} damaged store file(s) moved aside by an earlier start are kept in {} (the newest is "
            "{}); they may hold older progress",
            earlier.size(), directory.string(), earlier.front().filename().string());
    }

    std::string reason;
    // Open() also loads the entries, as its last step, so any other status means that the image is
    // still empty.
    const OpenStatus status = Open(reason);
    if (status == OpenStatus::Opened) {
        if (UnreadableEntryCount() > 0) {
            Log::Infof("Preference store: {} ({} entries, {} unreadable entries left out)", filePath_.string(),
                       KeyCount(), UnreadableEntryCount());
        } else {
            Log::Infof("Preference store: {} ({} entries)", filePath_.string(), KeyCount());
        }
        return;
    }
    // The connection is released before the file is read another way or renamed, and the null db_
    // it leaves is what marks the store as memory-only on the returns below.
    Close();
    if (status == OpenStatus::Unusable) {
        // The file may be perfectly sound: it stays exactly as it is. What can still be read
        // of it lets the session go on from the saved progress, in memory.
        if (LoadReadOnly()) {
            Log::Warningf(
                "Preference store: cannot write {} ({}); the file is kept unchanged, the game goes on from its {} "
                "entries, and this session's progress is kept in memory only",
                filePath_.string(), reason, KeyCount());
        } else {
            Log::Warningf(
                "Preference store: cannot use {} ({}); the file is kept unchanged and this session starts from "
                "defaults, kept in memory only",
                filePath_.string(), reason);
        }
        return;
    }

    // Only a damaged file gets this far. It is renamed, never deleted, and if the rename fails
    // nothing else is tried, so no backup is copied over it.
    fs::path aside;
    std::string moveReason;
    if (!MoveAside(aside, moveReason)) {
        Log::Warningf(
            "Preference store: {} is damaged ({}) and could not be moved aside ({}); settings are kept in memory only",
            filePath_.string(), reason, moveReason);
        return;
    }
    movedAsidePath_ = aside;

    // With a backup restored, the open below finds a complete store; without one, it finds no file
    // and creates an empty one.
    const bool restored = RestoreNewestBackup();
    std::string reopenReason;
    OpenStatus reopened = Open(reopenReason);
    if (reopened != OpenStatus::Opened && restored) {
        // The copy of the backup would not open after all: it is only a copy, so it goes.
        Close();
        fs::remove(filePath_, error);
        // Clearing the path makes the closing log message report a start from defaults instead of
        // a restored backup.
        restoredBackupPath_.clear();
        reopened = Open(reopenReason);
    }
    if (reopened != OpenStatus::Opened) {
        Close();
        Log::Warningf(
            "Preference store: {} was damaged ({}) and was moved to {}; a new file cannot be created ({}); settings "
            "are kept in memory only",
            filePath_.string(), reason, aside.string(), reopenReason);
        return;
    }
    if (!restoredBackupPath_.empty()) {
        Log::Warningf(
            "Preference store: {} was damaged ({}); moved it to {} and restored the backup {} ({} entries)",
            filePath_.string(), reason, aside.string(), restoredBackupPath_.filename().string(), KeyCount());
        return;
    }
    Log::Warningf("Preference store: {} was damaged ({}); moved it to {} and started from defaults",
                  filePath_.string(), reason, aside.string());
}

// Changes still pending are not written here, and the base destructor can no longer reach
// WriteChanges(), so the owner has to flush before destroying the store.
SqlitePreferenceStore::~SqlitePreferenceStore() { Close(); }

// Everything runs between one BEGIN and one COMMIT. The first failing step turns written false,
// which skips all later steps including the commit, so the file keeps its previous state and the
// caller its pending changes.
bool SqlitePreferenceStore::WriteChanges(const PendingChanges& pending) {
    // Without a database the write counts as done, so a memory-only session does not look like one
    // whose writes keep failing.
    if (db_ == nullptr) {
        return true;
    }

    bool written = StepOnce(begin_);
    // The table is emptied before the changes are applied. After DeleteAll() and then SetInt("a",
    // 1), the file ends with the single row "a"; in the other order that row would be lost.
    if (written && pending.deleteAll) {
        written = StepOnce(removeAll_);
    }
    for (size_t index = 0; written && index < pending.changes.size(); ++index) {
        written = BindAndWrite(pending.changes[index]);
    }
    if (written) {
        written = StepOnce(commit_);
    }

    if (!written) {
        // The error text is fetched before the rollback, which is itself a statement and would
        // replace it.
        const std::string reason = ErrorText(db_, SQLITE_ERROR);
        // SQLite ends the transaction by itself after some errors, such as a full disk, and none
        // is open when BEGIN was what failed. Autocommit being off shows that one is still open;
        // left so, the next BEGIN IMMEDIATE would fail.
        if (sqlite3_get_autocommit(db_) == 0) {
            std::string ignored;
            Execute(db_, "ROLLBACK", ignored);
        }
        // Only the first failure in a row is logged; the flag falls again at the first success,
        // which is logged once in turn.
        if (!writeFailing_) {
            Log::Errorf(
                "Preference store: cannot write {} ({}); progress is kept in memory and saving is retried, less "
                "and less often",
                filePath_.string(), reason);
        }
        writeFailing_ = true;
        return false;
    }
    if (writeFailing_) {
        Log::Infof("Preference store: {} is written again", filePath_.string());
        writeFailing_ = false;
    }
    return true;
}

// Must run inside the transaction that WriteChanges() opened. A null value means that the key was
// deleted, and deleting a key that has no row is a success.
bool SqlitePreferenceStore::BindAndWrite(const Change& change) {
    const int keyLength = static_cast<int>(change.key.size());
    if (change.value == nullptr) {
        sqlite3_bind_text(remove_, 1, change.key.data(), keyLength, SQLITE_STATIC);
        const bool done = StepOnce(remove_);
        sqlite3_clear_bindings(remove_);
        return done;
    }

    const PreferenceValue& value = *change.value;
    // SQLITE_STATIC makes SQLite use the key's bytes in place, so they must stay alive and
    // unchanged until the bindings are cleared at the end.
    sqlite3_bind_text(upsert_, 1, change.key.data(), keyLength, SQLITE_STATIC);
    // The variant's index is the kind number on disk, so reordering the alternatives would make
    // existing files read as the wrong kinds. The int 7 is stored as kind 0, i = 7, with f and s
    // NULL.
    sqlite3_bind_int(upsert_, 2, static_cast<int>(value.index()));
    if (const int32_t* number = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int(upsert_, 3, *number);
    } else if (const float* real = std::get_if<float>(&value)) {
        // SQLite keeps a NaN as NULL; loading turns a float entry's NULL back into NaN.
        sqlite3_bind_double(upsert_, 4, static_cast<double>(*real));
    } else {
        const std::string& text = std::get<std::string>(value);
        sqlite3_bind_text(upsert_, 5, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    const bool done = StepOnce(upsert_);
    // The statement is shared by all changes and a reset keeps its bindings. Uncleared, a string's
    // text would be written again into the row of an int that follows, through a pointer that may
    // no longer be valid.
    sqlite3_clear_bindings(upsert_);
    return done;
}

// Each step runs only if the one before it succeeded. On failure db_ is left as it is, partly set
// up, so that its error can still be read; the caller must Close() before trying again.
SqlitePreferenceStore::OpenStatus SqlitePreferenceStore::Open(std::string& reason) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(filePath_.c_str(), &db_, flags, vfs_);
    if (rc != SQLITE_OK) {
        return Classify(rc, reason);
    }
    sqlite3_extended_result_codes(db_, 1);
    // If another process holds a lock, SQLite keeps trying for up to 1000 ms before it reports
    // busy, which Classify() treats as unusable, not as damage.
    sqlite3_busy_timeout(db_, 1000);

    // Everything is checked by reading only, so a file that is moved aside keeps its bytes.
    std::string text;
    int64_t number = 0;
    // The argument 1 stops the check at the first problem. The answer is a single "ok" or the text
    // of that problem.
    rc = QueryFirst(db_, "PRAGMA quick_check(1)", text, number);
    if (rc != SQLITE_OK) {
        return Classify(rc, reason);
    }
    if (text != "ok") {
        reason = "integrity check: " + text;
        return OpenStatus::Damaged;
    }

    // The schema is judged before the journal mode is set, because switching to WAL changes the
    // file's header and a file about to be moved aside must not be altered. The mode in turn comes
    // before CreateSchema(), as it cannot change inside a transaction.
    bool isEmpty = false;
    OpenStatus status = CheckSchema(isEmpty, reason);
    if (status == OpenStatus::Opened) {
        status = SetJournalMode(reason);
    }
    if (status == OpenStatus::Opened && isEmpty) {
        status = CreateSchema(reason);
    }
    if (status == OpenStatus::Opened) {
        status = PrepareStatements(reason);
    }
    if (status == OpenStatus::Opened) {
        status = LoadEntries(db_, reason);
    }
    return status;
}

SqlitePreferenceStore::OpenStatus SqlitePreferenceStore::CheckSchema(bool& isEmpty, std::string& reason) {
    std::string text;
    int64_t applicationId = 0;
    int64_t version = 0;
    int64_t schemaEntries = 0;
    int rc = QueryFirst(db_, "PRAGMA application_id", text, applicationId);
    if (rc == SQLITE_OK) {
        rc = QueryFirst(db_, "PRAGMA user_version", text, version);
    }
    if (rc == SQLITE_OK) {
        rc = QueryFirst(db_, "SELECT count(*) FROM sqlite_schema", text, schemaEntries);
    }
    if (rc != SQLITE_OK) {
        return Classify(rc, reason);
    }

    // A file just created by the open has both markers 0 and no schema entries. All three have to
    // be zero: another program's database with unset markers but two tables has a count of 2 and
    // is not taken over.
    isEmpty = applicationId == 0 && version == 0 && schemaEntries == 0;
    if (isEmpty || (applicationId == kApplicationId && version == kSchemaVersion)) {
        return OpenStatus::Opened;
    }
    reason = fmt::format("not a preference file of this game (application id {:#x}, version {}, {} schema entries)",
                         applicationId, version, schemaEntries);
    return OpenStatus::Damaged;
}

SqlitePreferenceStore::OpenStatus SqlitePreferenceStore::SetJournalMode(std::string& reason) {
    std::string mode;
    int64_t number = 0;
    // SQLite does not report an error when it cannot switch to WAL; it answers with the mode still
    // in force. That is why the returned text is compared below.
    int rc = QueryFirst(db_, "PRAGMA journal_mode=WAL", mode, number);
    if (rc != SQLITE_OK) {
        return Classify(rc, reason);
    }
    if (mode != "wal") {
        reason = "the file system does not support WAL mode (journal mode " + mode + ")";
        return OpenStatus::Unusable;
    }
    std::string ignored;
    // This setting belongs to the connection and is not stored in the file, so it has to be
    // repeated at every open.
    rc = QueryFirst(db_, "PRAGMA synchronous=NORMAL", ignored, number);
    if (rc != SQLITE_OK) {
        return Classify(rc, reason);
    }
    return OpenStatus::Opened;
}

SqlitePreferenceStore::OpenStatus SqlitePreferenceStore::CreateSchema(std::string& reason) {
    // The table and both markers are committed together. A process killed half-way leaves an empty
    // file, which CheckSchema() accepts as new; a table without its markers would be judged
    // damaged at the next start.
    const std::string create = fmt::format("BEGIN IMMEDIATE; {}; PRAGMA application_id={}; PRAGMA user_version={}; COMMIT",
                                           kCreateSchema, kApplicationId, kSchemaVersion);
    if (!Execute(db_, create.c_str(), reason)) {
        // The code is read before the ROLLBACK, which would replace it, because Classify() chooses
        // the status by it.
        const int rc = sqlite3_extended_errcode(db_);
        std::string ignored;
        Execute(db_, "ROLLBACK", ignored);
        return Classify(rc, reason);
    }
    return OpenStatus::Opened;
}

SqlitePreferenceStore::OpenStatus SqlitePreferenceStore::PrepareStatements(std::string& reason) {
    // Each pair joins a member's address with its SQL. Statements prepared before one fails stay
    // in their members until Close() finalizes them.
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&upsert_, "INSERT OR REPLACE INTO prefs(key, kind, i, f, s) VALUES(?1, ?2, ?3, ?4, ?5)"},
        {&remove_, "DELETE FROM prefs WHERE key = ?1"},
        {&removeAll_, "DELETE FROM prefs"},
    };
    for (const auto& [statement, sql] : statements) {
        // The persistent flag tells SQLite that the statement will be kept and reused for long,
        // here until the store closes.
        const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
        if (rc != SQLITE_OK) {
            // The markers matched but the table does not: a schema this code does not know.
            reason = std::string("unexpected schema: ") + sqlite3_errmsg(db_);
            // A plain SQLITE_ERROR means that the SQL does not fit the table, which retrying
            // cannot change; other codes, such as an I/O error, go through the usual sorting.
            return (rc & 0xff) == SQLITE_ERROR ? OpenStatus::Damaged : Classify(rc, reason);
        }
    }
    return OpenStatus::Opened;
}

// The connection is either db_ or the temporary read-only one of LoadReadOnly(). A row with an
// unexpected value is noted and skipped and does not fail the load; only a failing read does.
SqlitePreferenceStore::OpenStatus SqlitePreferenceStore::LoadEntries(sqlite3* db, std::string& reason) {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, i, f, s FROM prefs", -1, &select, nullptr);
    if (rc != SQLITE_OK) {
        reason = std::string("unexpected schema: ") + sqlite3_errmsg(db);
        return (rc & 0xff) == SQLITE_ERROR ? OpenStatus::Damaged : Classify(rc, reason);
    }

    // Loaded aside first, so a read failing half-way leaves the image empty.
    std::vector<std::pair<std::string, PreferenceValue>> loaded;
    std::vector<std::pair<std::string, std::string>> unreadable;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        // The byte count is asked for after the text, so it is the length of that text; using it
        // keeps a key whole even if it contains a zero byte.
        std::string name(key != nullptr ? key : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        // Types are tested before values are read, here and below, because SQLite converts
        // silently: a NULL read as an integer would come back as 0 and pass for a real entry.
        if (sqlite3_column_type(select, 1) != SQLITE_INTEGER) {
            unreadable.emplace_back(std::move(name), "kind " + DescribeColumn(select, 1));
            continue;
        }
        const int64_t kind = sqlite3_column_int64(select, 1);
        if (kind == static_cast<int>(PreferenceKind::Int)) {
            if (sqlite3_column_type(select, 2) != SQLITE_INTEGER) {
                unreadable.emplace_back(std::move(name), DescribeColumn(select, 2) + " where an integer belongs");
                continue;
            }
            const int64_t number = sqlite3_column_int64(select, 2);
            // SQLite integers have 64 bits. 2147483647 is accepted, while 2147483648 is noted as
            // unreadable instead of being cut down to another number.
            if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) {
                unreadable.emplace_back(std::move(name), fmt::format("{} does not fit in 32 bits", number));
                continue;
            }
            loaded.emplace_back(std::move(name), PreferenceValue(static_cast<int32_t>(number)));
        } else if (kind == static_cast<int>(PreferenceKind::Float)) {
            const int type = sqlite3_column_type(select, 3);
            if (type != SQLITE_NULL && type != SQLITE_FLOAT && type != SQLITE_INTEGER) {
                unreadable.emplace_back(std::move(name), DescribeColumn(select, 3) + " where a number belongs");
                continue;
            }
            // This store writes a NaN as NULL (SQLite keeps no NaN); it reads back as one.
            const float value = type == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                    : static_cast<float>(sqlite3_column_double(select, 3));
            loaded.emplace_back(std::move(name), PreferenceValue(value));
        } else if (kind == static_cast<int>(PreferenceKind::String)) {
            if (sqlite3_column_type(select, 4) == SQLITE_NULL) {
                unreadable.emplace_back(std::move(name), "NULL where a text belongs");
                continue;
            }
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 4));
            const size_t length = static_cast<size_t>(sqlite3_column_bytes(select, 4));
            loaded.emplace_back(std::move(name), PreferenceValue(std::string(text != nullptr ? text : "", length)));
        } else {
            unreadable.emplace_back(std::move(name), fmt::format("unknown kind {}", kind));
        }
    }
    sqlite3_finalize(select);
    // The loop ends at the first result that is not a row; anything but SQLITE_DONE means that the
    // table was not read to its end, and the rows gathered so far are dropped.
    if (rc != SQLITE_DONE) {
        reason = sqlite3_errmsg(db);
        // Classify() takes its error text from db_, so it suits only that connection. For a
        // read-only one the reason just set is kept.
        return db == db_ ? Classify(rc, reason) : OpenStatus::Unusable;
    }

    for (auto& [key, value] : loaded) {
        // LoadEntry() does not mark the key as changed, so the next flush does not write the whole
        // file back.
        LoadEntry(std::move(key), std::move(value));
    }
    for (auto& [key, description] : unreadable) {
        NoteUnreadableEntry(std::move(key), std::move(description));
    }
    return OpenStatus::Opened;
}

// Decides whether a file may be moved: only codes that speak against its content, or something
// that is not a file standing in its place, give Damaged. The reason is overwritten in every case.
SqlitePreferenceStore::OpenStatus SqlitePreferenceStore::Classify(int resultCode, std::string& reason) const {
    reason = ErrorText(db_, resultCode);
    // Extended codes are reduced to their primary code first: SQLITE_CORRUPT_VTAB is 267, and 267
    // & 0xff is 11, SQLITE_CORRUPT.
    switch (resultCode & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return OpenStatus::Damaged;
        case SQLITE_CANTOPEN: {
            // Something other than a file in its place (a directory) can only be moved aside;
            // a file that cannot be opened (permissions) stays.
            std::error_code error;
            const bool standsInItsPlace = fs::exists(filePath_, error) && !fs::is_regular_file(filePath_, error);
            return standsInItsPlace ? OpenStatus::Damaged : OpenStatus::Unusable;
        }
        default:
            // I/O errors, a full disk, no permission, read-only, locked, out of memory: the
            // file may be sound, so it stays.
            return OpenStatus::Unusable;
    }
}

// Fills the image from a file that cannot be opened for writing, first by a normal read-only open
// and then as immutable. db_ stays null either way, so nothing is written back later.
bool SqlitePreferenceStore::LoadReadOnly() {
    std::error_code error;
    if (!fs::is_regular_file(filePath_, error)) {
        return false;
    }
    // Takes over the handle and closes it whether or not the load succeeds. The checks run in
    // order and stop at the first failure, so entries are loaded only from a file that passed
    // both.
    const auto load = [this](sqlite3* db) {
        if (db == nullptr) {
            return false;
        }
        std::string reason;
        std::string text;
        int64_t number = 0;
        const bool sound = QueryFirst(db, "PRAGMA quick_check(1)", text, number) == SQLITE_OK && text == "ok" &&
                           HasStoreSchema(db, reason);
        const bool loaded = sound && LoadEntries(db, reason) == OpenStatus::Opened;
        sqlite3_close_v2(db);
        return loaded;
    };
    if (load(OpenReadOnly(filePath_, vfs_))) {
        return true;
    }
    // A full disk or a read-only directory leaves no room for the WAL index a normal read
    // needs. With no WAL content (the last session ended cleanly) the file alone is the whole
    // store, and reading it as immutable needs nothing else.
    const fs::path wal = WithSuffix(filePath_, "-wal");
    // A WAL with content may hold commits that are not in the main file yet. An immutable read
    // would ignore them and present older progress as current, so it is not tried.
    if (fs::exists(wal, error) && fs::file_size(wal, error) > 0) {
        return false;
    }
    sqlite3* db = nullptr;
    // Without the URI flag SQLite could take the "file:" text for a plain file name.
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(ImmutableUri(filePath_).c_str(), &db, flags, vfs_) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    return load(db);
}

// On success, aside holds the new name. The result depends on the database file alone: if its
// rename fails, the journals are not touched.
bool SqlitePreferenceStore::MoveAside(fs::path& aside, std::string& reason) const {
    const std::string base = filePath_.string() + kDamagedMarker + LocalTimeStamp();
    aside = base;
    std::error_code error;
    // A name also counts as taken when only its "-wal" exists, since a rename would replace that
    // journal. Files moved within the same second end in the bare stamp, then "-2", then "-3".
    for (int attempt = 2; fs::exists(aside, error) || fs::exists(WithSuffix(aside, "-wal"), error); ++attempt) {
        aside = base + "-" + std::to_string(attempt);
    }

    fs::rename(filePath_, aside, error);
    if (error) {
        reason = error.message();
        return false;
    }
    // The journal files belong with the database they were written for.
    for (const char* suffix : {"-wal", "-shm"}) {
        // A journal left behind would lie beside the next database created or restored under the
        // store's name.
        const fs::path journal = WithSuffix(filePath_, suffix);
        if (fs::exists(journal, error)) {
            fs::rename(journal, WithSuffix(aside, suffix), error);
        }
    }
    return true;
}

// Tries the backups from newest to oldest and takes the first that passes the check. An unsound
// one is passed over, but a failing copy or rename ends the search with false.
bool SqlitePreferenceStore::RestoreNewestBackup() {
    for (const fs::path& backup : Backups()) {
        std::string reason;
        if (!IsSoundStoreFile(backup, vfs_, &reason)) {
            continue;
        }
        // Copied beside the store first, so the store's name only ever holds a whole file.
        const fs::path copy = WithSuffix(filePath_, ".restoring");
        std::error_code error;
        fs::copy_file(backup, copy, fs::copy_options::overwrite_existing, error);
        if (!error) {
            // The rename puts the finished copy in place in one step. The copy lies in the same
            // directory, so this does not have to cross file systems.
            fs::rename(copy, filePath_, error);
        }
        if (error) {
            fs::remove(copy, error);
            return false;
        }
        restoredBackupPath_ = backup;
        return true;
    }
    return false;
}

// Lists the newest first; the constructor names the front one in its message. A directory that
// cannot be read gives an empty list.
std::vector<fs::path> SqlitePreferenceStore::EarlierDamagedFiles() const {
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    const std::string start = std::string(kFileName) + kDamagedMarker;
    std::error_code error;
    for (fs::directory_iterator entry(directory_, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // The journals moved along with a database carry the same start of the name; skipping them
        // makes each damaged store count once.
        if (name.rfind(start, 0) != 0 || EndsWith(name, "-wal") || EndsWith(name, "-shm")) {
            continue;
        }
        std::error_code timeError;
        found.emplace_back(entry->last_write_time(timeError), entry->path());
    }
    // The pairs compare by time and then by path, in descending order. A file whose time cannot be
    // read has the smallest possible time and therefore sorts last.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a > b; });
    std::vector<fs::path> files;
    for (auto& [time, path] : found) {
        files.push_back(std::move(path));
    }
    return files;
}

// ---- Backups ----

fs::path SqlitePreferenceStore::BackupDirectory() const { return directory_ / kBackupFolder; }

// The order, newest first, is relied on by its callers: restoring tries the front first, pruning
// deletes from the back, and BackUpAtStart() takes the front's age.
std::vector<fs::path> SqlitePreferenceStore::Backups() const {
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    std::error_code error;
    for (fs::directory_iterator entry(BackupDirectory(), error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        std::error_code fileError;
        // An unfinished copy is named "prefs-....db.part" and so fails the test of the extension;
        // it is never offered for restoring.
        if (name.rfind(kBackupPrefix, 0) != 0 || !EndsWith(name, kBackupExtension) ||
            !entry->is_regular_file(fileError)) {
            continue;
        }
        found.emplace_back(entry->last_write_time(fileError), entry->path());
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a > b; });
    std::vector<fs::path> backups;
    for (auto& [time, path] : found) {
        backups.push_back(std::move(path));
    }
    return backups;
}

// Writes the copy under a temporary name, checks it, renames it and only then prunes, so a failed
// attempt costs no older backup.
bool SqlitePreferenceStore::WriteBackup(std::string* reason) {
    // Every failure leaves through here. The log gets only the first in a row, while a caller that
    // passed a reason receives it each time.
    const auto fail = [&](std::string why) {
        if (!backupFailing_) {
            Log::Warningf("Preference store: cannot write a backup of {} ({})", filePath_.string(), why);
        }
        backupFailing_ = true;
        if (reason) *reason = std::move(why);
        return false;
    };
    if (db_ == nullptr) {
        return fail("the store is kept in memory");
    }

    const fs::path folder = BackupDirectory();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        return fail(error.message());
    }
    const std::string base = (folder / (kBackupPrefix + LocalTimeStamp())).string();
    fs::path backup = base + kBackupExtension;
    for (int attempt = 2; fs::exists(backup, error); ++attempt) {
        backup = base + "-" + std::to_string(attempt) + kBackupExtension;
    }
    const fs::path part = WithSuffix(backup, ".part");
    // VACUUM INTO refuses a target that already has content, so a leftover from an interrupted
    // attempt is removed first.
    fs::remove(part, error);

    // VACUUM INTO writes a compact copy of the last committed state, whatever is pending.
    sqlite3_stmt* vacuum = nullptr;
    // VACUUM cannot run inside a transaction, so this must not be called between the BEGIN and
    // COMMIT of WriteChanges().
    int rc = sqlite3_prepare_v2(db_, "VACUUM INTO ?1", -1, &vacuum, nullptr);
    if (rc == SQLITE_OK) {
        const std::string target = part.string();
        sqlite3_bind_text(vacuum, 1, target.c_str(), static_cast<int>(target.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(vacuum);
    }
    // The message is copied now because the finalize and later calls on the connection may change
    // it.
    const std::string vacuumError = sqlite3_errmsg(db_);
    sqlite3_finalize(vacuum);
    if (rc != SQLITE_DONE) {
        fs::remove(part, error);
        return fail(vacuumError);
    }
    std::string why;
    // RestoreNewestBackup() applies the same test, so a copy gets a backup's name only if it would
    // have been accepted for restoring at this moment.
    if (!IsSoundStoreFile(part, vfs_, &why)) {
        fs::remove(part, error);
        return fail("the copy does not check: " + why);
    }
    fs::rename(part, backup, error);
    if (error) {
        fs::remove(part, error);
        return fail(error.message());
    }

    const std::vector<fs::path> backups = Backups();
    // The list starts with the newest, so what lies beyond the number to keep is the oldest: with
    // 3 kept and 5 found, indices 3 and 4 are deleted.
    for (size_t index = static_cast<size_t>(backupsKept_); index < backups.size(); ++index) {
        fs::remove(backups[index], error);
    }
    if (backupFailing_) {
        backupFailing_ = false;
    }
    Log::Infof("Preference store: backup {}", backup.string());
    return true;
}

void SqlitePreferenceStore::BackUpAtStart() {
    // An empty store is not copied; repeated empty backups would gradually push the ones with real
    // progress out of the kept number.
    if (db_ == nullptr || KeyCount() == 0) {
        return;
    }
    const std::vector<fs::path> backups = Backups();
    if (!backups.empty()) {
        std::error_code error;
        const auto age = fs::file_time_type::clock::now() - fs::last_write_time(backups.front(), error);
        // When the newest backup's age cannot be read, a new one is made.
        if (!error && std::chrono::duration<double>(age).count() < backupIntervalSeconds) {
            return;
        }
    }
    WriteBackup();
}

// Counts the time passed in by the caller, not the wall clock, and makes a backup each time the
// interval is full.
void SqlitePreferenceStore::AdvanceBackupClock(double gameSeconds) {
    if (db_ == nullptr) {
        return;
    }
    gameSecondsSinceBackup_ += gameSeconds;
    if (gameSecondsSinceBackup_ < backupIntervalSeconds) {
        return;
    }
    // Reset before the attempt, so a failed flush or backup is tried again after another whole
    // interval and not on the next call. Time beyond the interval is dropped.
    gameSecondsSinceBackup_ = 0.0;
    // Only what is on disk is copied: the backup is taken of a store that has just been written.
    if (Flush()) {
        WriteBackup();
    }
}

// Checks a file without the store's own connection, so it serves finished backups and fresh copies
// alike. The reason may be null and is written only when the file is rejected.
bool SqlitePreferenceStore::IsSoundStoreFile(const fs::path& file, const char* vfs, std::string* reason) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) {
        if (reason) *reason = "not a file";
        return false;
    }
    sqlite3* db = OpenReadOnly(file, vfs);
    if (db == nullptr) {
        if (reason) *reason = "cannot be opened";
        return false;
    }
    std::string why;
    std::string text;
    int64_t number = 0;
    bool sound = false;
    if (QueryFirst(db, "PRAGMA quick_check(1)", text, number) != SQLITE_OK) {
        why = sqlite3_errmsg(db);
    } else if (text != "ok") {
        why = "integrity check: " + text;
    } else {
        sound = HasStoreSchema(db, why);
    }
    sqlite3_close_v2(db);
    if (!sound && reason) *reason = why;
    return sound;
}

// May be called at any stage, even twice or after an Open() that stopped half-way, because
// finalizing or closing null does nothing. Resetting the members to null is what lets Open() run
// again on the same object.
void SqlitePreferenceStore::Close() {
    for (sqlite3_stmt** statement : {&begin_, &commit_, &upsert_, &remove_, &removeAll_}) {
        // The statements go before the connection: sqlite3_close_v2 would otherwise keep it, and
        // the file, open until the last of them is finalized.
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

}  // namespace bw
