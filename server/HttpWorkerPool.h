#pragma once
// The threads that run the handler on complete requests, so that a slow answer never holds the
// loop that reads every socket.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

class HttpWorkerPool {
public:
    explicit HttpWorkerPool(int threads);
    ~HttpWorkerPool();
    HttpWorkerPool(const HttpWorkerPool&) = delete;
    HttpWorkerPool& operator=(const HttpWorkerPool&) = delete;

    void Post(std::function<void()> job);
    // Drops the jobs not started, waits for those running.
    void Shutdown();

private:
    void Work();

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace server
