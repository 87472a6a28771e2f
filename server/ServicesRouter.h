#pragma once
// The services' routes over HTTP, apart from the sockets: sends each request under /v1 to the
// API, limits the rate per address and per token, and answers CORS only for the page's own
// origin.

#include <functional>
#include <string>

#include "server/HttpMessage.h"
#include "server/RateLimiter.h"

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

class ServicesRouter {
public:
    // `now` is any steady clock in seconds, for the rate limits.
    ServicesRouter(ServicesApi& api, HttpSettings settings, std::function<double()> now);

    // Answers one request; never throws.
    void Handle(const HttpRequest& request, HttpResponse& response);

    const HttpSettings& Settings() const { return m_settings; }

private:
    void Dispatch(const HttpRequest& request, HttpResponse& response);
    void Preflight(const HttpRequest& request, HttpResponse& response) const;
    // The client's address as the rate limits key it.
    std::string ClientAddress(const HttpRequest& request) const;
    // False, with the answer filled, when the request must wait.
    bool WithinRate(const HttpRequest& request, HttpResponse& response);
    void AddCors(const HttpRequest& request, HttpResponse& response) const;

    ServicesApi& m_api;
    HttpSettings m_settings;
    std::function<double()> m_now;
    RateLimiter m_byAddress;
    RateLimiter m_byToken;
    RateLimiter m_registrations;
};

}  // namespace server
