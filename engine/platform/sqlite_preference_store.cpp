#include "engine/platform/sqlite_preference_store.h"

#include <cmath>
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

bool Execute(sqlite3* db, const char* sql, std::string& reason) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        reason = message != nullptr ? message : sqlite3_errstr(rc);
    }
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

// Runs a statement that yields one value in its first row; returns the result code.
int QueryFirst(sqlite3* db, const char* sql, std::string& text, int64_t& number) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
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

bool StepOnce(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

std::string LocalTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

fs::path WithSuffix(const fs::path& file, const char* suffix) {
    return fs::path(file.string() + suffix);
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(const fs::path& directory)
    : filePath_(directory / kFileName) {
    std::error_code error;
    fs::create_directories(directory, error);
    if (error) {
        Log::Warningf("Preference store: cannot create the data directory {} ({}); settings are kept in memory only",
                      directory.string(), error.message());
        return;
    }

    std::string reason;
    const OpenStatus status = Open(reason);
    if (status == OpenStatus::Opened) {
        Log::Infof("Preference store: {} ({} entries)", filePath_.string(), KeyCount());
        return;
    }
    Close();
    if (status == OpenStatus::Unusable) {
        Log::Warningf("Preference store: cannot use {} ({}); settings are kept in memory only", filePath_.string(),
                      reason);
        return;
    }

    fs::path aside;
    std::string moveReason;
    if (!MoveAside(aside, moveReason)) {
        Log::Warningf(
            "Preference store: {} is unreadable or damaged ({}) and could not be moved aside ({}); settings are kept "
            "in memory only",
            filePath_.string(), reason, moveReason);
        return;
    }
    movedAsidePath_ = aside;

    std::string reopenReason;
    if (Open(reopenReason) != OpenStatus::Opened) {
        Close();
        Log::Warningf(
            "Preference store: {} was unreadable or damaged ({}) and was moved to {}; a new file cannot be created "
            "({}); settings are kept in memory only",
            filePath_.string(), reason, aside.string(), reopenReason);
        return;
    }
    Log::Warningf("Preference store: {} was unreadable or damaged ({}); moved it to {} and started from defaults",
                  filePath_.string(), reason, aside.string());
}

SqlitePreferenceStore::~SqlitePreferenceStore() { Close(); }

bool SqlitePreferenceStore::WriteChanges(const PendingChanges& pending) {
    if (db_ == nullptr) {
        return true;
    }

    bool written = StepOnce(begin_);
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
        const std::string reason = sqlite3_errmsg(db_);
        if (sqlite3_get_autocommit(db_) == 0) {
            std::string ignored;
            Execute(db_, "ROLLBACK", ignored);
        }
        if (!writeFailing_) {
            Log::Errorf("Preference store: cannot write {} ({}); will try again at the next flush",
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

bool SqlitePreferenceStore::BindAndWrite(const Change& change) {
    const int keyLength = static_cast<int>(change.key.size());
    if (change.value == nullptr) {
        sqlite3_bind_text(remove_, 1, change.key.data(), keyLength, SQLITE_STATIC);
        const bool done = StepOnce(remove_);
        sqlite3_clear_bindings(remove_);
        return done;
    }

    const PreferenceValue& value = *change.value;
    sqlite3_bind_text(upsert_, 1, change.key.data(), keyLength, SQLITE_STATIC);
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
    sqlite3_clear_bindings(upsert_);
    return done;
}

SqlitePreferenceStore::OpenStatus SqlitePreferenceStore::Open(std::string& reason) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(filePath_.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        return Classify(rc, reason);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 1000);

    // Everything is checked by reading only, so a file that is moved aside keeps its bytes.
    std::string text;
    int64_t number = 0;
    rc = QueryFirst(db_, "PRAGMA quick_check(1)", text, number);
    if (rc != SQLITE_OK) {
        return Classify(rc, reason);
    }
    if (text != "ok") {
        reason = "integrity check: " + text;
        return OpenStatus::Damaged;
    }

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
        status = LoadEntries(reason);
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
    int rc = QueryFirst(db_, "PRAGMA journal_mode=WAL", mode, number);
    if (rc != SQLITE_OK) {
        return Classify(rc, reason);
    }
    if (mode != "wal") {
        reason = "the file system does not support WAL mode (journal mode " + mode + ")";
        return OpenStatus::Unusable;
    }
    std::string ignored;
    rc = QueryFirst(db_, "PRAGMA synchronous=NORMAL", ignored, number);
    if (rc != SQLITE_OK) {
        return Classify(rc, reason);
    }
    return OpenStatus::Opened;
}

SqlitePreferenceStore::OpenStatus SqlitePreferenceStore::CreateSchema(std::string& reason) {
    const std::string create = fmt::format("BEGIN IMMEDIATE; {}; PRAGMA application_id={}; PRAGMA user_version={}; COMMIT",
                                           kCreateSchema, kApplicationId, kSchemaVersion);
    if (!Execute(db_, create.c_str(), reason)) {
        return Classify(sqlite3_extended_errcode(db_), reason);
    }
    return OpenStatus::Opened;
}

SqlitePreferenceStore::OpenStatus SqlitePreferenceStore::PrepareStatements(std::string& reason) {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&upsert_, "INSERT OR REPLACE INTO prefs(key, kind, i, f, s) VALUES(?1, ?2, ?3, ?4, ?5)"},
        {&remove_, "DELETE FROM prefs WHERE key = ?1"},
        {&removeAll_, "DELETE FROM prefs"},
    };
    for (const auto& [statement, sql] : statements) {
        const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
        if (rc != SQLITE_OK) {
            // The markers matched but the table does not: a schema this code does not know.
            reason = std::string("unexpected schema: ") + sqlite3_errmsg(db_);
            return (rc & 0xff) == SQLITE_ERROR ? OpenStatus::Damaged : Classify(rc, reason);
        }
    }
    return OpenStatus::Opened;
}

SqlitePreferenceStore::OpenStatus SqlitePreferenceStore::LoadEntries(std::string& reason) {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, kind, i, f, s FROM prefs", -1, &select, nullptr);
    if (rc != SQLITE_OK) {
        reason = std::string("unexpected schema: ") + sqlite3_errmsg(db_);
        return (rc & 0xff) == SQLITE_ERROR ? OpenStatus::Damaged : Classify(rc, reason);
    }

    // Loaded aside first, so a read failing half-way leaves the image empty.
    std::vector<std::pair<std::string, PreferenceValue>> loaded;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        std::string name(key != nullptr ? key : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        switch (sqlite3_column_int(select, 1)) {
            case static_cast<int>(PreferenceKind::Int):
                loaded.emplace_back(std::move(name), PreferenceValue(static_cast<int32_t>(sqlite3_column_int(select, 2))));
                break;
            case static_cast<int>(PreferenceKind::Float): {
                const float value = sqlite3_column_type(select, 3) == SQLITE_NULL
                                        ? std::numeric_limits<float>::quiet_NaN()
                                        : static_cast<float>(sqlite3_column_double(select, 3));
                loaded.emplace_back(std::move(name), PreferenceValue(value));
                break;
            }
            case static_cast<int>(PreferenceKind::String): {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 4));
                const size_t length = static_cast<size_t>(sqlite3_column_bytes(select, 4));
                loaded.emplace_back(std::move(name), PreferenceValue(std::string(text != nullptr ? text : "", length)));
                break;
            }
            default:
                // A kind this code never writes (a hand edit): the entry is left out.
                break;
        }
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) {
        return Classify(rc, reason);
    }

    for (auto& [key, value] : loaded) {
        LoadEntry(std::move(key), std::move(value));
    }
    return OpenStatus::Opened;
}

SqlitePreferenceStore::OpenStatus SqlitePreferenceStore::Classify(int resultCode, std::string& reason) const {
    reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(resultCode);
    switch (resultCode & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return OpenStatus::Damaged;
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_PERM:
        case SQLITE_AUTH: {
            // An existing file that cannot be read is moved aside; a file that cannot be
            // created is a directory problem.
            std::error_code error;
            return fs::exists(filePath_, error) ? OpenStatus::Damaged : OpenStatus::Unusable;
        }
        default:
            // Busy, read-only, full, out of memory: the file may be sound, so it stays.
            return OpenStatus::Unusable;
    }
}

bool SqlitePreferenceStore::MoveAside(fs::path& aside, std::string& reason) const {
    const std::string base = filePath_.string() + ".corrupt-" + LocalTimeStamp();
    aside = base;
    std::error_code error;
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
        const fs::path journal = WithSuffix(filePath_, suffix);
        if (fs::exists(journal, error)) {
            fs::rename(journal, WithSuffix(aside, suffix), error);
        }
    }
    return true;
}

void SqlitePreferenceStore::Close() {
    for (sqlite3_stmt** statement : {&begin_, &commit_, &upsert_, &remove_, &removeAll_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

}  // namespace bw
