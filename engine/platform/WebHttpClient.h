#pragma once
// The page's HTTP client: each request goes out through the browser's fetch at once, bounded by
// its timeout, and its answer waits for DeliverPending. The browser applies its own rules on top
// (a server on another origin must allow ours). One client lives at a time.

#include <map>

#include "engine/platform/HttpClient.h"

namespace engine {

class WebHttpClient final : public HttpClient {
public:
    WebHttpClient();
    ~WebHttpClient() override;
    WebHttpClient(const WebHttpClient&) = delete;
    WebHttpClient& operator=(const WebHttpClient&) = delete;

    void Send(HttpRequest request, Completion done) override;
    void DeliverPending() override;

    // The page's fetch calls back here.
    void Answered(int id, HttpResponse response);

private:
    int m_next = 1;
    std::map<int, Completion> m_inFlight;
    std::vector<std::pair<Completion, HttpResponse>> m_answered;
};

}  // namespace engine
