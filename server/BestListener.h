#pragma once
// Keeps one process's rank index in step with the others on the same PostgreSQL database: each
// raised best is announced with pg_notify inside the transaction that raises it, so it reaches
// the listeners only once committed. A connection of its own listens, on a thread of its own;
// when it is lost, the listener connects again and has the index built again, since what was
// announced meanwhile is gone.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "server/RankIndex.h"

namespace server {

class BestListener {
public:
    using Apply = std::function<void(const BestChange&)>;
    using Rebuild = std::function<void()>;

    BestListener(std::string url, std::string channel, Apply apply, Rebuild rebuild);
    ~BestListener();
    BestListener(const BestListener&) = delete;
    BestListener& operator=(const BestListener&) = delete;

    // Returns once the first connection listens; throws when it cannot be made.
    void Start();

    static std::string Payload(const BestChange& change);
    // Nothing for a payload not written by Payload.
    static std::optional<BestChange> Parse(std::string_view payload);

private:
    void Run();
    // Listens on one connection until it is lost or the listener stops.
    void Listen(bool again);
    void Pause(double seconds);

    std::string m_url;
    std::string m_channel;
    Apply m_apply;
    Rebuild m_rebuild;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_listening = false;
    // Apart from the text, which may be empty.
    bool m_startFailed = false;
    std::string m_startError;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace server
