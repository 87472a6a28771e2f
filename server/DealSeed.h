#pragma once
// The seed of a dealt board: 64 bits from OpenSSL's random source, so that no one can tell the
// next board from the ones before, and no key needs keeping.

#include <cstdint>

namespace server {

class DealSeed {
public:
    static std::uint64_t Draw();
};

}  // namespace server
