#pragma once
// The services' own HTTP/1.1 listener: one thread reads and writes every socket without
// blocking, a pool of workers runs the handler on complete requests only. A slow or idle client
// costs a little memory, never a thread; each request has a deadline for all of it to arrive.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/HttpConnection.h"
#include "server/HttpMessage.h"
#include "server/HttpRequestParser.h"
#include "server/ListenerSettings.h"

namespace server {

class HttpWorkerPool;

class HttpListener {
public:
    HttpListener(ListenerSettings settings, HttpHandler handler);
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    // Listens on every host, all on one port (the system's pick when 0); the port, or -1 with
    // `error` naming the host and port that failed. A port in use fails: never SO_REUSEPORT.
    int Bind(std::string& error);
    // Serves until Stop; true after a clean stop, false when it could not serve at all.
    bool Run();
    // Stops taking connections, lets the requests in flight finish (up to drainSeconds), then
    // closes. Async-signal-safe: it only sets a flag and writes an eventfd, so a signal handler
    // may call it; before Run, Run returns at once.
    void Stop();

private:
    struct Done {
        std::uint64_t id;
        HttpResponse response;
        bool keepAlive;
        bool headOnly;
    };

    // Starts the drain when a stop was asked; true when the loop is done.
    bool Finished(double now);
    // One wait for events and what they call for; false when epoll fails.
    bool Turn(double& nextSweep);
    void Accept(int listenFd, double now);
    void Refuse(int fd);
    void OnEvent(HttpConnection& connection, std::uint32_t events, double now);
    void OnReadable(HttpConnection& connection, double now);
    bool WorthParsing(HttpConnection& connection) const;
    void TryParse(HttpConnection& connection, double now);
    void Dispatch(HttpConnection& connection, ParsedRequest parsed, double now);
    void Answer(HttpConnection& connection, std::string bytes, bool close, double now);
    void TryWrite(HttpConnection& connection, double now);
    // Sends what `out` holds; false when it must wait for the socket, or closed it.
    bool Flush(HttpConnection& connection);
    void Watch(HttpConnection& connection, std::uint32_t events);
    void Close(std::uint64_t id);
    void TakeAnswers(double now);
    void Sweep(double now);
    void BeginDrain(double now);
    bool AllLingering() const;
    // Arms the listening sockets in epoll, or disarms them.
    void PauseAccepting(bool paused);
    void CloseListeners();

    ListenerSettings m_settings;
    HttpHandler m_handler;
    HttpRequestParser m_parser;
    std::vector<int> m_listenFds;
    int m_wakeFd = -1;
    int m_epollFd = -1;
    std::atomic<bool> m_stopAsked{false};
    bool m_draining = false;
    double m_drainDeadline = 0;
    double m_acceptPausedUntil = 0;
    std::uint64_t m_nextId;
    std::unordered_map<std::uint64_t, HttpConnection> m_connections;
    std::unordered_map<std::string, int> m_perAddress;
    std::unique_ptr<HttpWorkerPool> m_workers;
    std::mutex m_doneMutex;
    std::vector<Done> m_done;
};

}  // namespace server
