/*
 * Turns a response into the bytes sent on the socket: status line, headers, blank line and body.
 * Encode first checks the header texts and, when one could break the framing, encodes a 500 built
 * by Error in its place. The length and connection headers are written here from the body and the
 * flags, so those a handler set are dropped.
 */
#include "server/HttpResponseText.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <nlohmann/json.hpp>

namespace server {

namespace {

// Framing is the listener's: a handler's own would contradict it.
bool IsFraming(const std::string& name) {
    // Two names are equal when neither sorts before the other, so "content-length" matches too.
    const Caseless less;
    const auto same = [&less, &name](const char* other) { return !less(name, other) && !less(other, name); };
    return same("Content-Length") || same("Transfer-Encoding") || same("Connection");
}

// A CR, LF or NUL in a header would end it early and let the rest pass for headers or a body
// of its own.
bool Unsafe(const std::string& text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos; }

bool HasUnsafeHeader(const HttpResponse& response) {
    if (Unsafe(response.contentType)) return true;
    return std::any_of(response.headers.begin(), response.headers.end(),
                       [](const auto& header) { return Unsafe(header.first) || Unsafe(header.second); });
}

}  // namespace

// The pointer is to a string literal and stays valid for the whole run. An unlisted status still
// gets a line, with "Unknown".
const char* HttpResponseText::Reason(int status) {
    static const std::map<int, const char*> reasons = {
        {100, "Continue"},
        {200, "OK"},
        {201, "Created"},
        {204, "No Content"},
        {304, "Not Modified"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {411, "Length Required"},
        {413, "Content Too Large"},
        {415, "Unsupported Media Type"},
        {417, "Expectation Failed"},
        {422, "Unprocessable Content"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {503, "Service Unavailable"},
        {505, "HTTP Version Not Supported"},
    };
    const auto it = reasons.find(status);
    return it == reasons.end() ? "Unknown" : it->second;
}

std::string HttpResponseText::Encode(const HttpResponse& response, bool keepAlive, bool headOnly) {
    // The call goes only one level deep: Error sets a fixed content type and no other header, so
    // its response passes the check.
    if (HasUnsafeHeader(response)) return Encode(Error(500, "the server could not answer"), keepAlive, headOnly);
    std::string text = "HTTP/1.1 " + std::to_string(response.status) + ' ' + Reason(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        if (!IsFraming(name)) text.append(name).append(": ").append(value).append("\r\n");
    }
    if (!response.contentType.empty()) text.append("Content-Type: ").append(response.contentType).append("\r\n");
    const bool bodiless = response.status == 204 || response.status == 304;
    // The length is that of the full body even when headOnly leaves the body out, so a HEAD answer
    // announces what a GET would send. A 204 or 304 carries neither length nor body.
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
    // The library escapes quotes and control characters in the reason. It throws on text that is
    // not valid UTF-8, so the reason must be.
    response.body = nlohmann::json{{"error", reason}}.dump();
    return response;
}

}  // namespace server
