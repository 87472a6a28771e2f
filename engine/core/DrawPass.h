#pragma once
// While the engine builds a frame's draw list nothing in the scene changes (Draw is const), so
// what a drawable works out from its ancestors (a UI rectangle's layout) can be kept for the
// rest of that pass. Outside a pass Current() is 0 and nothing is kept.

#include <cstdint>

namespace engine {

class DrawPass {
public:
    static std::uint64_t Current() { return s_current; }

    // One pass, for as long as the scope lives; passes never nest.
    class Scope {
    public:
        Scope() { s_current = ++s_last; }
        ~Scope() { s_current = 0; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

private:
    // Per thread: engines on other threads (a server's checks) build their own passes.
    static inline thread_local std::uint64_t s_current = 0;
    static inline thread_local std::uint64_t s_last = 0;
};

}  // namespace engine
