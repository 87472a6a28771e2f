/*
 * Spends from buckets kept in the database, and at intervals has the idle ones of its name
 * deleted.
 */
#include "server/StoreRateLimit.h"

#include "server/PostgresStore.h"

namespace server {

StoreRateLimit::StoreRateLimit(PostgresStore& store, std::string name, double burst, double perSecond)
    : m_store(store), m_name(std::move(name)), m_burst(burst), m_perSecond(perSecond) {}

bool StoreRateLimit::Spend(const std::string& key, double cost, double now) {
    const bool spent = m_store.SpendShared(m_name, key, cost, m_burst, m_perSecond);
    bool prune = false;
    {
        std::lock_guard lock(m_mutex);
        // The first spend only starts the interval, so a new process prunes nothing for 60
        // seconds. The mutex lets one thread claim each pruning.
        if (!m_prunedAt || now - *m_prunedAt >= PRUNE_EVERY) {
            prune = m_prunedAt.has_value();
            m_prunedAt = now;
        }
    }
    // A bucket idle long enough to fill again holds nothing worth keeping.
    if (prune && m_perSecond > 0) m_store.PruneShared(m_name, m_burst / m_perSecond);
    return spent;
}

}  // namespace server
