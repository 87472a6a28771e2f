#pragma once
// Token buckets by key (an address, a token's selector): each key may spend `burst` requests at
// once and earns `perSecond` back. The caller gives the time, so tests step it by hand.

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimiter {
public:
    RateLimiter(double burst, double perSecond) : m_burst(burst), m_perSecond(perSecond) {}

    // Spends one request of `key` at `now` (seconds on any steady clock); false when none is left.
    bool Allow(const std::string& key, double now);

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
