#include "server/HttpServer.h"

#include <httplib.h>

#include <iostream>

#include "server/DeviceToken.h"
#include "server/ServicesApi.h"

namespace server {

namespace {

void Send(httplib::Response& response, const Answer& answer) {
    response.status = answer.status;
    response.set_content(answer.body.dump(), "application/json");
}

void Refuse(httplib::Response& response, int status, const char* reason) {
    Send(response, {status, {{"error", reason}}});
}

std::string Authorization(const httplib::Request& request) { return request.get_header_value("Authorization"); }

}  // namespace

HttpServer::HttpServer(ServicesApi& api, HttpSettings settings, std::function<double()> now)
    : m_api(api),
      m_settings(std::move(settings)),
      m_now(std::move(now)),
      m_byAddress(m_settings.addressBurst, m_settings.addressPerSecond),
      m_byToken(m_settings.tokenBurst, m_settings.tokenPerSecond),
      m_registrations(m_settings.registrationBurst, m_settings.registrationPerSecond),
      m_server(std::make_unique<httplib::Server>()) {
    const int threads = m_settings.threads;
    m_server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    m_server->set_payload_max_length(ServicesApi::MAX_REPLAY_BYTES);
    m_server->set_read_timeout(10, 0);
    m_server->set_write_timeout(10, 0);
    Route();
}

HttpServer::~HttpServer() { Stop(); }

int HttpServer::Bind(const std::string& host, int port) {
    if (port == 0) return m_server->bind_to_any_port(host);
    return m_server->bind_to_port(host, port) ? port : -1;
}

bool HttpServer::Run() { return m_server->listen_after_bind(); }

void HttpServer::Stop() { m_server->stop(); }

std::string HttpServer::ClientAddress(const httplib::Request& request) const {
    if (m_settings.behindProxy && request.has_header("X-Real-IP")) return request.get_header_value("X-Real-IP");
    return request.remote_addr;
}

bool HttpServer::WithinRate(const httplib::Request& request, httplib::Response& response) {
    const double now = m_now();
    bool allowed = m_byAddress.Allow(ClientAddress(request), now);
    if (allowed) {
        const std::string authorization = Authorization(request);
        const std::optional<std::string_view> token = ServicesApi::BearerToken(authorization);
        if (token && DeviceToken::WellFormed(*token)) allowed = m_byToken.Allow(DeviceToken::Selector(*token), now);
    }
    if (allowed && request.method == "POST" && request.path == "/v1/players") {
        allowed = m_registrations.Allow(ClientAddress(request), now);
    }
    if (!allowed) {
        Refuse(response, 429, "too many requests; wait and try again");
        response.set_header("Retry-After", "60");
    }
    return allowed;
}

void HttpServer::AddCors(const httplib::Request& request, httplib::Response& response) const {
    if (m_settings.allowOrigin.empty()) return;
    response.set_header("Vary", "Origin");
    if (request.get_header_value("Origin") != m_settings.allowOrigin) return;
    response.set_header("Access-Control-Allow-Origin", m_settings.allowOrigin);
}

void HttpServer::Route() {
    httplib::Server& server = *m_server;
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        if (request.method == "OPTIONS") return httplib::Server::HandlerResponse::Unhandled;
        return WithinRate(request, response) ? httplib::Server::HandlerResponse::Unhandled
                                             : httplib::Server::HandlerResponse::Handled;
    });
    server.set_post_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) { AddCors(request, response); });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return;
        const char* reason = response.status == 413   ? "the body is too big"
                             : response.status == 404 ? "no such path"
                                                      : "the request could not be read";
        Refuse(response, response.status, reason);
    });
    server.set_exception_handler(
        [](const httplib::Request& request, httplib::Response& response, std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                std::cerr << "services: " << request.method << ' ' << request.path << " failed: " << e.what() << '\n';
            } catch (...) {
                std::cerr << "services: " << request.method << ' ' << request.path << " failed\n";
            }
            Refuse(response, 500, "the server could not answer");
        });

    server.Options(R"(/v1/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        response.status = 204;
        if (m_settings.allowOrigin.empty() || request.get_header_value("Origin") != m_settings.allowOrigin) return;
        response.set_header("Access-Control-Allow-Methods", "GET, POST");
        response.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
        response.set_header("Access-Control-Max-Age", "600");
    });
    server.Post("/v1/players", [this](const httplib::Request& request, httplib::Response& response) {
        Send(response, m_api.Register(request.body));
    });
    server.Post("/v1/deals", [this](const httplib::Request& request, httplib::Response& response) {
        Send(response, m_api.Deal(Authorization(request), request.body));
    });
    server.Post("/v1/replays", [this](const httplib::Request& request, httplib::Response& response) {
        Send(response, m_api.Submit(Authorization(request), request.body));
    });
    server.Get("/v1/leaderboard", [this](const httplib::Request& request, httplib::Response& response) {
        // A missing level reads as an empty one, which the API refuses.
        const std::string level = request.get_param_value("level");
        Send(response, m_api.Leaderboard(std::string_view(level), Authorization(request)));
    });
    server.Get("/v1/leaderboard/total", [this](const httplib::Request& request, httplib::Response& response) {
        Send(response, m_api.Leaderboard(std::nullopt, Authorization(request)));
    });
    server.Get("/v1/achievements", [this](const httplib::Request& request, httplib::Response& response) {
        Send(response, m_api.Achievements(Authorization(request)));
    });
    server.Get("/v1/health",
               [this](const httplib::Request&, httplib::Response& response) { Send(response, m_api.Health()); });
}

}  // namespace server
