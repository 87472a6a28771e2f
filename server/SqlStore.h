#pragma once
// The store's rules written once over SQL: what both the SQLite and the PostgreSQL store do,
// given a transaction on one connection. The schema's steps are server/migrations/*.sql.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "server/Store.h"
#include "server/StoreSql.h"

namespace engine {
class Clock;
}

namespace server {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using SqlRow = std::vector<SqlValue>;

// One connection inside one transaction.
class SqlSession {
public:
    virtual ~SqlSession() = default;
    // One statement, its parameters bound by number ($1 is params[0]).
    virtual std::vector<SqlRow> Run(std::string_view statement, const std::vector<SqlValue>& params) = 0;
    // Several statements without parameters: a migration.
    virtual void RunScript(std::string_view statements) = 0;
};

class SqlStore : public Store {
public:
    explicit SqlStore(const engine::Clock& clock) : m_clock(clock) {}

    void Migrate() override;
    // Brings the schema up to `version` only: a store as an older server left it, for the tests
    // of the migrations. Each step commits on its own with its row in schema_migrations.
    void MigrateTo(int version);
    int SchemaVersion() override;
    std::unique_ptr<RateLimit> SharedLimit(const std::string& name, double burst, double perSecond) override;
    bool Healthy() override;
    std::optional<std::int64_t> AddPlayer(const std::string& selector, const std::string& tokenHash,
                                          const std::string& name) override;
    std::optional<PlayerRecord> FindPlayer(const std::string& selector) override;
    Deal DealFor(std::int64_t playerId, int level, std::int64_t after, std::uint64_t freshSeed) override;
    std::optional<DealRecord> FindDeal(std::int64_t playerId, int level, std::uint64_t seed) override;
    ReportOutcome ReportPlay(const ScoreRecord& score,
                             const std::function<std::string(const RecordedScore&)>& answerOf) override;
    BoardView Board(std::optional<int> level, std::optional<std::int64_t> playerId, int top, int neighbours) override;
    std::int64_t Total(std::int64_t playerId) override;
    bool HasSubmission(std::int64_t submission) override;

    static std::int64_t AsInt(const SqlValue& value);
    static std::string AsText(const SqlValue& value);
    // The migration's work that gives every player a folded name, later ones of a name that
    // reads like an earlier one's a number after it ("Ana 2").
    static void FoldNames(SqlSession& session);

protected:
    // Runs `work` in one transaction: committed when it returns, rolled back when it throws.
    virtual void InTransaction(const std::function<void(SqlSession&)>& work) = 0;
    // One step of the schema in its own transaction; a store may loosen its checks around it.
    virtual void InMigration(const std::function<void(SqlSession&)>& work) { InTransaction(work); }
    // "sqlite" or "postgresql": the sections of the migrations this store runs.
    virtual std::string_view Dialect() const = 0;
    virtual bool HasVersionTable(SqlSession& session) = 0;
    // Keeps other server processes out while one migrates, and lifts the statements' time bound.
    virtual void LockForMigration(SqlSession& session) = 0;
    // Seconds since 1970, for the rows' dates.
    double Now() const;
    // 0 without a version table: a database no server has migrated.
    int VersionIn(SqlSession& session);

private:
    const engine::Clock& m_clock;
};

}  // namespace server
