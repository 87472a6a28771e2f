#pragma once
// A budget by key (an address, a token's selector): each key may spend `burst` at once and earns
// `perSecond` back. Kept in one process (RateLimiter) or where every server process sees it.

#include <string>

namespace server {

class RateLimit {
public:
    virtual ~RateLimit() = default;
    // Spends `cost` of `key`'s budget at `now` (seconds on any steady clock shared by whoever
    // spends it); false, spending nothing, when not so much is left. A negative cost gives that
    // much back (what was spent on work that did not happen); the burst still caps the budget.
    virtual bool Spend(const std::string& key, double cost, double now) = 0;
};

}  // namespace server
