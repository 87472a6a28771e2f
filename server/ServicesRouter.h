#pragma once
// The services' routes over HTTP, apart from the sockets: sends each request under /v1 to the
// API, limits the rate per address and per token, charges verified play to its budgets, answers
// CORS only for the page's own origin, and maps the errors the services name to their statuses
// in this one place. Every answer carries its request's id (X-Request-Id); GET /metrics tells an
// operator how it goes.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/HttpMessage.h"
#include "server/RateLimit.h"

namespace server {

class AccessLog;
class ServiceError;
class ServiceMetrics;
class ServicesApi;

// What the router shares with the rest of the process; null ones the router makes for itself.
struct RouterParts {
    // Budgets kept where several processes see them; null: kept in this process, sized by the
    // settings.
    std::shared_ptr<RateLimit> byAddress, byToken, registrations, playByAddress, playByToken;
    // Null: the router's own, still served on /metrics.
    std::shared_ptr<ServiceMetrics> metrics;
    // Null: no access log.
    std::shared_ptr<AccessLog> accessLog;
};

struct HttpSettings {
    // The page's origin ("https://orbita.example"); empty sends no CORS header at all.
    std::string allowOrigin;
    // Behind a reverse proxy the client's address is the X-Real-IP the proxy sets, believed only
    // from a peer among `trustedProxies`: anyone else could write any address there.
    bool behindProxy = false;
    std::vector<std::string> trustedProxies{"127.0.0.1", "::1"};
    // Requests per address and per token: a burst, then so many a second.
    double addressBurst = 120, addressPerSecond = 2;
    double tokenBurst = 60, tokenPerSecond = 1;
    // Registrations per address: a burst, then so many a second.
    double registrationBurst = 10, registrationPerSecond = 10.0 / 3600;
    // Verified play per address and per token, in minutes (FRAMES_PER_MINUTE): a burst, then so
    // many a second.
    double addressPlayBurst = 600, addressPlayPerSecond = 600.0 / 3600;
    double tokenPlayBurst = 120, tokenPlayPerSecond = 120.0 / 3600;
    RouterParts parts;
};

class ServicesRouter {
public:
    // The unit verified play is charged in: a minute at the game's 60 frames a second.
    static constexpr double FRAMES_PER_MINUTE = 3600;
    // Seconds a client is asked to wait when the database does not answer, or every
    // verification slot is taken.
    static constexpr int UNAVAILABLE_RETRY_SECONDS = 5;
    static constexpr int BUSY_RETRY_SECONDS = 2;

    // `now` is any steady clock in seconds, for the rate limits.
    ServicesRouter(ServicesApi& api, HttpSettings settings, std::function<double()> now);

    // Answers one request; never throws.
    void Handle(const HttpRequest& request, HttpResponse& response);

    const HttpSettings& Settings() const { return m_settings; }
    ServiceMetrics& Metrics() const { return *m_metrics; }

private:
    using Handler = void (ServicesRouter::*)(const HttpRequest&, const std::string& address, HttpResponse&);
    struct Route {
        const char* method;
        // The pattern, as /metrics and the access log name the route.
        const char* path;
        Handler handler;
        // Spends the rate budgets; probes and metrics do not.
        bool limited;
    };
    static const std::vector<Route>& Routes();
    static const Route* Find(const std::string& path);

    void Serve(const HttpRequest& request, const Route* route, const std::string& address, HttpResponse& response);
    // `what` names the request for the log: its id, method and route.
    void Fault(const ServiceError& error, const std::string& id, const std::string& what, HttpResponse& response);
    void Bug(const std::string& id, const std::string& what, const char* why, HttpResponse& response);
    std::string NextRequestId();

    void Register(const HttpRequest& request, const std::string& address, HttpResponse& response);
    void Deal(const HttpRequest& request, const std::string& address, HttpResponse& response);
    void Submit(const HttpRequest& request, const std::string& address, HttpResponse& response);
    void Leaderboard(const HttpRequest& request, const std::string& address, HttpResponse& response);
    void Total(const HttpRequest& request, const std::string& address, HttpResponse& response);
    void Achievements(const HttpRequest& request, const std::string& address, HttpResponse& response);
    void Health(const HttpRequest& request, const std::string& address, HttpResponse& response);
    void Live(const HttpRequest& request, const std::string& address, HttpResponse& response);
    void MetricsText(const HttpRequest& request, const std::string& address, HttpResponse& response);

    void Preflight(const HttpRequest& request, HttpResponse& response) const;
    // A request a trusted proxy passed on, naming its client in X-Real-IP.
    bool Forwarded(const HttpRequest& request) const;
    // The client's address as the rate limits key it.
    std::string ClientAddress(const HttpRequest& request) const;
    // False, with the answer filled, when the request must wait.
    bool WithinRate(const HttpRequest& request, const std::string& address, HttpResponse& response);
    void AddCors(const HttpRequest& request, HttpResponse& response) const;

    ServicesApi& m_api;
    HttpSettings m_settings;
    std::function<double()> m_now;
    std::shared_ptr<RateLimit> m_byAddress;
    std::shared_ptr<RateLimit> m_byToken;
    std::shared_ptr<RateLimit> m_registrations;
    std::shared_ptr<RateLimit> m_playByAddress;
    std::shared_ptr<RateLimit> m_playByToken;
    std::shared_ptr<ServiceMetrics> m_metrics;
    std::shared_ptr<AccessLog> m_accessLog;
    // Ids are this process's random prefix and a count: unique, not secret.
    std::string m_idPrefix;
    std::atomic<std::uint64_t> m_requests{0};
};

}  // namespace server
