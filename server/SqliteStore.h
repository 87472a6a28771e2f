#pragma once
// The store in one SQLite file, for one server host: WAL mode, every commit synced before the
// answer goes out. One connection, taken in turn by the request threads. One process owns the
// file (a lock on FILE.lock beside it), since its rank index is told only of its own plays;
// several processes need PostgreSQL.

#include <filesystem>
#include <mutex>

#include "server/SqlStore.h"

struct sqlite3;

namespace server {

class SqliteStore : public SqlStore {
public:
    // Creates the file and its folder when missing; throws when another store holds it.
    SqliteStore(const std::filesystem::path& file, const engine::Clock& clock);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

protected:
    void InTransaction(const std::function<void(SqlSession&)>& work) override;
    std::span<const sql::Migration> Migrations() const override;
    void LockForMigration(SqlSession&) override {}

private:
    void Exec(const char* statement);

    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    int m_lock = -1;
};

}  // namespace server
