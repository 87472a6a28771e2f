#include "server/ServicesRouter.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>

#include "server/AccessLog.h"
#include "server/DeviceToken.h"
#include "server/RateLimiter.h"
#include "server/ServiceError.h"
#include "server/ServiceMetrics.h"
#include "server/ServicesApi.h"

namespace server {

namespace {

void Send(HttpResponse& response, const Answer& answer) {
    response.status = answer.status;
    response.contentType = "application/json";
    response.body = answer.body.dump();
}

void Refuse(HttpResponse& response, int status, const char* reason) { Send(response, {status, {{"error", reason}}}); }

void RetryAfter(HttpResponse& response, int seconds) { response.SetHeader("Retry-After", std::to_string(seconds)); }

std::shared_ptr<RateLimit> OrOwn(std::shared_ptr<RateLimit> given, double burst, double perSecond) {
    return given ? std::move(given) : std::make_shared<RateLimiter>(burst, perSecond);
}

// Methods as labels: whatever else a client sends is one label, not many.
std::string MethodLabel(const std::string& method) {
    for (const char* known : {"GET", "POST", "OPTIONS", "HEAD"}) {
        if (method == known) return method;
    }
    return "OTHER";
}

// The token's public part, the key its budgets go by; empty without a well-formed token.
std::string TokenKey(const HttpRequest& request) {
    const std::string authorization = request.Header("Authorization");
    const std::optional<std::string_view> token = ServicesApi::BearerToken(authorization);
    if (!token || !DeviceToken::WellFormed(*token)) return {};
    return DeviceToken::Selector(*token);
}

// Spends as much of `cost` as the budget holds: Spend takes all or nothing, so what it refuses is
// tried again in halves, a few calls at most.
void Drain(RateLimit& budget, const std::string& key, double cost, double now) {
    constexpr double SMALLEST = 1.0 / 64;
    double part = cost;
    while (cost >= SMALLEST && part >= SMALLEST) {
        if (budget.Spend(key, part, now)) {
            cost -= part;
            part = std::min(part, cost);
        } else {
            part /= 2;
        }
    }
}

// A gauge up while a scope runs.
class Counted {
public:
    explicit Counted(ServiceMetrics& metrics) : m_metrics(metrics) { m_metrics.SubmissionsInProgress(1); }
    ~Counted() { m_metrics.SubmissionsInProgress(-1); }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

private:
    ServiceMetrics& m_metrics;
};

// One IPv4 or IPv6 address, as a proxy names its client; anything else is not believed.
bool IsAddress(const std::string& text) {
    unsigned char bytes[16];
    return inet_pton(AF_INET, text.c_str(), bytes) == 1 || inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

// What a client sent, fit for a log line: control bytes are written as \xNN, so that it cannot
// start a line of its own.
std::string Printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f && c != '\\') {
            out += c;
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        out += escaped;
    }
    return out;
}

std::string NormalPeer(const std::string& address) {
    // An IPv4 peer on a dual-stack socket reads "::ffff:127.0.0.1".
    constexpr std::string_view MAPPED = "::ffff:";
    if (address.rfind(MAPPED, 0) == 0 && address.find('.') != std::string::npos) return address.substr(MAPPED.size());
    return address;
}

}  // namespace

ServicesRouter::ServicesRouter(ServicesApi& api, HttpSettings settings, std::function<double()> now)
    : m_api(api), m_settings(std::move(settings)), m_now(std::move(now)) {
    const HttpSettings& s = m_settings;
    RouterParts& parts = m_settings.parts;
    m_byAddress = OrOwn(parts.byAddress, s.addressBurst, s.addressPerSecond);
    m_byToken = OrOwn(parts.byToken, s.tokenBurst, s.tokenPerSecond);
    m_registrations = OrOwn(parts.registrations, s.registrationBurst, s.registrationPerSecond);
    m_playByAddress = OrOwn(parts.playByAddress, s.addressPlayBurst, s.addressPlayPerSecond);
    m_playByToken = OrOwn(parts.playByToken, s.tokenPlayBurst, s.tokenPlayPerSecond);
    m_metrics = parts.metrics ? parts.metrics : std::make_shared<ServiceMetrics>();
    m_accessLog = parts.accessLog;
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%08x", static_cast<unsigned>(std::random_device()()));
    m_idPrefix = prefix;
}

const std::vector<ServicesRouter::Route>& ServicesRouter::Routes() {
    static const std::vector<Route> routes = {
        {"POST", "/v1/players", &ServicesRouter::Register, true},
        {"POST", "/v1/deals", &ServicesRouter::Deal, true},
        {"POST", "/v1/replays", &ServicesRouter::Submit, true},
        {"GET", "/v1/leaderboard", &ServicesRouter::Leaderboard, true},
        {"GET", "/v1/leaderboard/total", &ServicesRouter::Total, true},
        {"GET", "/v1/achievements", &ServicesRouter::Achievements, true},
        {"GET", "/v1/health", &ServicesRouter::Health, false},
        {"GET", "/v1/health/live", &ServicesRouter::Live, false},
        {"GET", "/metrics", &ServicesRouter::MetricsText, false},
    };
    return routes;
}

const ServicesRouter::Route* ServicesRouter::Find(const std::string& path) {
    for (const Route& route : Routes()) {
        if (path == route.path) return &route;
    }
    return nullptr;
}

std::string ServicesRouter::NextRequestId() { return m_idPrefix + "-" + std::to_string(++m_requests); }

void ServicesRouter::Handle(const HttpRequest& request, HttpResponse& response) {
    const auto start = std::chrono::steady_clock::now();
    const std::string id = NextRequestId();
    const Route* route = Find(request.path);
    const std::string method = MethodLabel(request.method);
    // The log names the route, never the path as sent: that is the client's text.
    const std::string label = route ? route->path : "unmatched";
    const std::string what = id + ' ' + method + ' ' + label;
    std::string address;
    try {
        address = ClientAddress(request);
        Serve(request, route, address, response);
    } catch (const ServiceError& e) {
        response = {};
        Fault(e, id, what, response);
    } catch (const std::exception& e) {
        response = {};
        Bug(id, what, e.what(), response);
    } catch (...) {
        response = {};
        Bug(id, what, "an exception of no known type", response);
    }
    if (!route || route->handler != &ServicesRouter::MetricsText) AddCors(request, response);
    response.SetHeader("X-Request-Id", id);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m_metrics->Answered(method, label, response.status, seconds);
    if (m_accessLog) m_accessLog->Write({id, method, label, response.status, seconds * 1000, address});
}

void ServicesRouter::Serve(const HttpRequest& request, const Route* route, const std::string& address,
                           HttpResponse& response) {
    if (request.method == "OPTIONS") return Preflight(request, response);
    // An unknown path spends the address's budget too, so that a scan runs out of it.
    if ((!route || route->limited) && !WithinRate(request, address, response)) return;
    // HEAD is the GET of the same path; the listener leaves its body out.
    const std::string& method = request.method == "HEAD" ? std::string("GET") : request.method;
    if (!route || method != route->method) return Refuse(response, 404, "no such path");
    (this->*route->handler)(request, address, response);
}

void ServicesRouter::Fault(const ServiceError& error, const std::string& id, const std::string& what,
                           HttpResponse& response) {
    switch (error.Fault()) {
        case ServiceFault::UnknownPlayer:
            return Refuse(response, 401, "unknown or missing token");
        case ServiceFault::Conflict:
            return Refuse(response, 409, "another request changed the same thing first; try again");
        case ServiceFault::Unavailable:
            m_metrics->DatabaseError();
            std::cerr << "services: request " << what << ": the database does not answer: " << Printable(error.what())
                      << '\n';
            Refuse(response, 503, "the database does not answer; try again later");
            return RetryAfter(response, UNAVAILABLE_RETRY_SECONDS);
        case ServiceFault::Busy:
            Refuse(response, 503, "the server is busy; try again in a moment");
            return RetryAfter(response, BUSY_RETRY_SECONDS);
    }
    Bug(id, what, error.what(), response);
}

void ServicesRouter::Bug(const std::string& id, const std::string& what, const char* why, HttpResponse& response) {
    std::cerr << "services: request " << what << " failed: " << Printable(why) << '\n';
    Send(response, {500, {{"error", "the server could not answer"}, {"request", id}}});
}

void ServicesRouter::Register(const HttpRequest& request, const std::string&, HttpResponse& response) {
    Send(response, m_api.Register(request.body));
}

void ServicesRouter::Deal(const HttpRequest& request, const std::string&, HttpResponse& response) {
    Send(response, m_api.Deal(request.Header("Authorization"), request.body));
}

void ServicesRouter::Submit(const HttpRequest& request, const std::string& address, HttpResponse& response) {
    // Every submission spends a minute of play first, so that a spent budget refuses it before
    // any work; the rest of what the check played is charged after it.
    const std::string token = TokenKey(request);
    const double now = m_now();
    if (!m_playByAddress->Spend(address, 1, now) || (!token.empty() && !m_playByToken->Spend(token, 1, now))) {
        Refuse(response, 429, "too much play was verified lately; wait and try again");
        return RetryAfter(response, 60);
    }
    const Counted counted(*m_metrics);
    server::Answer answer;
    try {
        answer = m_api.Submit(request.Header("Authorization"), request.body);
    } catch (const ServiceError& e) {
        // Refused for want of a slot, it played nothing: the minute is given back.
        if (e.Fault() == ServiceFault::Busy) {
            const double after = m_now();
            m_playByAddress->Spend(address, -1, after);
            if (!token.empty()) m_playByToken->Spend(token, -1, after);
        }
        throw;
    }
    const double rest = static_cast<double>(answer.frames) / FRAMES_PER_MINUTE - 1;
    if (rest > 0) {
        const double after = m_now();
        Drain(*m_playByAddress, address, rest, after);
        if (!token.empty()) Drain(*m_playByToken, token, rest, after);
    }
    Send(response, answer);
}

void ServicesRouter::Leaderboard(const HttpRequest& request, const std::string&, HttpResponse& response) {
    // A missing level reads as an empty one, which the API refuses.
    Send(response, m_api.Leaderboard(std::string_view(request.Param("level")), request.Header("Authorization")));
}

void ServicesRouter::Total(const HttpRequest& request, const std::string&, HttpResponse& response) {
    Send(response, m_api.Leaderboard(std::nullopt, request.Header("Authorization")));
}

void ServicesRouter::Achievements(const HttpRequest& request, const std::string&, HttpResponse& response) {
    Send(response, m_api.Achievements(request.Header("Authorization")));
}

void ServicesRouter::Health(const HttpRequest&, const std::string&, HttpResponse& response) {
    Send(response, m_api.Health());
}

void ServicesRouter::Live(const HttpRequest&, const std::string&, HttpResponse& response) {
    Send(response, {200, {{"status", "ok"}}});
}

void ServicesRouter::MetricsText(const HttpRequest& request, const std::string&, HttpResponse& response) {
    // For whoever reaches the port itself, not for a client the proxy passes on.
    if (Forwarded(request)) return Refuse(response, 404, "no such path");
    StoreStats pool;
    try {
        pool = m_api.Storage().Stats();
    } catch (const std::exception&) {
        // A pool that cannot say reads as empty; the database errors count elsewhere.
    }
    response.status = 200;
    response.contentType = "text/plain; version=0.0.4; charset=utf-8";
    response.body = m_metrics->Text(pool);
}

void ServicesRouter::Preflight(const HttpRequest& request, HttpResponse& response) const {
    if (request.path.rfind("/v1/", 0) != 0) return Refuse(response, 404, "no such path");
    response.status = 204;
    if (m_settings.allowOrigin.empty() || request.Header("Origin") != m_settings.allowOrigin) return;
    response.SetHeader("Access-Control-Allow-Methods", "GET, POST");
    response.SetHeader("Access-Control-Allow-Headers", "Authorization, Content-Type");
    response.SetHeader("Access-Control-Max-Age", "600");
}

bool ServicesRouter::Forwarded(const HttpRequest& request) const {
    if (!m_settings.behindProxy || request.Header("X-Real-IP").empty()) return false;
    const std::string peer = NormalPeer(request.remoteAddress);
    for (const std::string& proxy : m_settings.trustedProxies) {
        if (peer == proxy) return true;
    }
    return false;
}

std::string ServicesRouter::ClientAddress(const HttpRequest& request) const {
    if (!Forwarded(request)) return request.remoteAddress;
    const std::string client = request.Header("X-Real-IP");
    return IsAddress(client) ? client : request.remoteAddress;
}

bool ServicesRouter::WithinRate(const HttpRequest& request, const std::string& address, HttpResponse& response) {
    const double now = m_now();
    bool allowed = m_byAddress->Spend(address, 1, now);
    if (allowed) {
        const std::string token = TokenKey(request);
        if (!token.empty()) allowed = m_byToken->Spend(token, 1, now);
    }
    if (allowed && request.method == "POST" && request.path == "/v1/players") {
        allowed = m_registrations->Spend(address, 1, now);
    }
    if (!allowed) {
        Refuse(response, 429, "too many requests; wait and try again");
        RetryAfter(response, 60);
    }
    return allowed;
}

void ServicesRouter::AddCors(const HttpRequest& request, HttpResponse& response) const {
    if (m_settings.allowOrigin.empty()) return;
    response.SetHeader("Vary", "Origin");
    if (request.Header("Origin") != m_settings.allowOrigin) return;
    response.SetHeader("Access-Control-Allow-Origin", m_settings.allowOrigin);
    // The page reads how long to wait after a 503, and the id to quote with a 500.
    response.SetHeader("Access-Control-Expose-Headers", "Retry-After, X-Request-Id");
}

}  // namespace server
