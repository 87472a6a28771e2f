/*
 * Spends from token buckets under one mutex, writing a bucket's refill only when its key spends
 * again.
 */
#include "server/RateLimiter.h"

#include <algorithm>

namespace server {

bool RateLimiter::Spend(const std::string& key, double cost, double now) {
    std::lock_guard lock(m_mutex);
    if (m_buckets.size() >= MAX_KEYS) Prune(now);
    auto [it, added] = m_buckets.try_emplace(key, Bucket{m_burst, now});
    Bucket& bucket = it->second;
    if (!added) {
        // With a burst of 10 and 2 a second, 3 tokens become 10 after 4 seconds, not 11.
        bucket.tokens = std::min(m_burst, bucket.tokens + std::max(0.0, now - bucket.at) * m_perSecond);
        bucket.at = now;
    }
    if (bucket.tokens < cost) return false;
    bucket.tokens -= cost;
    return true;
}

void RateLimiter::Prune(double now) {
    std::erase_if(m_buckets, [&](const auto& entry) {
        return entry.second.tokens + (now - entry.second.at) * m_perSecond >= m_burst;
    });
}

}  // namespace server
