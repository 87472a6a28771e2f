#pragma once
// The services on a socket: the listener carries each request to the router and its answer
// back. TLS is a reverse proxy's job in front; this listens on loopback.

#include <functional>
#include <memory>
#include <string>

#include "server/ListenerSettings.h"
#include "server/ServicesRouter.h"

namespace server {

class HttpListener;

class HttpServer {
public:
    // `now` is any steady clock in seconds, for the rate limits. The listener's settings are
    // `listen` (by default the defaults) as ListenerFor makes them fit the router's.
    HttpServer(ServicesApi& api, HttpSettings settings, std::function<double()> now);
    HttpServer(ServicesApi& api, HttpSettings settings, ListenerSettings listen, std::function<double()> now);

    // `listen` as the router's settings need it: bodies capped at a replay's size, and no cap
    // per address behind a proxy.
    static ListenerSettings ListenerFor(const HttpSettings& settings, ListenerSettings listen);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds `host` on `port`, or on a port the system picks when it is 0; the port, or -1.
    int Bind(const std::string& host, int port);
    // Binds every host of the listener's settings on their port; the port, or -1.
    int Bind();
    // Why the last Bind failed, naming the host and port.
    const std::string& BindError() const { return m_bindError; }
    // Serves until Stop; returns false when it could not.
    bool Run();
    // Async-signal-safe: a signal handler may call it (see HttpListener::Stop).
    void Stop();

private:
    ServicesRouter m_router;
    ListenerSettings m_listen;
    std::unique_ptr<HttpListener> m_listener;
    std::string m_bindError;
};

}  // namespace server
