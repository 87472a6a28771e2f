// orbita-services: the game-services server. Checks every submitted replay by playing it again
// and ranks only what it reached itself (docs/services.md).

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <memory>
#include <vector>

#include "engine/platform/SettingsStore.h"
#include "engine/platform/SystemClock.h"
#include "server/AccessLog.h"
#include "server/BoundedVerifier.h"
#include "server/GameReplayVerifier.h"
#include "server/HttpServer.h"
#include "server/ServerOptions.h"
#include "server/ServiceMetrics.h"
#include "server/ServicesApi.h"
#include "server/Store.h"

namespace {

// A signal handler receives no context of its own, so the server is reached through this pointer;
// null means there is nothing to stop.
server::HttpServer* g_server = nullptr;

// Stop only raises a flag and wakes the listener, which a signal handler may do.
void StopOnSignal(int) {
    if (g_server) g_server->Stop();
}

// The budgets, kept where every process on the database sees them, so that two processes do
// not double them.
server::RouterParts SharedParts(const server::HttpSettings& http, server::Store& store) {
    // The name is part of a bucket's key in the shared database, so each budget needs its own:
    // under one name, equal keys would drain the same bucket.
    server::RouterParts parts;
    parts.byAddress = store.SharedLimit("address", http.addressBurst, http.addressPerSecond);
    parts.byToken = store.SharedLimit("token", http.tokenBurst, http.tokenPerSecond);
    parts.registrations = store.SharedLimit("registration", http.registrationBurst, http.registrationPerSecond);
    parts.playByAddress = store.SharedLimit("address-play", http.addressPlayBurst, http.addressPlayPerSecond);
    parts.playByToken = store.SharedLimit("token-play", http.tokenPlayBurst, http.tokenPlayPerSecond);
    return parts;
}

std::string UrlOf(const std::string& host, int port) {
    const bool bare = host.find(':') != std::string::npos && host.front() != '[';
    return "http://" + (bare ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Setting the machine's time does not move this clock. Its zero point is arbitrary, so only
// differences between two readings mean anything.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Exits with 0 after the help or a run that ended well, 2 when the options are refused, and 1 when
// starting or serving fails.
int main(int argc, char** argv) {
    server::ServerOptions options;
    std::string error;
    switch (server::ServerOptions::Parse(std::vector<std::string>(argv + 1, argv + argc),
                                         server::ServerOptions::FromEnvironment(environ), options, error)) {
        case server::ServerOptions::Outcome::Help:
            std::cout << server::ServerOptions::Help();
            return 0;
        case server::ServerOptions::Outcome::Refused:
            std::cerr << "orbita-services: " << error << '\n';
            return 2;
        case server::ServerOptions::Outcome::Run:
            break;
    }
    for (const std::string& name : options.unknownVariables) {
        std::cerr << "orbita-services: " << name << " names no option; ignored\n";
    }
    try {
        // Locals are destroyed in reverse order, so the server and the limits go before the store
        // they spend from, and the clock goes last.
        engine::SystemClock clock;
        const std::string database = options.database.empty()
                                         ? (engine::SettingsStore::DefaultDirectory() / "services.db").string()
                                         : options.database;
        std::unique_ptr<server::Store> store = server::OpenStore(database, clock, options.store);
        // Done before the port is bound, so no request meets an old schema; a store newer than the
        // program throws and ends the start here.
        store->Migrate();
        auto metrics = std::make_shared<server::ServiceMetrics>();
        server::GameReplayVerifier game(options.assetsDir.empty() ? ORBITA_ASSETS_DIR : options.assetsDir);
        server::BoundedVerifier verifier(game, options.VerificationSlots(), *metrics);
        server::ServicesApi api(*store, verifier, clock);
        server::HttpSettings http = options.http;
        // This replaces the whole of `parts`, so the metrics and the access log must be set after
        // it.
        http.parts = SharedParts(http, *store);
        http.parts.metrics = metrics;
        http.parts.accessLog = options.accessLog.empty() ? std::make_shared<server::AccessLog>(std::cerr)
                                                         : std::make_shared<server::AccessLog>(options.accessLog);
        server::HttpServer server(api, http, options.listener, SteadySeconds);
        const int port = server.Bind();
        if (port < 0) {
            std::cerr << "orbita-services: " << server.BindError() << '\n';
            return 1;
        }
        std::string urls;
        for (const std::string& host : options.listener.hosts) urls += (urls.empty() ? "" : " and ") + UrlOf(host, port);
        // Set before the handlers are installed, so that the first signal they catch already finds
        // the server.
        g_server = &server;
        std::signal(SIGINT, StopOnSignal);
        std::signal(SIGTERM, StopOnSignal);
        std::cerr << "orbita-services: listening on " << urls << " (schema " << store->SchemaVersion() << ")"
                  << std::endl;
        const bool served = server.Run();
        // Cleared while the server still exists: a signal arriving later then does nothing instead
        // of calling Stop on a destroyed object.
        g_server = nullptr;
        return served ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "orbita-services: " << e.what() << '\n';
        return 1;
    }
}
