#pragma once
// One HTTP request and its answer as the services' router sees them, apart from the sockets
// that carried them: the listener fills a request, the router writes the response.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

// Header names compare without case, as HTTP wants.
struct Caseless {
    bool operator()(std::string_view a, std::string_view b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    }
};

struct HttpRequest {
    std::string method;
    // The target's path, without its query.
    std::string path;
    // The query's parameters, decoded; a name given twice keeps its first value.
    std::map<std::string, std::string> query;
    std::map<std::string, std::string, Caseless> headers;
    std::string body;
    // The peer's address as the socket gives it ("127.0.0.1", "::1").
    std::string remoteAddress;

    std::string Header(std::string_view name) const {
        const auto it = headers.find(std::string(name));
        return it == headers.end() ? std::string() : it->second;
    }
    std::string Param(std::string_view name) const {
        const auto it = query.find(std::string(name));
        return it == query.end() ? std::string() : it->second;
    }
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string contentType;
    std::string body;

    void SetHeader(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
};

// Called on a worker thread, never on the thread that reads the sockets.
using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

}  // namespace server
