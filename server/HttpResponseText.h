#pragma once
// An answer as the bytes that carry it, and the listener's own refusals in the router's shape.

#include <string>

#include "server/HttpMessage.h"

namespace server {

class HttpResponseText {
public:
    // The status line, headers and body; `headOnly` leaves the body out (HEAD). An answer with a
    // header holding CR, LF or NUL goes out as a plain 500 instead.
    static std::string Encode(const HttpResponse& response, bool keepAlive, bool headOnly = false);
    // {"error": reason} in JSON, as the router refuses.
    static HttpResponse Error(int status, const std::string& reason);
    static const char* Reason(int status);
};

}  // namespace server
