#include "server/HttpResponseText.h"

#include <nlohmann/json.hpp>

namespace server {

namespace {

// Framing is the listener's: a handler's own would contradict it.
bool IsFraming(const std::string& name) {
    const Caseless less;
    const auto same = [&less, &name](const char* other) { return !less(name, other) && !less(other, name); };
    return same("Content-Length") || same("Transfer-Encoding") || same("Connection");
}

}  // namespace

const char* HttpResponseText::Reason(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 411:
            return "Length Required";
        case 413:
            return "Content Too Large";
        case 415:
            return "Unsupported Media Type";
        case 417:
            return "Expectation Failed";
        case 422:
            return "Unprocessable Content";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return "Unknown";
    }
}

std::string HttpResponseText::Encode(const HttpResponse& response, bool keepAlive, bool headOnly) {
    std::string text = "HTTP/1.1 " + std::to_string(response.status) + ' ' + Reason(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        if (!IsFraming(name)) text.append(name).append(": ").append(value).append("\r\n");
    }
    if (!response.contentType.empty()) text.append("Content-Type: ").append(response.contentType).append("\r\n");
    const bool bodiless = response.status == 204 || response.status == 304;
    if (!bodiless) text.append("Content-Length: ").append(std::to_string(response.body.size())).append("\r\n");
    if (!keepAlive) text.append("Connection: close\r\n");
    text.append("\r\n");
    if (!headOnly && !bodiless) text.append(response.body);
    return text;
}

HttpResponse HttpResponseText::Error(int status, const std::string& reason) {
    HttpResponse response;
    response.status = status;
    response.contentType = "application/json";
    response.body = nlohmann::json{{"error", reason}}.dump();
    return response;
}

}  // namespace server
