/*
 * Runs the store's transactions on one SQLite connection, held by one process at a time through a
 * lock file beside the database. Every operation ends up in Transact, which takes the mutex,
 * begins, lends the connection to the work as a SqliteSession and then commits or rolls back. The
 * session and the progress handler share m_bound: the session sets a deadline before each
 * statement, and the handler interrupts the statement once it has passed. Failures go through
 * Fail, which sorts them into the service's faults.
 */
#include "server/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "server/ServiceError.h"

namespace server {

namespace {

// Checked every so many steps of SQLite's machine.
constexpr int PROGRESS_STEPS = 1000;

// Busy and locked come back once the busy timeout has passed; interrupted, past the deadline.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    // The message and code belong to the connection's latest call, so both are read before
    // anything else touches it.
    const std::string message = "store: " + what + ": " + sqlite3_errmsg(db);
    const int code = sqlite3_extended_errcode(db);
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 5,
    // which is SQLITE_BUSY.
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_INTERRUPT:
            throw ServiceError(ServiceFault::Unavailable, message);
        default:
            break;
    }
    // These need the extended code, since the primary one is the same for a broken foreign key,
    // which is no conflict but an error.
    if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) {
        throw ServiceError(ServiceFault::Conflict, message);
    }
    throw std::runtime_error(message);
}

// SQLite's progress callback: anything but 0 stops the running statement with SQLITE_INTERRUPT,
// which Fail reports as Unavailable.
int PastDeadline(void* bound) {
    return std::chrono::steady_clock::now() > static_cast<SqliteStore::Bound*>(bound)->deadline ? 1 : 0;
}

// The times are REAL seconds since 1970 already (migration 5): both functions return them.
void SameTime(sqlite3_context* context, int, sqlite3_value** values) { sqlite3_result_value(context, values[0]); }

// Lives only as long as one transaction's work and owns neither the connection nor the bound.
class SqliteSession : public SqlSession {
public:
    SqliteSession(sqlite3* db, SqliteStore::Bound& bound) : m_db(db), m_bound(bound) {}

    std::vector<SqlRow> Run(std::string_view statement, const std::vector<SqlValue>& params) override {
        // The time is counted afresh for each statement, so a transaction of several may take
        // longer than one timeout in all.
        m_bound.deadline = m_bound.unbounded ? std::chrono::steady_clock::time_point::max()
                                             : std::chrono::steady_clock::now() + m_bound.timeout;
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(m_db, statement.data(), static_cast<int>(statement.size()), &raw, nullptr) !=
            SQLITE_OK) {
            Fail(m_db, "cannot prepare a statement");
        }
        // Finalizes the statement also when binding or stepping throws; one left open would keep
        // sqlite3_close from closing the connection.
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
        for (std::size_t i = 0; i < params.size(); ++i) Bind(raw, i, params[i]);
        std::vector<SqlRow> rows;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(raw)) == SQLITE_ROW) rows.push_back(Row(raw));
        // The loop ends on anything that is not a row, so only SQLITE_DONE means the rows are
        // complete; a timeout or a broken constraint shows up here.
        if (step != SQLITE_DONE) Fail(m_db, "a statement failed");
        return rows;
    }

    void RunScript(std::string_view statements) override {
        // sqlite3_exec needs a terminated string, which a string_view does not promise.
        const std::string text(statements);
        char* error = nullptr;
        // A migration may have to rewrite whole tables, so no deadline applies.
        m_bound.deadline = std::chrono::steady_clock::time_point::max();
        if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            sqlite3_free(error);
            Fail(m_db, "a migration failed");
        }
    }

private:
    void Bind(sqlite3_stmt* stmt, std::size_t i, const SqlValue& value) {
        // SQLite takes $1 as a name, not a position, so the index is looked up: in a statement
        // that mentions $2 before $1, $2 has index 1. params[0] is bound to "$1" wherever and
        // however often it occurs.
        const std::string name = "$" + std::to_string(i + 1);
        const int index = sqlite3_bind_parameter_index(stmt, name.c_str());
        if (index == 0) return;  // a parameter the statement does not use
        int rc = SQLITE_OK;
        if (const auto* number = std::get_if<std::int64_t>(&value)) {
            rc = sqlite3_bind_int64(stmt, index, *number);
        } else if (const auto* real = std::get_if<double>(&value)) {
            rc = sqlite3_bind_double(stmt, index, *real);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
            rc = sqlite3_bind_text(stmt, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(stmt, index);
        }
        if (rc != SQLITE_OK) Fail(m_db, "cannot bind a parameter");
    }

    static SqlRow Row(sqlite3_stmt* stmt) {
        SqlRow row;
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    row.emplace_back(std::int64_t{sqlite3_column_int64(stmt, c)});
                    break;
                case SQLITE_FLOAT:
                    row.emplace_back(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_NULL:
                    row.emplace_back(nullptr);
                    break;
                default: {
                    // The text is fetched before its length, because fetching may convert the
                    // value and change the byte count. Using the count keeps texts with zero bytes
                    // inside whole.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    row.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
                }
            }
        }
        return row;
    }

    sqlite3* m_db;
    SqliteStore::Bound& m_bound;
};

}  // namespace

// The lock is taken before the database is opened, so a second process fails at once without
// touching the data.
SqliteStore::SqliteStore(const std::filesystem::path& file, const engine::Clock& clock, const StoreSettings& settings)
    : SqlStore(clock), m_bound{std::chrono::milliseconds(settings.statementTimeoutMs)} {
    // A bare file name has no parent, and there is no directory to make.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    const std::string lockFile = file.string() + ".lock";
    // The lock is on a file of its own ("x.db" gets "x.db.lock"), apart from SQLite's locks on the
    // database. O_CLOEXEC keeps a program started from here from holding it on. The file stays
    // behind on exit, but the lock ends with its descriptor, even after a crash.
    m_lock = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_lock < 0) throw std::runtime_error("store: cannot open " + lockFile);
    // No destructor runs for a constructor that throws: the file and its lock are let go here.
    try {
        if (::flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
            throw std::runtime_error("store: another server process already serves " + file.string() +
                                     "; several processes need PostgreSQL (--database postgresql://…)");
        }
        Open(file, settings);
    } catch (...) {
        Close();
        throw;
    }
}

SqliteStore::~SqliteStore() { Close(); }

void SqliteStore::Open(const std::filesystem::path& file, const StoreSettings& settings) {
    // NOMUTEX leaves out SQLite's own locking of the connection, so every use once the store is
    // built must hold m_mutex, as Transact does.
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still gives a handle, which holds the message; the constructor's
        // Close lets it go.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        throw std::runtime_error("store: cannot open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(m_db, settings.statementTimeoutMs);
    // The handler keeps the address of m_bound, so the store must stay where it is in memory while
    // the connection is open.
    sqlite3_progress_handler(m_db, PROGRESS_STEPS, PastDeadline, &m_bound);
    AddTimeFunctions();
    Exec("PRAGMA journal_mode = WAL");
    // An answered submission must survive a crash of the machine, not only of the process.
    Exec("PRAGMA synchronous = FULL");
    // SQLite leaves foreign keys unchecked unless each connection asks for them.
    Exec("PRAGMA foreign_keys = ON");
}

// Works on a half-built store and when called twice: sqlite3_close ignores null. The database is
// closed before the lock, so no other process gets in while it is still open.
void SqliteStore::Close() {
    sqlite3_close(m_db);
    m_db = nullptr;
    if (m_lock >= 0) ::close(m_lock);
    m_lock = -1;
}

// Lets statements written for PostgreSQL's to_timestamp run here unchanged: 1700000000.5 goes in
// and comes out as it is.
void SqliteStore::AddTimeFunctions() {
    for (const char* name : {"to_timestamp", "epoch_seconds"}) {
        if (sqlite3_create_function(m_db, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, SameTime, nullptr,
                                    nullptr) != SQLITE_OK) {
            Fail(m_db, "cannot add the time functions");
        }
    }
}

// Sets no deadline of its own but runs under the one last set, which is why Transact lifts it
// before the commit.
void SqliteStore::Exec(const char* statement) {
    if (sqlite3_exec(m_db, statement, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(m_db, statement);
}

void SqliteStore::InTransaction(const std::function<void(SqlSession&)>& work) { Transact(work, false); }

void SqliteStore::InMigration(const std::function<void(SqlSession&)>& work) { Transact(work, true); }

void SqliteStore::Transact(const std::function<void(SqlSession&)>& work, bool checkForeignKeys) {
    // Waits for another thread's transaction no longer than the statement timeout.
    std::unique_lock lock(m_mutex, m_bound.timeout);
    if (!lock) throw ServiceError(ServiceFault::Unavailable, "store: the database stayed busy");
    m_lent = true;
    m_bound.unbounded = false;
    // Outside a transaction: SQLite ignores the pragma inside one.
    if (checkForeignKeys) Exec("PRAGMA foreign_keys = OFF");
    try {
        // Takes the write lock at the start, so work that reads and then writes, like DealFor,
        // cannot find halfway through that another writer came first.
        Exec("BEGIN IMMEDIATE");
        try {
            SqliteSession session(m_db, m_bound);
            work(session);
            if (checkForeignKeys && !session.Run("PRAGMA foreign_key_check", {}).empty()) {
                throw std::runtime_error("store: a migration left rows whose references are gone");
            }
            // The bound is the statements'; the commit is never cut short for the work around them.
            m_bound.deadline = std::chrono::steady_clock::time_point::max();
            Exec("COMMIT");
        } catch (...) {
            // If the work failed on its deadline, that deadline has passed and would interrupt the
            // rollback too.
            m_bound.deadline = std::chrono::steady_clock::time_point::max();
            // The result is ignored: SQLite may have rolled back by itself already, and the first
            // error is the one to pass on.
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (...) {
        if (checkForeignKeys) sqlite3_exec(m_db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        m_lent = false;
        throw;
    }
    if (checkForeignKeys) Exec("PRAGMA foreign_keys = ON");
    m_lent = false;
}

bool SqliteStore::HasVersionTable(SqlSession& session) {
    return AsInt(session.Run(sql::SQLITE_HAS_VERSION_TABLE, {}).at(0).at(0)) != 0;
}

}  // namespace server
