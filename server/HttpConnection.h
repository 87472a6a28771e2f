#pragma once
// One accepted socket as the listener's loop keeps it: what has arrived, what is still to leave,
// and the one deadline its current phase runs against.

#include <cstddef>
#include <cstdint>
#include <string>

namespace server {

struct HttpConnection {
    enum class Phase {
        // Waiting for a request or reading one.
        Reading,
        // A worker has its request; nothing is read meanwhile, so answers leave in order.
        Handling,
        Writing,
        // The answer is out and the write side shut: what the client still sends is dropped
        // until it closes, so that a close never resets the answer away.
        Lingering,
    };

    int fd = -1;
    std::uint64_t id = 0;
    std::string peer;
    Phase phase = Phase::Reading;
    std::string in;
    std::string out;
    std::size_t sent = 0;
    // How far `in` was searched for the end of a head, and the bytes the request needs once its
    // head is read: a request that arrives a byte at a time is not parsed again for each byte.
    std::size_t scanned = 0;
    std::size_t needed = 0;
    double deadline = 0;
    bool closeAfterWrite = false;
    bool sentContinue = false;
    // The epoll events the loop watches for it now.
    std::uint32_t events = 0;
};

}  // namespace server
