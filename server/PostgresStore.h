#pragma once
// The store in a PostgreSQL database that several server processes share. Each process keeps a
// few connections, lent to one request at a time; a broken one is opened again on its next use.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <pqxx/connection>
#include <string>
#include <vector>

#include "server/BestListener.h"
#include "server/SqlStore.h"

namespace server {

class PostgresStore : public SqlStore {
public:
    // `url` is a libpq connection URI ("postgresql://user@host:port/database").
    PostgresStore(std::string url, const engine::Clock& clock, int connections = 4);
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

protected:
    void InTransaction(const std::function<void(SqlSession&)>& work) override;
    std::span<const sql::Migration> Migrations() const override;
    void LockForMigration(SqlSession& session) override;
    // The other processes' raised bests, on a channel of this schema's own.
    void FollowOthers() override;
    void Announce(SqlSession& session, const BestChange& change) override;

private:
    std::unique_ptr<pqxx::connection> Borrow();
    void GiveBack(std::unique_ptr<pqxx::connection> connection);

    std::string m_url;
    std::mutex m_mutex;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<pqxx::connection>> m_idle;
    int m_lent = 0;
    int m_capacity;
    std::string m_channel;
    // Last, so that it stops before the connections it rebuilds from go.
    std::unique_ptr<BestListener> m_listener;
};

}  // namespace server
