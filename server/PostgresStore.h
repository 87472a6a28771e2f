#pragma once
// The store in a PostgreSQL database that several server processes share. Each process keeps a
// few connections, lent to one request at a time. When the database goes away, its broken
// connections are dropped and new ones opened on the next use, so it serves again once it is
// back; meanwhile calls fail fast as Unavailable (a bounded connect, a bounded wait for a
// connection, a statement timeout on every connection).

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <pqxx/connection>
#include <string>
#include <vector>

#include "server/SqlStore.h"

namespace server {

class PostgresStore : public SqlStore {
public:
    // `url` is a libpq connection URI ("postgresql://user@host:port/database").
    PostgresStore(std::string url, const engine::Clock& clock, const StoreSettings& settings = {});
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    StoreStats Stats() override;
    // Kept in the database (rate_buckets), on the database's clock.
    std::unique_ptr<RateLimit> SharedLimit(const std::string& name, double burst, double perSecond) override;
    // Spends `cost` from bucket (`name`, `key`) in one statement; false, spending nothing, when
    // not so much is left.
    bool SpendShared(const std::string& name, const std::string& key, double cost, double burst, double perSecond);
    // Forgets the buckets of `name` idle for `seconds`.
    void PruneShared(const std::string& name, double seconds);

protected:
    void InTransaction(const std::function<void(SqlSession&)>& work) override;
    std::string_view Dialect() const override { return "postgresql"; }
    bool HasVersionTable(SqlSession& session) override;
    void LockForMigration(SqlSession& session) override;

private:
    std::unique_ptr<pqxx::connection> Borrow();
    void GiveBack(std::unique_ptr<pqxx::connection> connection);
    // After a broken connection the idle ones are most likely broken too.
    void DropIdle();
    std::unique_ptr<pqxx::connection> Open() const;

    std::string m_url;
    std::chrono::milliseconds m_timeout;
    std::mutex m_mutex;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<pqxx::connection>> m_idle;
    int m_lent = 0;
    int m_capacity;
};

}  // namespace server
