#pragma once
// A bare TCP client for the listener's tests: sends exactly the bytes a test writes (slowly,
// pipelined, malformed) and reads answers one at a time.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "server/HttpMessage.h"

namespace server_test {

struct RawAnswer {
    int status = 0;
    std::map<std::string, std::string, server::Caseless> headers;
    std::string body;

    std::string Header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

class RawSocket {
public:
    // Connected to `host`:`port`, from the address `source` when one is given.
    RawSocket(const std::string& host, int port, const std::string& source = "");
    ~RawSocket();
    RawSocket(RawSocket&& other) noexcept;
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool Connected() const { return m_fd >= 0; }
    bool Send(std::string_view bytes);
    // The next whole answer, or none when the socket closed or the time ran out first.
    std::optional<RawAnswer> Read(double seconds = 5);
    // True when the server closed within `seconds`; what it sent before is dropped.
    bool ClosedWithin(double seconds);

private:
    // More bytes into m_pending; false on close, error or time out.
    bool Receive(double seconds);

    int m_fd = -1;
    std::string m_pending;
};

}  // namespace server_test
