#pragma once
// An HTTP client for tests: it sends nothing, keeps each request, and answers only when the test
// says so. The answer's completion runs at the next DeliverPending, as a real client's would.
//
//   RecordingHttpClient http;
//   ... the code under test sends ...
//   ASSERT_EQ(http.Waiting().size(), 1u);
//   http.Answer(201, R"({"token":"t"})");
//   http.DeliverPending();

#include <deque>

#include "engine/platform/HttpClient.h"

namespace engine {

class RecordingHttpClient final : public HttpClient {
public:
    void Send(HttpRequest request, Completion done) override;
    void DeliverPending() override;

    // The requests still waiting for an answer, oldest first.
    std::vector<HttpRequest> Waiting() const;
    // Every request ever sent, in order.
    const std::vector<HttpRequest>& Sent() const { return m_sent; }
    // Answers the oldest waiting request; status 0 is no answer (a timeout, no connection).
    // False when nothing waits.
    bool Answer(int status, std::string body = "", int retryAfterSeconds = 0);

private:
    struct Exchange {
        HttpRequest request;
        Completion done;
    };
    std::deque<Exchange> m_waiting;
    std::vector<std::pair<Completion, HttpResponse>> m_answered;
    std::vector<HttpRequest> m_sent;
};

}  // namespace engine
