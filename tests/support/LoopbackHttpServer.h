/*
 * Binds a listening socket on a port the system picks and only then starts the thread, so Url() is
 * usable as soon as the object exists. The thread takes one connection at a time: it reads the
 * request, records it under the mutex, calls the handler and closes the connection after the
 * answer. The handler therefore runs on the server's thread, not the test's. Destruction raises
 * the stop flag, which both the accept loop and the silent wait watch, then joins.
 */
#pragma once
// A one-thread HTTP server on 127.0.0.1 for tests of HTTP clients: it answers each request with
// what its handler makes of the request's text (or never, when the handler gives nothing) and
// keeps the requests' text.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class LoopbackHttpServer {
public:
    // Makes the whole answer, status line included; empty keeps the server silent.
    using Handler = std::function<std::string(const std::string& request)>;

    // The same answer to every request.
    explicit LoopbackHttpServer(std::string answer)
        : LoopbackHttpServer(Handler([answer](const std::string&) { return answer; })) {}
    explicit LoopbackHttpServer(Handler handler) : m_handler(std::move(handler)) {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero here, which asks the system for a free one; getsockname then
        // reads back which it chose.
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        listen(m_socket, 8);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackHttpServer() {
        m_stop = true;
        m_thread.join();
        close(m_socket);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::vector<std::string> Requests() {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    static std::string Answer(int status, const std::string& body) {
        return "HTTP/1.1 " + std::to_string(status) +
               " X\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    void Serve() {
        while (!m_stop) {
            pollfd waiting{m_socket, POLLIN, 0};
            // The 20 ms limit lets the loop notice m_stop when no client comes; a blocking accept
            // would hang the destructor's join.
            if (poll(&waiting, 1, 20) <= 0) continue;
            const int peer = accept(m_socket, nullptr, nullptr);
            if (peer < 0) continue;
            const std::string request = Read(peer);
            {
                // Recorded before the handler runs, so a request that is never answered still
                // shows up in Requests().
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            const std::string answer = m_handler(request);
            if (!answer.empty()) {
                send(peer, answer.data(), answer.size(), MSG_NOSIGNAL);
            } else {
                while (!m_stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            close(peer);
        }
    }
    // The head and as much body as its Content-Length names.
    std::string Read(int peer) {
        std::string text;
        char buffer[4096];
        for (;;) {
            const auto end = text.find("\r\n\r\n");
            if (end != std::string::npos) {
                const auto at = text.find("Content-Length: ");
                // The number starts 16 characters on, past "Content-Length: ". With the head
                // ending at 60 and a length of 5, the request is complete at 60 + 4 + 5 = 69
                // bytes. A match beyond the head is body text and counts as 0.
                const std::size_t length = at == std::string::npos || at > end ? 0 : std::stoul(text.substr(at + 16));
                if (text.size() >= end + 4 + length) return text;
            }
            pollfd readable{peer, POLLIN, 0};
            // A client that stalls for two seconds gets its partial text returned.
            if (poll(&readable, 1, 2000) <= 0) return text;
            const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0) return text;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }

    Handler m_handler;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

}  // namespace testing_support
