// orbita-services: the game-services server. Checks every submitted replay by playing it again
// and ranks only what it reached itself (docs/services.md).

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <iostream>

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

server::HttpServer* g_server = nullptr;

void StopOnSignal(int) {
    if (g_server) g_server->Stop();
}

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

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
        engine::SystemClock clock;
        const std::string database = options.database.empty()
                                         ? (engine::SettingsStore::DefaultDirectory() / "services.db").string()
                                         : options.database;
        std::unique_ptr<server::Store> store = server::OpenStore(database, clock);
        store->Migrate();
        auto metrics = std::make_shared<server::ServiceMetrics>();
        server::GameReplayVerifier game(options.assetsDir.empty() ? ORBITA_ASSETS_DIR : options.assetsDir);
        server::BoundedVerifier verifier(game, options.verifications, *metrics);
        server::ServicesApi api(*store, verifier, clock);
        server::HttpSettings http = options.http;
        http.parts.metrics = metrics;
        http.parts.accessLog = options.accessLog.empty() ? std::make_shared<server::AccessLog>(std::cerr)
                                                         : std::make_shared<server::AccessLog>(options.accessLog);
        server::HttpServer server(api, http, SteadySeconds);
        const std::string& host = options.listener.hosts.front();
        const int port = server.Bind(host, options.listener.port);
        if (port < 0) {
            std::cerr << "orbita-services: cannot listen on " << host << ':' << options.listener.port << '\n';
            return 1;
        }
        g_server = &server;
        std::signal(SIGINT, StopOnSignal);
        std::signal(SIGTERM, StopOnSignal);
        std::cerr << "orbita-services: listening on http://"
                  << (host.find(':') == std::string::npos ? host : "[" + host + "]") << ':' << port << " (schema "
                  << store->SchemaVersion() << ")" << std::endl;
        const bool served = server.Run();
        g_server = nullptr;
        return served ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "orbita-services: " << e.what() << '\n';
        return 1;
    }
}
