#pragma once
// The services server's options, from one table: each has its flag, its environment variable
// (ORBITA_SERVICES_…), its default, its range and its help, and `--help` prints them all. A flag
// beats its variable; an unknown option or a value out of range is refused by name.

#include <map>
#include <string>
#include <vector>

#include "server/ListenerSettings.h"
#include "server/ServicesRouter.h"
#include "server/StoreSettings.h"

namespace server {

struct ServerOptions {
    // Where and how connections are taken; loopback by default, a reverse proxy faces the network.
    ListenerSettings listener;
    // Empty: the SQLite file in the user's data folder.
    std::string database;
    std::string assetsDir;
    // Empty: one JSON line a request on stderr.
    std::string accessLog;
    HttpSettings http;
    // Replays played at once, as asked (VerificationSlots is how many may); more submissions are
    // answered 503.
    int verifications = 1;
    // For the stores to take: connections to PostgreSQL, and how long a statement may run.
    StoreSettings store;
    // ORBITA_SERVICES_ variables that name no option, for a warning.
    std::vector<std::string> unknownVariables;

    enum class Outcome { Run, Help, Refused };
    using Environment = std::map<std::string, std::string>;

    ServerOptions();
    // The verifications, at most one fewer than the workers: a worker is always left for
    // everything else, so that a burst of replays cannot hold every one.
    int VerificationSlots() const;
    // Reads `environment` (the process's ORBITA_SERVICES_ variables), then `args` over it.
    static Outcome Parse(const std::vector<std::string>& args, const Environment& environment, ServerOptions& out,
                         std::string& error);
    // The ORBITA_SERVICES_ variables of `envp` (main's third argument, or environ).
    static Environment FromEnvironment(char** envp);
    // The table, as --help prints it.
    static std::string Help();
};

}  // namespace server
