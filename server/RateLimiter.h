#pragma once
// Token buckets by key (an address, a token's selector): each key may spend `burst` requests at
// once and earns `perSecond` back. The caller gives the time, so tests step it by hand.

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/RateLimit.h"

namespace server {

// In this process only.
class RateLimiter : public RateLimit {
public:
    RateLimiter(double burst, double perSecond) : m_burst(burst), m_perSecond(perSecond) {}

    bool Spend(const std::string& key, double cost, double now) override;
    // Spends one request.
    bool Allow(const std::string& key, double now) { return Spend(key, 1.0, now); }

private:
    struct Bucket {
        double tokens;
        double at;
    };
    // Forgets keys whose buckets are full again, so that many addresses cannot fill the memory.
    void Prune(double now);

    static constexpr std::size_t MAX_KEYS = 100'000;
    double m_burst;
    double m_perSecond;
    std::mutex m_mutex;
    std::unordered_map<std::string, Bucket> m_buckets;
};

}  // namespace server
