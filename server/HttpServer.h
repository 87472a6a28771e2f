#pragma once
// The services' HTTP side: routes under /v1 to the API, caps bodies, limits the rate per address
// and per token, and answers CORS only for the page's own origin. TLS is a reverse proxy's job in
// front; this listens on loopback.

#include <functional>
#include <memory>
#include <string>

#include "server/RateLimiter.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace server {

class ServicesApi;

struct HttpSettings {
    // The page's origin ("https://orbita.example"); empty sends no CORS header at all.
    std::string allowOrigin;
    // Behind a reverse proxy every peer is the proxy: the client's address is its X-Real-IP.
    bool behindProxy = false;
    int threads = 8;
    // Requests per address and per token: a burst, then so many a second.
    double addressBurst = 120, addressPerSecond = 2;
    double tokenBurst = 60, tokenPerSecond = 1;
    // Registrations per address: a burst, then so many a second.
    double registrationBurst = 10, registrationPerSecond = 10.0 / 3600;
};

class HttpServer {
public:
    // `now` is any steady clock in seconds, for the rate limits.
    HttpServer(ServicesApi& api, HttpSettings settings, std::function<double()> now);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds `host` on `port`, or on a port the system picks when it is 0; the port, or -1.
    int Bind(const std::string& host, int port);
    // Serves until Stop; returns false when it could not.
    bool Run();
    void Stop();

private:
    void Route();
    // The client's address as the rate limits key it.
    std::string ClientAddress(const httplib::Request& request) const;
    // False, with the answer filled, when the request must wait.
    bool WithinRate(const httplib::Request& request, httplib::Response& response);
    void AddCors(const httplib::Request& request, httplib::Response& response) const;

    ServicesApi& m_api;
    HttpSettings m_settings;
    std::function<double()> m_now;
    RateLimiter m_byAddress;
    RateLimiter m_byToken;
    RateLimiter m_registrations;
    std::unique_ptr<httplib::Server> m_server;
};

}  // namespace server
