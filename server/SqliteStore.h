#pragma once
// The store in one SQLite file, for one server host: WAL mode, every commit synced before the
// answer goes out. One connection, taken in turn by the request threads. A statement past the
// settings' bound is interrupted; so is a wait for the file's lock or the connection. One process owns
// the file (a lock on FILE.lock beside it), since its rank index is told only of its own plays;
// several processes need PostgreSQL.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>

#include "server/SqlStore.h"

struct sqlite3;

namespace server {

class SqliteStore : public SqlStore {
public:
    // Creates the file and its folder when missing; throws when another store holds it.
    SqliteStore(const std::filesystem::path& file, const engine::Clock& clock, const StoreSettings& settings = {});
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    StoreStats Stats() override { return {m_lent ? 1 : 0, 1}; }

    // When the running statement is interrupted; read by SQLite's progress handler.
    struct Bound {
        std::chrono::milliseconds timeout;
        bool unbounded = false;
        std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    };

protected:
    void InTransaction(const std::function<void(SqlSession&)>& work) override;
    // Without the foreign keys while the tables are made again, all of them checked at its end.
    void InMigration(const std::function<void(SqlSession&)>& work) override;
    std::string_view Dialect() const override { return "sqlite"; }
    bool HasVersionTable(SqlSession& session) override;
    // BEGIN IMMEDIATE already holds the file's write lock; a migration's statements run unbounded.
    void LockForMigration(SqlSession&) override { m_bound.unbounded = true; }

private:
    void Exec(const char* statement);
    void Transact(const std::function<void(SqlSession&)>& work, bool checkForeignKeys);
    void AddTimeFunctions();
    void Open(const std::filesystem::path& file, const StoreSettings& settings);
    // The connection and the file's lock; each once.
    void Close();

    std::timed_mutex m_mutex;
    std::atomic<bool> m_lent = false;
    Bound m_bound;
    sqlite3* m_db = nullptr;
    int m_lock = -1;
};

}  // namespace server
