/*
 * Moves each request's completion along: Send queues it in m_waiting, Answer pairs the oldest with
 * a response in m_answered, and DeliverPending runs it.
 */
#include "engine/platform/RecordingHttpClient.h"

namespace engine {

void RecordingHttpClient::Send(HttpRequest request, Completion done) {
    // This copy must come first, as the next line moves the request away.
    m_sent.push_back(request);
    m_waiting.push_back({std::move(request), std::move(done)});
}

void RecordingHttpClient::DeliverPending() {
    // A completion may send again; that request waits for its own answer.
    auto batch = std::move(m_answered);
    m_answered.clear();
    // The loop walks a local batch, so a completion that calls Answer, which appends to
    // m_answered, cannot invalidate it.
    for (auto& [done, response] : batch) {
        if (done) done(response);
    }
}

std::vector<HttpRequest> RecordingHttpClient::Waiting() const {
    std::vector<HttpRequest> out;
    for (const Exchange& e : m_waiting) out.push_back(e.request);
    return out;
}

bool RecordingHttpClient::Answer(int status, std::string body, int retryAfterSeconds) {
    if (m_waiting.empty()) return false;
    HttpResponse response{.status = status, .body = std::move(body), .retryAfterSeconds = retryAfterSeconds};
    if (status == 0) response.error = "no answer (test)";
    m_answered.emplace_back(std::move(m_waiting.front().done), std::move(response));
    m_waiting.pop_front();
    return true;
}

}  // namespace engine
