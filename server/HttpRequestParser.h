#pragma once
// Reads one HTTP/1.1 request from the front of what a connection has received, without
// sockets: the listener calls it again as more bytes arrive, and refuses early what it will
// never accept (a body too big, a compressed or chunked body) before that body is read.

#include <cstddef>
#include <string>
#include <string_view>

#include "server/HttpMessage.h"

namespace server {

struct ParsedRequest {
    enum class State { Incomplete, Complete, Refused };
    State state = State::Incomplete;
    // Complete: how many bytes of the input the request took; what follows is the next one.
    // Incomplete with its head read: how many it will take.
    std::size_t consumed = 0;
    HttpRequest request;
    bool keepAlive = true;
    // Incomplete with its head read: the client waits for a 100 Continue before the body.
    bool expectsContinue = false;
    // Refused: the status and the reason; the connection closes after the answer.
    int status = 0;
    std::string error;
};

class HttpRequestParser {
public:
    HttpRequestParser(std::size_t maxHeaderBytes, std::size_t maxBodyBytes)
        : m_maxHeaderBytes(maxHeaderBytes), m_maxBodyBytes(maxBodyBytes) {}

    ParsedRequest Parse(std::string_view input) const;

    // "%41+b" → "A b" when `plusIsSpace`; false on a broken escape.
    static bool Decode(std::string_view in, bool plusIsSpace, std::string& out);

private:
    bool ReadHead(std::string_view head, ParsedRequest& parsed) const;
    static bool ReadRequestLine(std::string_view line, ParsedRequest& parsed);
    static bool ReadTarget(std::string_view target, HttpRequest& request);
    static bool ReadHeader(std::string_view line, HttpRequest& request);
    // The body's length, or false with the refusal filled.
    bool ReadFraming(ParsedRequest& parsed, std::size_t& length) const;

    std::size_t m_maxHeaderBytes;
    std::size_t m_maxBodyBytes;
};

}  // namespace server
