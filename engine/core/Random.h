#pragma once
// The engine's one random source. Seedable so that a run is replayable; the mapping from raw
// bits to ranges is our own so that every compiler draws the same numbers.

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed) {
        m_gen.seed(seed);
        m_draws = 0;
    }
    // Raw draws taken since the last seeding: a replay's checks note it, so that one draw more
    // or less than the recording took shows at once.
    std::uint64_t Draws() const { return m_draws; }

    // An integer from a up to, not including, b. Yields a when b <= a.
    int Range(int a, int b);
    // A float from a to b, both ends included.
    float Range(float a, float b);
    // A float in [0, 1], both ends included.
    float Value();

private:
    std::uint64_t Next() {
        ++m_draws;
        return m_gen();
    }
    std::mt19937_64 m_gen;
    std::uint64_t m_draws = 0;
};

}  // namespace engine
