#include "server/ServicesRouter.h"

#include <iostream>

#include "server/DeviceToken.h"
#include "server/ServicesApi.h"

namespace server {

namespace {

void Send(HttpResponse& response, const Answer& answer) {
    response.status = answer.status;
    response.contentType = "application/json";
    response.body = answer.body.dump();
}

void Refuse(HttpResponse& response, int status, const char* reason) { Send(response, {status, {{"error", reason}}}); }

}  // namespace

ServicesRouter::ServicesRouter(ServicesApi& api, HttpSettings settings, std::function<double()> now)
    : m_api(api),
      m_settings(std::move(settings)),
      m_now(std::move(now)),
      m_byAddress(m_settings.addressBurst, m_settings.addressPerSecond),
      m_byToken(m_settings.tokenBurst, m_settings.tokenPerSecond),
      m_registrations(m_settings.registrationBurst, m_settings.registrationPerSecond) {}

void ServicesRouter::Handle(const HttpRequest& request, HttpResponse& response) {
    try {
        if (request.method == "OPTIONS") {
            Preflight(request, response);
        } else if (WithinRate(request, response)) {
            Dispatch(request, response);
        }
    } catch (const std::exception& e) {
        std::cerr << "services: " << request.method << ' ' << request.path << " failed: " << e.what() << '\n';
        response = {};
        Refuse(response, 500, "the server could not answer");
    } catch (...) {
        std::cerr << "services: " << request.method << ' ' << request.path << " failed\n";
        response = {};
        Refuse(response, 500, "the server could not answer");
    }
    AddCors(request, response);
}

void ServicesRouter::Dispatch(const HttpRequest& request, HttpResponse& response) {
    const std::string authorization = request.Header("Authorization");
    const std::string& path = request.path;
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    if (post && path == "/v1/players") return Send(response, m_api.Register(request.body));
    if (post && path == "/v1/deals") return Send(response, m_api.Deal(authorization, request.body));
    if (post && path == "/v1/replays") return Send(response, m_api.Submit(authorization, request.body));
    // A missing level reads as an empty one, which the API refuses.
    if (get && path == "/v1/leaderboard")
        return Send(response, m_api.Leaderboard(std::string_view(request.Param("level")), authorization));
    if (get && path == "/v1/leaderboard/total") return Send(response, m_api.Leaderboard(std::nullopt, authorization));
    if (get && path == "/v1/achievements") return Send(response, m_api.Achievements(authorization));
    if (get && path == "/v1/health") return Send(response, m_api.Health());
    Refuse(response, 404, "no such path");
}

void ServicesRouter::Preflight(const HttpRequest& request, HttpResponse& response) const {
    if (request.path.rfind("/v1/", 0) != 0) return Refuse(response, 404, "no such path");
    response.status = 204;
    if (m_settings.allowOrigin.empty() || request.Header("Origin") != m_settings.allowOrigin) return;
    response.SetHeader("Access-Control-Allow-Methods", "GET, POST");
    response.SetHeader("Access-Control-Allow-Headers", "Authorization, Content-Type");
    response.SetHeader("Access-Control-Max-Age", "600");
}

std::string ServicesRouter::ClientAddress(const HttpRequest& request) const {
    if (m_settings.behindProxy && request.headers.contains("X-Real-IP")) return request.Header("X-Real-IP");
    return request.remoteAddress;
}

bool ServicesRouter::WithinRate(const HttpRequest& request, HttpResponse& response) {
    const double now = m_now();
    bool allowed = m_byAddress.Allow(ClientAddress(request), now);
    if (allowed) {
        const std::string authorization = request.Header("Authorization");
        const std::optional<std::string_view> token = ServicesApi::BearerToken(authorization);
        if (token && DeviceToken::WellFormed(*token)) allowed = m_byToken.Allow(DeviceToken::Selector(*token), now);
    }
    if (allowed && request.method == "POST" && request.path == "/v1/players") {
        allowed = m_registrations.Allow(ClientAddress(request), now);
    }
    if (!allowed) {
        Refuse(response, 429, "too many requests; wait and try again");
        response.SetHeader("Retry-After", "60");
    }
    return allowed;
}

void ServicesRouter::AddCors(const HttpRequest& request, HttpResponse& response) const {
    if (m_settings.allowOrigin.empty()) return;
    response.SetHeader("Vary", "Origin");
    if (request.Header("Origin") != m_settings.allowOrigin) return;
    response.SetHeader("Access-Control-Allow-Origin", m_settings.allowOrigin);
}

}  // namespace server
