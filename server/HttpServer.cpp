#include "server/HttpServer.h"

#include <httplib.h>

#include "server/ServicesApi.h"

namespace server {

namespace {

HttpRequest RequestOf(const httplib::Request& in) {
    HttpRequest request;
    request.method = in.method;
    request.path = in.path;
    for (const auto& [name, value] : in.params) request.query.try_emplace(name, value);
    for (const auto& [name, value] : in.headers) request.headers.try_emplace(name, value);
    request.body = in.body;
    request.remoteAddress = in.remote_addr;
    return request;
}

void Write(const HttpResponse& answer, httplib::Response& out) {
    out.status = answer.status;
    for (const auto& [name, value] : answer.headers) out.set_header(name, value);
    if (!answer.body.empty() || !answer.contentType.empty()) out.set_content(answer.body, answer.contentType);
}

}  // namespace

HttpServer::HttpServer(ServicesApi& api, HttpSettings settings, std::function<double()> now)
    : m_router(api, std::move(settings), std::move(now)), m_server(std::make_unique<httplib::Server>()) {
    const int threads = m_router.Settings().threads;
    m_server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    m_server->set_payload_max_length(ServicesApi::MAX_REPLAY_BYTES);
    m_server->set_read_timeout(10, 0);
    m_server->set_write_timeout(10, 0);
    const auto carry = [this](const httplib::Request& request, httplib::Response& response) {
        HttpResponse answer;
        m_router.Handle(RequestOf(request), answer);
        Write(answer, response);
    };
    m_server->Get(".*", carry);
    m_server->Post(".*", carry);
    m_server->Options(".*", carry);
    m_server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return;
        const char* reason = response.status == 413   ? "the body is too big"
                             : response.status == 404 ? "no such path"
                                                      : "the request could not be read";
        response.set_content(nlohmann::json{{"error", reason}}.dump(), "application/json");
    });
}

HttpServer::~HttpServer() { Stop(); }

int HttpServer::Bind(const std::string& host, int port) {
    if (port == 0) return m_server->bind_to_any_port(host);
    return m_server->bind_to_port(host, port) ? port : -1;
}

bool HttpServer::Run() { return m_server->listen_after_bind(); }

void HttpServer::Stop() { m_server->stop(); }

}  // namespace server
