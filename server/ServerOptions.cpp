#include "server/ServerOptions.h"

#include <charconv>

namespace server {

namespace {
std::optional<int> Number(const std::string& text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}
}  // namespace

const char* ServerOptions::Usage() {
    return "usage: orbita-services [--port N] [--database URL] [--assets DIR] [--allow-origin ORIGIN]\n"
           "                       [--behind-proxy] [--threads N] [--address-limit N] [--token-limit N]\n"
           "  --database     sqlite:///FILE (the default is services.db in the data folder) or\n"
           "                 postgresql://USER@HOST:PORT/DATABASE\n"
           "  --allow-origin the page's origin, the only one CORS answers\n"
           "  --behind-proxy take the client's address from the proxy's X-Real-IP\n"
           "  --address-limit, --token-limit  requests a minute per address, per token\n";
}

std::optional<ServerOptions> ServerOptions::Parse(const std::vector<std::string>& args, std::string& error) {
    ServerOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--behind-proxy") {
            options.http.behindProxy = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = "unknown option or missing value: " + arg;
            return std::nullopt;
        }
        const std::string& value = args[++i];
        std::optional<int> number;
        if (arg == "--port" && (number = Number(value, 1, 65535))) {
            options.port = *number;
        } else if (arg == "--database") {
            options.database = value;
        } else if (arg == "--assets") {
            options.assetsDir = value;
        } else if (arg == "--allow-origin") {
            options.http.allowOrigin = value;
        } else if (arg == "--threads" && (number = Number(value, 1, 256))) {
            options.http.threads = *number;
        } else if (arg == "--address-limit" && (number = Number(value, 1, 1'000'000))) {
            options.http.addressBurst = *number;
            options.http.addressPerSecond = *number / 60.0;
        } else if (arg == "--token-limit" && (number = Number(value, 1, 1'000'000))) {
            options.http.tokenBurst = *number;
            options.http.tokenPerSecond = *number / 60.0;
        } else {
            error = "bad option or value: " + arg + " " + value;
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace server
