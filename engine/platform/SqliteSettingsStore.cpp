#include "engine/platform/SqliteSettingsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/core/Log.h"
#include "engine/platform/SystemClock.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

constexpr int APPLICATION_ID = 0x4F524254;  // "ORBT"
constexpr int SCHEMA_VERSION = 1;
// Compared with the stored schema text, so it must never change within one schema version.
constexpr const char* CREATE_TABLE =
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";
// SQLite keeps the text above for it (the condition is not stored).
constexpr const char* CREATE_TABLE_IF_NEW =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";
// A write waits this long for another connection's transaction rather than being dropped. Two
// games never compete (each holds its data folder's lock), but a SQLite shell or a backup may
// hold the file for longer than a frame.
constexpr int BUSY_TIMEOUT_MS = 5000;
// Files SQLite keeps beside the database; a stale one would be replayed into a fresh store.
constexpr std::array<const char*, 3> COMPANION_SUFFIXES = {"-wal", "-shm", "-journal"};

enum class Verdict { Usable, Fresh, Damaged, Unreadable };

struct OpenedFile {
    sqlite3* db = nullptr;
    Verdict verdict = Verdict::Unreadable;
    std::string reason;
    bool readOnly = false;
};

fs::path WithSuffix(const fs::path& file, const std::string& suffix) { return fs::path(file.string() + suffix); }

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

void Close(sqlite3* db) {
    if (db != nullptr) sqlite3_close_v2(db);
}

bool IsDamageCode(int code) { return code == SQLITE_NOTADB || code == SQLITE_CORRUPT; }

// Runs a one-row query; the first column is left in `text`.
int QueryText(sqlite3* db, const char* sql, std::string& text) {
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (code == SQLITE_OK) {
        code = sqlite3_step(statement);
        if (code == SQLITE_ROW) {
            const unsigned char* value = sqlite3_column_text(statement, 0);
            text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
            code = SQLITE_OK;
        } else if (code == SQLITE_DONE) {
            text.clear();
            code = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return code;
}

std::string DescribeError(sqlite3* db, int code) { return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code); }

Verdict JudgeContents(sqlite3* db, std::string& reason) {
    std::string id, check, tables, version, schema;
    for (auto [sql, out] : {std::pair{"PRAGMA application_id", &id},
                            {"PRAGMA quick_check", &check},
                            {"SELECT count(*) FROM sqlite_master", &tables},
                            {"PRAGMA user_version", &version},
                            {"SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'settings'", &schema}}) {
        int code = QueryText(db, sql, *out);
        if (code != SQLITE_OK) {
            if (!IsDamageCode(code)) {
                reason = DescribeError(db, code);
                return Verdict::Unreadable;
            }
            reason = "is damaged (" + DescribeError(db, code) + ")";
            return Verdict::Damaged;
        }
    }
    if (check != "ok") {
        reason = "is damaged (integrity check: " + check + ")";
        return Verdict::Damaged;
    }
    if (id == "0" && tables == "0") return Verdict::Fresh;
    if (id != std::to_string(APPLICATION_ID)) {
        reason = "belongs to another program (application id " + id + ")";
        return Verdict::Damaged;
    }
    if (version != std::to_string(SCHEMA_VERSION) || schema != CREATE_TABLE) {
        reason = "has an unknown layout (schema version " + version + ")";
        return Verdict::Damaged;
    }
    return Verdict::Usable;
}

// Makes a new file ours, inside the caller's write transaction. Every step may be repeated.
int CreateSchema(sqlite3* db) {
    std::string create = "PRAGMA application_id = " + std::to_string(APPLICATION_ID) +
                         "; PRAGMA user_version = " + std::to_string(SCHEMA_VERSION) + "; " + CREATE_TABLE_IF_NEW;
    return sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
}

// Judges the file in one transaction and, when it is new, makes it ours in the same one: a second
// store opened at the same moment waits for it (the busy timeout), so it never sees a file half
// made and takes it for another program's. Without the write lock (a file that cannot be written,
// or one another connection keeps busy) it is only judged.
Verdict JudgeAndClaim(sqlite3* db, std::string& reason) {
    const bool writing = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!writing) {
        const int code = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) {
            reason = DescribeError(db, code);
            return Verdict::Unreadable;
        }
    }
    Verdict verdict = JudgeContents(db, reason);
    if (verdict == Verdict::Fresh && writing) {
        if (CreateSchema(db) == SQLITE_OK && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
            return Verdict::Usable;
        }
        reason = sqlite3_errmsg(db);
        verdict = Verdict::Unreadable;
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return verdict;
}

OpenedFile OpenAndJudge(const fs::path& file) {
    OpenedFile result;
    std::error_code sizeError;
    const bool empty = !Exists(file) || fs::file_size(file, sizeError) == 0;
    int code = sqlite3_open_v2(file.c_str(), &result.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        result.reason = DescribeError(result.db, code);
        return result;
    }
    // Closing must not fold a foreign file's log into it before it is moved aside.
    sqlite3_db_config(result.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(result.db, BUSY_TIMEOUT_MS);
    if (empty) {
        // A file with nothing in it is nobody's yet: made in write-ahead mode from its first
        // write, it skips two commits through the rollback journal, four flushes to disk each.
        // Should another store be switching it at this moment, Configure switches it later.
        std::string mode;
        QueryText(result.db, "PRAGMA journal_mode=WAL", mode);
    }
    result.verdict = JudgeAndClaim(result.db, result.reason);
    // Judged all the same, so that a store in memory can start from what it holds; a read-only
    // file is never moved aside.
    if (sqlite3_db_readonly(result.db, "main") == 1) {
        result.reason = "the file is read-only";
        result.readOnly = true;
        if (result.verdict != Verdict::Usable) result.verdict = Verdict::Unreadable;
    }
    return result;
}

// Moves the file and its companions to one free "<file>.damaged-<stamp>[-n]" name.
std::optional<fs::path> MoveAside(const fs::path& file, const Clock& clock, std::error_code& error) {
    std::string base = file.string() + ".damaged-" + UtcStampForFileName(clock.UtcTicks());
    for (int n = 1; n < 1000; ++n) {
        fs::path target = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        bool taken = Exists(target);
        for (const char* suffix : COMPANION_SUFFIXES) taken = taken || Exists(WithSuffix(target, suffix));
        if (taken) continue;
        fs::rename(file, target, error);
        if (error) return std::nullopt;
        for (const char* suffix : COMPANION_SUFFIXES) {
            if (!Exists(WithSuffix(file, suffix))) continue;
            fs::rename(WithSuffix(file, suffix), WithSuffix(target, suffix), error);
            if (error) return std::nullopt;
        }
        return target;
    }
    error = std::make_error_code(std::errc::file_exists);
    return std::nullopt;
}

// Sets the durability rules and creates the table of a fresh file; false with `reason` on error.
bool Configure(sqlite3* db, bool onDisk, bool fresh, Log& log, std::string& reason) {
    if (onDisk) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        std::string mode;
        const int code = QueryText(db, "PRAGMA journal_mode=WAL", mode);
        // Busy: another store opened at the same moment is switching the file, and this
        // connection follows the file's mode once it is switched.
        if (code != SQLITE_BUSY && (code != SQLITE_OK || mode != "wal")) {
            log.Warning("Settings store: write-ahead logging is not available (" + mode +
                        "); commits stay durable through the rollback journal");
        }
    }
    std::string ignored;
    if (QueryText(db, "PRAGMA synchronous=FULL", ignored) != SQLITE_OK) {
        reason = sqlite3_errmsg(db);
        return false;
    }
    if (!fresh) return true;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK || CreateSchema(db) != SQLITE_OK ||
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        reason = sqlite3_errmsg(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

// Names the first companion file that cannot be opened for writing, or says nothing.
std::string UnwritableCompanion(const fs::path& file) {
    for (const char* suffix : COMPANION_SUFFIXES) {
        fs::path companion = WithSuffix(file, suffix);
        if (!Exists(companion)) continue;
        int fd = ::open(companion.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) {
            close(fd);
            continue;
        }
        return companion.string() + " cannot be written: " + std::strerror(errno);
    }
    return "";
}

// A -wal or -shm file that this user cannot write (another user's) lets every read through and
// refuses every write, so a write is tried, and undone, before the file is used.
bool CanWrite(sqlite3* db, const fs::path& file, std::string& reason) {
    int code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // The write cannot be tried while another connection is writing; the file is taken as writable.
    if (code == SQLITE_BUSY) return true;
    if (code == SQLITE_OK) {
        std::string rewrite = "PRAGMA user_version = " + std::to_string(SCHEMA_VERSION);
        code = sqlite3_exec(db, rewrite.c_str(), nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) reason = sqlite3_errmsg(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        reason = sqlite3_errmsg(db);
    }
    if (code == SQLITE_OK) return true;
    std::string companion = UnwritableCompanion(file);
    if (!companion.empty()) reason = companion;
    return false;
}

// A copy of `source` in memory; null when it cannot be made.
sqlite3* CopyToMemory(sqlite3* source) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        Close(db);
        return nullptr;
    }
    sqlite3_backup* backup = sqlite3_backup_init(db, "main", source, "main");
    const bool copied = backup != nullptr && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    if (sqlite3_backup_finish(backup) != SQLITE_OK || !copied) {
        Close(db);
        return nullptr;
    }
    return db;
}

// `readable` is the file's connection when its contents were judged ours: the store in memory
// then starts as a copy of them, so the player does not meet a fresh game for this run.
std::unique_ptr<SettingsStore> FallBackToMemory(const std::string& problem, Log& log, sqlite3* readable = nullptr) {
    sqlite3* copy = readable != nullptr ? CopyToMemory(readable) : nullptr;
    std::string reason;
    if (copy == nullptr || !Configure(copy, false, false, log, reason)) {
        Close(copy);
        log.Warning("Settings store: " + problem + "; settings will not be kept after this run");
        return SettingsStore::OpenInMemory(log);
    }
    log.Warning("Settings store: " + problem + "; this run starts from what it holds, and settings will not be kept after this run");
    return std::unique_ptr<SettingsStore>(new SqliteSettingsStore(copy, {}, log));
}

void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // A null pointer would bind SQL NULL rather than the empty text.
    sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* row, int column) {
    const auto* text = static_cast<const char*>(sqlite3_column_blob(row, column));
    int size = sqlite3_column_bytes(row, column);
    return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::Open(const fs::path& dir, Log& log) {
    SystemClock clock;
    return Open(dir, log, clock);
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const fs::path& dir, Log& log, const Clock& clock) {
    fs::path file = dir / "settings.db";
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) return FallBackToMemory("cannot create " + dir.string() + " (" + error.message() + ")", log);

    OpenedFile found = OpenAndJudge(file);
    if (found.verdict == Verdict::Damaged) {
        Close(found.db);
        std::optional<fs::path> aside = MoveAside(file, clock, error);
        if (!aside) {
            return FallBackToMemory(
                file.string() + " " + found.reason + " and cannot be moved aside (" + error.message() + ")", log);
        }
        log.Warning("Settings store: " + file.string() + " " + found.reason + "; moved it to " + aside->string() +
                    " and started an empty store");
        found = OpenAndJudge(file);
    }
    std::string reason = found.reason;
    bool usable = (found.verdict == Verdict::Usable || found.verdict == Verdict::Fresh) && !found.readOnly;
    if (!usable && !found.readOnly) {
        std::string companion = UnwritableCompanion(file);
        if (!companion.empty()) reason = companion;
    }
    // Tried before Configure, so that a file found unwritable is closed without folding its log.
    if (!usable || !CanWrite(found.db, file, reason) ||
        !Configure(found.db, true, found.verdict == Verdict::Fresh, log, reason)) {
        std::unique_ptr<SettingsStore> store = FallBackToMemory(
            "cannot use " + file.string() + " (" + reason + ")", log,
            found.verdict == Verdict::Usable ? found.db : nullptr);
        Close(found.db);
        return store;
    }
    return std::unique_ptr<SettingsStore>(new SqliteSettingsStore(found.db, file, log));
}

std::unique_ptr<SettingsStore> SettingsStore::OpenInMemory(Log& log) {
    sqlite3* db = nullptr;
    std::string reason;
    int code = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK || !Configure(db, false, true, log, reason)) {
        log.Warning("Settings store: cannot create a store in memory (" + DescribeError(db, code) +
                    "); every read yields its default");
        Close(db);
        db = nullptr;
    }
    return std::unique_ptr<SettingsStore>(new SqliteSettingsStore(db, {}, log));
}

SqliteSettingsStore::SqliteSettingsStore(sqlite3* db, fs::path path, Log& log)
    : m_db(db), m_path(std::move(path)), m_log(&log) {
    if (m_db == nullptr) return;
    constexpr std::array<const char*, STATEMENT_COUNT> SQL = {
        "BEGIN IMMEDIATE",
        "COMMIT",
        "SELECT kind, value FROM settings WHERE key = ?1",
        "SELECT kind, value, key FROM settings ORDER BY key",
        "INSERT OR REPLACE INTO settings(key, kind, value) VALUES (?1, ?2, ?3)",
        "DELETE FROM settings WHERE key = ?1",
        "DELETE FROM settings",
    };
    for (std::size_t i = 0; i < SQL.size(); ++i) {
        if (sqlite3_prepare_v3(m_db, SQL[i], -1, SQLITE_PREPARE_PERSISTENT, &m_statements[i], nullptr) != SQLITE_OK) {
            Warn(std::string("cannot prepare \"") + SQL[i] + "\"", "", true);
        }
    }
}

SqliteSettingsStore::~SqliteSettingsStore() {
    Commit();
    for (sqlite3_stmt* statement : m_statements) sqlite3_finalize(statement);
    Close(m_db);
}

int SqliteSettingsStore::GetInt(std::string_view key, int missing) const {
    std::optional<Entry> entry = Read(key);
    return entry && entry->kind == Kind::Int ? entry->i : missing;
}

float SqliteSettingsStore::GetFloat(std::string_view key, float missing) const {
    std::optional<Entry> entry = Read(key);
    return entry && entry->kind == Kind::Float ? entry->f : missing;
}

std::string SqliteSettingsStore::GetString(std::string_view key, std::string_view missing) const {
    std::optional<Entry> entry = Read(key);
    return entry && entry->kind == Kind::String ? std::move(entry->s) : std::string(missing);
}

bool SqliteSettingsStore::HasKey(std::string_view key) const { return Read(key).has_value(); }

std::optional<SettingsStore::Kind> SqliteSettingsStore::KindOf(std::string_view key) const {
    std::optional<Entry> entry = Read(key);
    if (!entry) return std::nullopt;
    return entry->kind;
}

std::vector<SettingsStore::Entry> SqliteSettingsStore::All() const {
    std::vector<Entry> entries;
    sqlite3_stmt* statement = m_statements[SELECT_ALL];
    if (statement == nullptr) return entries;
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        std::optional<Entry> entry = Decode(statement, ColumnText(statement, 2));
        if (entry) entries.push_back(std::move(*entry));
    }
    if (code != SQLITE_DONE) Warn("cannot list the keys", "", true);
    sqlite3_reset(statement);
    return entries;
}

void SqliteSettingsStore::SetInt(std::string_view key, int value) {
    sqlite3_stmt* statement = BeginWrite(UPSERT, key);
    if (statement == nullptr) return;
    sqlite3_bind_int(statement, 2, static_cast<int>(Kind::Int));
    sqlite3_bind_int(statement, 3, value);
    FinishWrite(statement, key);
}

void SqliteSettingsStore::SetFloat(std::string_view key, float value) {
    sqlite3_stmt* statement = BeginWrite(UPSERT, key);
    if (statement == nullptr) return;
    sqlite3_bind_int(statement, 2, static_cast<int>(Kind::Float));
    // SQLite turns a NaN into NULL; Decode turns it back.
    sqlite3_bind_double(statement, 3, static_cast<double>(value));
    FinishWrite(statement, key);
}

void SqliteSettingsStore::SetString(std::string_view key, std::string_view value) {
    sqlite3_stmt* statement = BeginWrite(UPSERT, key);
    if (statement == nullptr) return;
    sqlite3_bind_int(statement, 2, static_cast<int>(Kind::String));
    BindText(statement, 3, value);
    FinishWrite(statement, key);
}

void SqliteSettingsStore::DeleteKey(std::string_view key) {
    if (sqlite3_stmt* statement = BeginWrite(DELETE_ONE, key)) FinishWrite(statement, key);
}

void SqliteSettingsStore::DeleteAll() {
    if (sqlite3_stmt* statement = BeginWrite(DELETE_ALL, "")) FinishWrite(statement, "");
}

void SqliteSettingsStore::Save() { Commit(); }

void SqliteSettingsStore::CommitFrame() { Commit(); }

std::optional<SettingsStore::Entry> SqliteSettingsStore::Read(std::string_view key) const {
    sqlite3_stmt* statement = m_statements[SELECT_ONE];
    if (statement == nullptr) return std::nullopt;
    BindText(statement, 1, key);
    std::optional<Entry> entry;
    int code = sqlite3_step(statement);
    if (code == SQLITE_ROW) {
        entry = Decode(statement, key);
    } else if (code != SQLITE_DONE) {
        Warn("cannot read", key, true);
    }
    sqlite3_reset(statement);
    return entry;
}

std::optional<SettingsStore::Entry> SqliteSettingsStore::Decode(sqlite3_stmt* row, std::string_view key) const {
    // Only another program's writes can break these rules; such a value reads as missing.
    Entry entry;
    entry.key = key;
    int type = sqlite3_column_type(row, 1);
    switch (sqlite3_column_int64(row, 0)) {
        case static_cast<int>(Kind::Int): {
            sqlite3_int64 value = sqlite3_column_int64(row, 1);
            if (type != SQLITE_INTEGER || value < std::numeric_limits<int>::min() ||
                value > std::numeric_limits<int>::max()) {
                break;
            }
            entry.kind = Kind::Int;
            entry.i = static_cast<int>(value);
            return entry;
        }
        case static_cast<int>(Kind::Float):
            if (type != SQLITE_FLOAT && type != SQLITE_NULL) break;
            entry.kind = Kind::Float;
            entry.f = type == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                          : static_cast<float>(sqlite3_column_double(row, 1));
            return entry;
        case static_cast<int>(Kind::String):
            if (type != SQLITE_TEXT) break;
            entry.kind = Kind::String;
            entry.s = ColumnText(row, 1);
            return entry;
        default:
            break;
    }
    if (m_unreadableKeys.emplace(key).second) Warn("holds a value of no known kind; it reads as missing", key, false);
    return std::nullopt;
}

sqlite3_stmt* SqliteSettingsStore::BeginWrite(Statement statement, std::string_view key) {
    sqlite3_stmt* write = m_statements[statement];
    if (write == nullptr) return nullptr;
    // One transaction per frame: the first write opens it, CommitFrame closes it.
    if (sqlite3_get_autocommit(m_db) != 0) {
        sqlite3_stmt* begin = m_statements[BEGIN];
        if (begin == nullptr || sqlite3_step(begin) != SQLITE_DONE) {
            Warn("cannot start a transaction; this write commits on its own", key, true);
        }
        if (begin != nullptr) sqlite3_reset(begin);
    }
    if (sqlite3_bind_parameter_count(write) > 0) BindText(write, 1, key);
    // A row written anew may be damaged anew, and then deserves a warning of its own.
    if (statement == DELETE_ALL) {
        m_unreadableKeys.clear();
    } else if (auto found = m_unreadableKeys.find(key); found != m_unreadableKeys.end()) {
        m_unreadableKeys.erase(found);
    }
    return write;
}

void SqliteSettingsStore::FinishWrite(sqlite3_stmt* statement, std::string_view key) {
    if (sqlite3_step(statement) != SQLITE_DONE) Warn("cannot write", key, true);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

void SqliteSettingsStore::Commit() {
    if (m_db == nullptr || sqlite3_get_autocommit(m_db) != 0) return;
    sqlite3_stmt* commit = m_statements[COMMIT];
    if (commit == nullptr) return;
    // A failed commit leaves the transaction open, so the next frame tries again.
    if (sqlite3_step(commit) != SQLITE_DONE) Warn("cannot commit", "", true);
    sqlite3_reset(commit);
}

void SqliteSettingsStore::Warn(std::string_view what, std::string_view key, bool withSqliteError) const {
    std::string text = "Settings store: ";
    // A key is data too, and may come from another program.
    if (!key.empty()) text += "key " + QuoteForLog(key) + " ";
    text += what;
    if (withSqliteError && m_db != nullptr) text += std::string(": ") + sqlite3_errmsg(m_db);
    m_log->Warning(text);
}

}  // namespace engine
