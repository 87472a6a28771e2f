/*
 * Opens a blocking TCP connection and cuts the bytes that arrive into HTTP answers. Read takes one
 * answer at a time from m_pending, which Receive fills, and bytes past that answer wait there for
 * the next call. ClosedWithin reads the socket directly and leaves m_pending alone. A failed
 * connection leaves m_fd at -1, so Connected is to be asked before anything is sent. Time limits
 * apply to each wait for bytes, not to a whole call.
 */
#include "tests/server/RawSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace server_test {

namespace {

// `host` as a socket address with `port`; its length, 0 when it is no address.
socklen_t AddressOf(const std::string& host, int port, sockaddr_storage& address) {
    address = {};
    auto& v4 = reinterpret_cast<sockaddr_in&>(address);
    auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
    // Only numeric addresses are understood; a name such as localhost gives 0.
    if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(static_cast<std::uint16_t>(port));
        return sizeof v4;
    }
    if (inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(static_cast<std::uint16_t>(port));
        return sizeof v6;
    }
    return 0;
}

}  // namespace

RawSocket::RawSocket(const std::string& host, int port, const std::string& source) {
    sockaddr_storage address;
    const socklen_t length = AddressOf(host, port, address);
    if (length == 0) return;
    m_fd = socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // Small writes go out at once instead of being held back and joined.
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_storage from;
    // Port 0 lets the system choose the local port.
    const socklen_t fromLength = source.empty() ? 0 : AddressOf(source, 0, from);
    const bool bound =
        source.empty() || (fromLength > 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&from), fromLength) == 0);
    if (!bound || connect(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        close(m_fd);
        m_fd = -1;
    }
}

RawSocket::~RawSocket() {
    if (m_fd >= 0) close(m_fd);
}

RawSocket::RawSocket(RawSocket&& other) noexcept : m_fd(other.m_fd), m_pending(std::move(other.m_pending)) {
    // The moved-from socket must not close the descriptor in its destructor.
    other.m_fd = -1;
}

bool RawSocket::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error instead of a signal that ends the process.
        const ssize_t sent = send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool RawSocket::Receive(double seconds) {
    pollfd ready{m_fd, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(seconds * 1000)) <= 0) return false;
    char chunk[16 * 1024];
    const ssize_t got = recv(m_fd, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    m_pending.append(chunk, static_cast<std::size_t>(got));
    return true;
}

std::optional<RawAnswer> RawSocket::Read(double seconds) {
    std::size_t end;
    while ((end = m_pending.find("\r\n\r\n")) == std::string::npos) {
        if (!Receive(seconds)) return std::nullopt;
    }
    RawAnswer answer;
    // Keeps the last header's line end, so each line in head has one to find.
    const std::string head = m_pending.substr(0, end + 2);
    answer.status = std::atoi(head.c_str() + head.find(' ') + 1);
    for (std::size_t line = head.find("\r\n") + 2; line < head.size();) {
        const std::size_t next = head.find("\r\n", line);
        const std::size_t colon = head.find(':', line);
        // Skips the colon and the one space expected after it.
        answer.headers[head.substr(line, colon - line)] = head.substr(colon + 2, next - colon - 2);
        line = next + 2;
    }
    const auto length = answer.headers.find("Content-Length");
    // Without a Content-Length the body is taken as empty.
    const std::size_t size = length == answer.headers.end() ? 0 : std::stoul(length->second);
    while (m_pending.size() < end + 4 + size) {
        if (!Receive(seconds)) return std::nullopt;
    }
    answer.body = m_pending.substr(end + 4, size);
    // Removed only once the answer is whole: after a time out the partial bytes remain for another
    // Read.
    m_pending.erase(0, end + 4 + size);
    return answer;
}

bool RawSocket::ClosedWithin(double seconds) {
    for (;;) {
        pollfd ready{m_fd, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(seconds * 1000)) <= 0) return false;
        char chunk[4096];
        const ssize_t got = recv(m_fd, chunk, sizeof chunk, 0);
        // An orderly close and a reset both count as closed.
        if (got <= 0) return true;
    }
}

}  // namespace server_test
