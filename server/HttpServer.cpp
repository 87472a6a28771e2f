/*
 * Joins the request router to the socket listener. The constructors fit the listener's settings to
 * the router's, Bind builds a listener whose handler passes each request to the router, and Run
 * then serves through that listener. Bind has to come first: until then there is no listener, so
 * Run returns false and Stop does nothing.
 */
#include "server/HttpServer.h"

#include "server/HttpListener.h"
#include "server/ServicesApi.h"

namespace server {

ListenerSettings HttpServer::ListenerFor(const HttpSettings& settings, ListenerSettings listen) {
    // No body longer than the longest replay is read.
    listen.maxBodyBytes = ServicesApi::MAX_REPLAY_BYTES;
    // Behind a proxy every connection is the proxy's: a cap per address would cap them all.
    if (settings.behindProxy) listen.maxConnectionsPerAddress = listen.maxConnections;
    return listen;
}

HttpServer::HttpServer(ServicesApi& api, HttpSettings settings, std::function<double()> now)
    : HttpServer(api, std::move(settings), ListenerSettings{}, std::move(now)) {}

// `settings` is moved into the router, so ListenerFor reads them back from there; this relies on
// m_router being declared before m_listen.
HttpServer::HttpServer(ServicesApi& api, HttpSettings settings, ListenerSettings listen, std::function<double()> now)
    : m_router(api, std::move(settings), std::move(now)), m_listen(ListenerFor(m_router.Settings(), std::move(listen))) {}

// Defined here because the header only forward-declares HttpListener, and unique_ptr needs the
// complete type to delete it.
HttpServer::~HttpServer() = default;

int HttpServer::Bind(const std::string& host, int port) {
    m_listen.hosts = {host};
    m_listen.port = port;
    return Bind();
}

int HttpServer::Bind() {
    auto handle = [this](const HttpRequest& request, HttpResponse& response) { m_router.Handle(request, response); };
    m_listener = std::make_unique<HttpListener>(m_listen, std::move(handle));
    return m_listener->Bind(m_bindError);
}

bool HttpServer::Run() { return m_listener && m_listener->Run(); }

void HttpServer::Stop() {
    if (m_listener) m_listener->Stop();
}

}  // namespace server
