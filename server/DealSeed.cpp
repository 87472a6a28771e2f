/*
 * Packs eight random bytes into one 64-bit number, first byte highest, and throws when the source
 * fails rather than dealing from zeros.
 */
#include "server/DealSeed.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace server {

std::uint64_t DealSeed::Draw() {
    std::array<unsigned char, 8> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("deal: the system's random source failed");
    }
    std::uint64_t seed = 0;
    for (unsigned char b : bytes) seed = (seed << 8) | b;
    return seed;
}

}  // namespace server
