#pragma once
// The desktop's HTTP client, through libcurl on one worker thread of its own: requests go out in
// the order they were sent, one at a time, each bounded by its timeout, and the frame never waits
// for them. Only http and https addresses are followed, and never a redirect.
//
// Destroying the client abandons what has not been answered: the request in progress is cut
// short at libcurl's next progress check (within about a second), and no completion runs after
// the destructor.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/platform/HttpClient.h"

namespace engine {

class CurlHttpClient final : public HttpClient {
public:
    CurlHttpClient();
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void Send(HttpRequest request, Completion done) override;
    void DeliverPending() override;

    // Does one exchange on the calling thread; `stop` cuts it short when it turns true.
    static HttpResponse Exchange(const HttpRequest& request, const bool& stop);

private:
    struct Job {
        HttpRequest request;
        Completion done;
    };
    void Work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::vector<std::pair<Completion, HttpResponse>> m_answered;
    // Read by the transfer's progress check on the worker, written under the mutex.
    bool m_stop = false;
    std::thread m_worker;
};

}  // namespace engine
