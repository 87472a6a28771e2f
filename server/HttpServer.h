#pragma once
// The services on a socket: carries each request to the router and its answer back. TLS is a
// reverse proxy's job in front; this listens on loopback.

#include <functional>
#include <memory>
#include <string>

#include "server/ServicesRouter.h"

namespace httplib {
class Server;
}  // namespace httplib

namespace server {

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
    ServicesRouter m_router;
    std::unique_ptr<httplib::Server> m_server;
};

}  // namespace server
