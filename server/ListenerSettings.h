#pragma once
// How the services' listener takes connections: where, how many, and how long a request may
// take to arrive.

#include <cstddef>
#include <string>
#include <vector>

namespace server {

struct ListenerSettings {
    // Loopback only by default; a reverse proxy in front faces the network. "::1" adds IPv6.
    std::vector<std::string> hosts{"127.0.0.1"};
    // 0 takes a port the system picks.
    int port = 8787;
    // Threads that answer requests; the sockets are read by one thread of their own.
    int workers = 8;
    // Complete requests waiting for a worker; past it a request is answered 503 at once.
    std::size_t maxQueued = 256;
    int maxConnections = 10'000;
    int maxConnectionsPerAddress = 64;
    // From a request's first byte to its last: a client that sends slower is closed.
    double requestSeconds = 10;
    // How long a kept-alive connection may wait for its next request.
    double idleSeconds = 30;
    // How long an answer may take to leave.
    double writeSeconds = 10;
    std::size_t maxHeaderBytes = 16 * 1024;
    std::size_t maxBodyBytes = 1024 * 1024;
    // On stop: how long requests in flight may take to finish before their sockets are closed.
    double drainSeconds = 30;
};

}  // namespace server
