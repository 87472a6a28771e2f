#pragma once
// The services server's command line:
//   orbita-services [--port N] [--database URL] [--assets DIR] [--allow-origin ORIGIN]
//                   [--behind-proxy] [--threads N] [--address-limit N] [--token-limit N]
// It always listens on 127.0.0.1: whatever faces the network is a reverse proxy in front.

#include <optional>
#include <string>
#include <vector>

#include "server/HttpServer.h"

namespace server {

struct ServerOptions {
    int port = 8787;
    // Empty: the SQLite file in the user's data folder.
    std::string database;
    std::string assetsDir;
    HttpSettings http;

    // The options, or a message that says what is wrong.
    static std::optional<ServerOptions> Parse(const std::vector<std::string>& args, std::string& error);
    static const char* Usage();
};

}  // namespace server
