/*
 * Listens on a PostgreSQL channel from a thread of its own and hands each change it can parse to a
 * callback. Start launches Run and waits until the first connection listens or fails; Run then
 * calls Listen again after each loss, with a pause between. Payload and Parse are the two ends of
 * the text format and must change together. The mutex guards the start-up flags, while the atomic
 * m_stop ends both the listening and the pauses.
 */
#include "server/BestListener.h"

#include <array>
#include <charconv>
#include <chrono>
#include <iostream>
#include <pqxx/pqxx>
#include <sstream>

namespace server {

namespace {
// Called by pqxx on the listener's thread while it awaits notifications; a payload that does not
// parse is dropped without a word.
class Receiver : public pqxx::notification_receiver {
public:
    Receiver(pqxx::connection_base& connection, const std::string& channel, const BestListener::Apply& apply)
        : pqxx::notification_receiver(connection, channel), m_apply(apply) {}
    void operator()(const std::string& payload, int) override {
        if (const std::optional<BestChange> change = BestListener::Parse(payload)) m_apply(*change);
    }

private:
    const BestListener::Apply& m_apply;
};

// Takes one number and one following space off the front of `text`: "12 3" gives 12 and leaves
// "3". Empty text fails, which is how Parse notices a missing field.
template <class Number>
bool Read(std::string_view& text, Number& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc()) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return true;
}
}  // namespace

BestListener::BestListener(std::string url, std::string channel, Apply apply, Rebuild rebuild)
    : m_url(std::move(url)), m_channel(std::move(channel)), m_apply(std::move(apply)), m_rebuild(std::move(rebuild)) {}

BestListener::~BestListener() {
    m_stop = true;
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void BestListener::Start() {
    m_thread = std::thread([this] { Run(); });
    std::unique_lock lock(m_mutex);
    // The predicate also covers a thread that reported before this wait began.
    m_changed.wait(lock, [&] { return m_listening || m_startFailed; });
    if (m_startFailed) {
        lock.unlock();
        m_stop = true;
        // Once joined, the thread is no longer joinable, so the destructor passes over it.
        m_thread.join();
        throw std::runtime_error("store: cannot listen for other processes' bests: " + m_startError);
    }
}

// Player 7, level 3, score 1200, at 12, dealt gives "7 3 1200 12 1". to_chars writes `at` so that
// from_chars reads back the same value.
std::string BestListener::Payload(const BestChange& change) {
    std::array<char, 32> at{};
    const auto end = std::to_chars(at.data(), at.data() + at.size(), change.at).ptr;
    return std::to_string(change.playerId) + ' ' + std::to_string(change.level) + ' ' + std::to_string(change.score) +
           ' ' + std::string(at.data(), end) + ' ' + (change.dealt ? '1' : '0');
}

std::optional<BestChange> BestListener::Parse(std::string_view payload) {
    BestChange change;
    int dealt = 0;
    if (!Read(payload, change.playerId) || !Read(payload, change.level) || !Read(payload, change.score) ||
        !Read(payload, change.at) || !Read(payload, dealt) || !payload.empty()) {
        return std::nullopt;
    }
    change.dealt = dealt != 0;
    return change;
}

void BestListener::Run() {
    bool again = false;
    double wait = 0.1;
    while (!m_stop) {
        try {
            Listen(again);
            wait = 0.1;
        } catch (const std::exception& e) {
            {
                std::lock_guard lock(m_mutex);
                // m_listening is never cleared, so only a failure before the first success ends
                // the thread; later ones are retried.
                if (!m_listening) {
                    m_startFailed = true;
                    m_startError = e.what();
                    m_changed.notify_all();
                    return;
                }
            }
            std::cerr << "orbita-services: listening for other processes' bests: " << e.what() << "; again in " << wait
                      << " s" << std::endl;
        }
        again = true;
        Pause(wait);
        // Repeated failures wait 0.1, 0.2, 0.4 s and so on, up to 5 s.
        wait = std::min(wait * 2, 5.0);
    }
}

void BestListener::Listen(bool again) {
    pqxx::connection connection(m_url);
    // Subscribes before the rebuild below, so that a best announced while the index is being built
    // waits on this connection instead of being lost.
    Receiver receiver(connection, m_channel, m_apply);
    // Listening again: what was announced while no one listened is only in the database.
    if (again) m_rebuild();
    {
        std::lock_guard lock(m_mutex);
        m_listening = true;
    }
    m_changed.notify_all();
    while (!m_stop) connection.await_notification(0, 200'000);
}

void BestListener::Pause(double seconds) {
    std::unique_lock lock(m_mutex);
    // The predicate lets a stop cut the pause short.
    m_changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_stop.load(); });
}

}  // namespace server
