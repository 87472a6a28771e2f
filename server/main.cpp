// orbita-services: the game-services server. Checks every submitted replay by playing it again
// and ranks only what it reached itself (docs/services.md).

#include <chrono>
#include <csignal>
#include <iostream>

#include "engine/platform/SettingsStore.h"
#include "engine/platform/SystemClock.h"
#include "server/GameReplayVerifier.h"
#include "server/HttpServer.h"
#include "server/ServerOptions.h"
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
    std::string error;
    const std::optional<server::ServerOptions> options =
        server::ServerOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "orbita-services: " << error << '\n' << server::ServerOptions::Usage();
        return 2;
    }
    try {
        engine::SystemClock clock;
        const std::string database = options->database.empty()
                                         ? (engine::SettingsStore::DefaultDirectory() / "services.db").string()
                                         : options->database;
        std::unique_ptr<server::Store> store = server::OpenStore(database, clock);
        store->Migrate();
        server::GameReplayVerifier verifier(options->assetsDir.empty() ? ORBITA_ASSETS_DIR : options->assetsDir);
        server::ServicesApi api(*store, verifier, clock);
        server::HttpServer http(api, options->http, SteadySeconds);
        if (http.Bind("127.0.0.1", options->port) < 0) {
            std::cerr << "orbita-services: cannot listen on 127.0.0.1:" << options->port << '\n';
            return 1;
        }
        g_server = &http;
        std::signal(SIGINT, StopOnSignal);
        std::signal(SIGTERM, StopOnSignal);
        std::cerr << "orbita-services: listening on http://127.0.0.1:" << options->port << " (schema "
                  << store->SchemaVersion() << ")\n";
        const bool served = http.Run();
        g_server = nullptr;
        return served ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "orbita-services: " << e.what() << '\n';
        return 1;
    }
}
