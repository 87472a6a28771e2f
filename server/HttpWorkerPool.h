#pragma once
// The threads that run the handler on complete requests, so that a slow answer never holds the
// loop that reads every socket.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

class HttpWorkerPool {
public:
    // Holds at most `maxQueued` jobs waiting for a thread.
    HttpWorkerPool(int threads, std::size_t maxQueued);
    ~HttpWorkerPool();
    HttpWorkerPool(const HttpWorkerPool&) = delete;
    HttpWorkerPool& operator=(const HttpWorkerPool&) = delete;

    // False, dropping the job, when the queue is full or the pool stopping.
    bool Post(std::function<void()> job);
    // Drops the jobs not started, waits for those running.
    void Shutdown();

private:
    void Work();

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_jobs;
    const std::size_t m_maxQueued;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace server
