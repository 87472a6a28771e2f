#pragma once
// A budget kept in the PostgreSQL database, so that every server process on it spends from the
// same buckets: each spend is one statement that earns back, checks and spends at once.
// The buckets count time on the database's clock, the one clock every process shares; the
// `now` a caller gives only paces how often this process forgets idle buckets.

#include <mutex>
#include <optional>
#include <string>

#include "server/RateLimit.h"

namespace server {

class PostgresStore;

class StoreRateLimit : public RateLimit {
public:
    StoreRateLimit(PostgresStore& store, std::string name, double burst, double perSecond);

    // Throws ServiceError Unavailable while the database does not answer.
    bool Spend(const std::string& key, double cost, double now) override;

private:
    // Seconds between two prunings by this process.
    static constexpr double PRUNE_EVERY = 60;

    PostgresStore& m_store;
    std::string m_name;
    double m_burst;
    double m_perSecond;
    std::mutex m_mutex;
    std::optional<double> m_prunedAt;
};

}  // namespace server
