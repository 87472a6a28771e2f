/*
 * Runs posted jobs on a fixed set of threads fed from one bounded queue. Post adds a job and wakes
 * a thread, Work takes jobs in the order they came, and Shutdown ends the threads. The mutex
 * guards the queue and the stopping flag.
 */
#include "server/HttpWorkerPool.h"

#include <algorithm>

namespace server {

HttpWorkerPool::HttpWorkerPool(int threads, std::size_t maxQueued) : m_maxQueued(maxQueued) {
    // A count of zero or less still gives one thread, so that queued jobs are run.
    for (int i = 0; i < std::max(1, threads); ++i) m_threads.emplace_back([this] { Work(); });
}

HttpWorkerPool::~HttpWorkerPool() { Shutdown(); }

bool HttpWorkerPool::Post(std::function<void()> job) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping || m_jobs.size() >= m_maxQueued) return false;
        m_jobs.push_back(std::move(job));
    }
    m_ready.notify_one();
    return true;
}

void HttpWorkerPool::Shutdown() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_ready.notify_all();
    // The joinable check lets the destructor call Shutdown again after an explicit one.
    for (std::thread& thread : m_threads) {
        if (thread.joinable()) thread.join();
    }
}

void HttpWorkerPool::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs with the lock released, so other threads can post and take jobs meanwhile.
        job();
    }
}

}  // namespace server
