#pragma once
// Requests to a web service, answered later: the client sends in the background (a worker
// thread on the desktop, the browser's fetch in the page) and never blocks a frame. Answers are
// kept until the host calls DeliverPending (once per frame), which runs their completions on the
// main thread, always after the Send that asked for them has returned.
//
//   http.Send({.method = "GET", .url = base + "/v1/health"}, [](const HttpResponse& r) {
//       if (r.status == 200) ...;  // 0: no answer at all (`error` says why)
//   });
//
// CurlHttpClient on the desktop, WebHttpClient in the page, RecordingHttpClient in tests.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers{};
    std::string body{};
    // The whole exchange, connection included; past it the request ends with no answer.
    double timeoutSeconds = 10;
};

struct HttpResponse {
    // The HTTP status; 0 when no answer came (no connection, a timeout, a refused address).
    int status = 0;
    std::string body{};
    // Why no answer came; empty when one did.
    std::string error{};
    // The answer's Retry-After in seconds (its number form; a date reads as none); 0 for none.
    int retryAfterSeconds = 0;
};

// A Retry-After header's seconds: whole digits only, at most a day; 0 for anything else.
inline int RetryAfterSeconds(std::string_view value) {
    constexpr int DAY = 24 * 3600;
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (value.empty() || value.size() > 9) return 0;
    int seconds = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return 0;
        seconds = seconds * 10 + (c - '0');
    }
    return seconds > DAY ? DAY : seconds;
}

class HttpClient {
public:
    using Completion = std::function<void(const HttpResponse&)>;
    // Answers larger than this are cut off and count as no answer.
    static constexpr std::size_t MAX_ANSWER_BYTES = 1 << 20;

    virtual ~HttpClient() = default;
    virtual void Send(HttpRequest request, Completion done) = 0;
    // Runs the completions of the answers that have come; those that come meanwhile wait.
    virtual void DeliverPending() = 0;
};

}  // namespace engine
