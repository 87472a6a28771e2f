#include "server/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>

namespace server {

namespace {

constexpr std::array<sql::Migration, 4> MIGRATIONS = {{
    {1,
     "CREATE TABLE players (id INTEGER PRIMARY KEY, selector TEXT NOT NULL UNIQUE, "
     "token_hash TEXT NOT NULL, name TEXT NOT NULL, created_at REAL NOT NULL);"
     "CREATE TABLE submissions (id INTEGER PRIMARY KEY, player_id INTEGER NOT NULL REFERENCES players (id), "
     "level INTEGER NOT NULL, level_hash TEXT NOT NULL, score INTEGER NOT NULL, stars INTEGER NOT NULL, "
     "replay_hash TEXT NOT NULL, received_at REAL NOT NULL);"
     "CREATE TABLE best_scores (player_id INTEGER NOT NULL REFERENCES players (id), level INTEGER NOT NULL, "
     "level_hash TEXT NOT NULL, score INTEGER NOT NULL, stars INTEGER NOT NULL, reached_at REAL NOT NULL, "
     "PRIMARY KEY (player_id, level));"},
    {2,
     "CREATE INDEX best_scores_by_level ON best_scores (level, score DESC, reached_at);"
     "CREATE INDEX submissions_by_player ON submissions (player_id);"},
    // Boards the server deals; a play ranks only on one. Scores kept before stay, not dealt;
    // a replay is reported once (replays accepted before may repeat, as they did then).
    {3,
     "CREATE TABLE deals (id INTEGER PRIMARY KEY, player_id INTEGER NOT NULL REFERENCES players (id), "
     "level INTEGER NOT NULL, seed TEXT NOT NULL, state INTEGER NOT NULL, issued_at REAL NOT NULL, "
     "replay_hash TEXT, answer TEXT);"
     "CREATE UNIQUE INDEX deals_open ON deals (player_id, level) WHERE state = 0;"
     "CREATE UNIQUE INDEX deals_by_seed ON deals (player_id, level, seed);"
     "CREATE INDEX deals_latest ON deals (player_id, level, id);"
     "ALTER TABLE submissions ADD COLUMN deal_id INTEGER REFERENCES deals (id);"
     "ALTER TABLE submissions ADD COLUMN won INTEGER NOT NULL DEFAULT 1;"
     "CREATE UNIQUE INDEX submissions_by_replay ON submissions (replay_hash) WHERE deal_id IS NOT NULL;"
     "ALTER TABLE best_scores ADD COLUMN dealt INTEGER NOT NULL DEFAULT 0;"
     "ALTER TABLE players ADD COLUMN folded_name TEXT;",
     SqlStore::FoldNames},
    // A name is unique as a player reads it.
    {4, "CREATE UNIQUE INDEX players_by_folded_name ON players (folded_name);"},
}};

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error("store: " + what + ": " + sqlite3_errmsg(db));
}

class SqliteSession : public SqlSession {
public:
    explicit SqliteSession(sqlite3* db) : m_db(db) {}

    std::vector<SqlRow> Run(std::string_view statement, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(m_db, statement.data(), static_cast<int>(statement.size()), &raw, nullptr) !=
            SQLITE_OK) {
            Fail(m_db, "cannot prepare a statement");
        }
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
        for (std::size_t i = 0; i < params.size(); ++i) Bind(raw, i, params[i]);
        std::vector<SqlRow> rows;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(raw)) == SQLITE_ROW) rows.push_back(Row(raw));
        if (step != SQLITE_DONE) Fail(m_db, "a statement failed");
        return rows;
    }

    void RunScript(std::string_view statements) override {
        const std::string text(statements);
        char* error = nullptr;
        if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw std::runtime_error("store: a migration failed: " + message);
        }
    }

private:
    void Bind(sqlite3_stmt* stmt, std::size_t i, const SqlValue& value) {
        const std::string name = "$" + std::to_string(i + 1);
        const int index = sqlite3_bind_parameter_index(stmt, name.c_str());
        if (index == 0) return;  // a parameter the statement does not use
        int rc = SQLITE_OK;
        if (const auto* number = std::get_if<std::int64_t>(&value)) {
            rc = sqlite3_bind_int64(stmt, index, *number);
        } else if (const auto* real = std::get_if<double>(&value)) {
            rc = sqlite3_bind_double(stmt, index, *real);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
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
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    row.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
                }
            }
        }
        return row;
    }

    sqlite3* m_db;
};

}  // namespace

SqliteStore::SqliteStore(const std::filesystem::path& file, const engine::Clock& clock) : SqlStore(clock) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    const std::string lockFile = file.string() + ".lock";
    m_lock = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_lock < 0) throw std::runtime_error("store: cannot open " + lockFile);
    if (::flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_lock);
        throw std::runtime_error("store: another server process already serves " + file.string() +
                                 "; several processes need PostgreSQL (--database postgresql://…)");
    }
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        ::close(m_lock);
        throw std::runtime_error("store: cannot open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(m_db, 5000);
    Exec("PRAGMA journal_mode = WAL");
    // An answered submission must survive a crash of the machine, not only of the process.
    Exec("PRAGMA synchronous = FULL");
    Exec("PRAGMA foreign_keys = ON");
}

SqliteStore::~SqliteStore() {
    sqlite3_close(m_db);
    ::close(m_lock);
}

void SqliteStore::Exec(const char* statement) {
    if (sqlite3_exec(m_db, statement, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(m_db, statement);
}

void SqliteStore::InTransaction(const std::function<void(SqlSession&)>& work) {
    std::lock_guard lock(m_mutex);
    Exec("BEGIN IMMEDIATE");
    try {
        SqliteSession session(m_db);
        work(session);
        Exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::span<const sql::Migration> SqliteStore::Migrations() const { return MIGRATIONS; }

}  // namespace server
