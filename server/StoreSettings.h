#pragma once
// How a store talks to its database, from the server's options.

namespace server {

struct StoreSettings {
    // The longest any statement may take, waiting for a lock or a connection included; past it
    // the call fails as the database being unavailable. A migration has no bound.
    int statementTimeoutMs = 5000;
    // PostgreSQL: the connections this process keeps.
    int connections = 4;
};

}  // namespace server
