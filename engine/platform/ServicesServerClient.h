#pragma once
// The client of the game's services server: it registers the player on first use, submits the
// replays of won levels in the background and reads the rankings and the achievements the server
// has verified. It never blocks a frame and the game never waits for it; the host calls Update
// once per frame with the frame's real seconds, and answers are handled there.
//
//   ServicesServerClient server({.baseUrl = "https://orbita.example"}, http, store, log);
//   server.SubmitReplay(bytes);        // kept in the store until the server has answered
//   server.RefreshRanking("total");    // RankingOf("total") keeps the last one seen meanwhile
//
// What it keeps in the settings store: the device's token and its display name (once the server
// has taken them), the replays waiting to be sent (across runs) and the last ranking of each
// board, so that a game without a connection still shows one, marked offline.
//
// A submission that finds no server, a timeout, a 5xx, a 408 or a 429 is tried again after a
// delay that doubles from FIRST_RETRY_SECONDS up to MAX_RETRY_SECONDS; a 401 forgets the token
// and registers anew; any other refusal drops the replay with a warning: the server has said it
// will never take it. A read answered 401 forgets the token too, and a ranking is asked again
// without it.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/HttpClient.h"
#include "engine/platform/ReplaySubmitter.h"

namespace engine {

class Log;
class SettingsStore;

struct ServicesServerConfig {
    // "http://127.0.0.1:8787": scheme, host, maybe a port; no path, no trailing slash.
    std::string baseUrl;
    // Draws the display name to register with; called again when the server says it is taken.
    std::function<std::string()> drawName{};
    double timeoutSeconds = 10;
};

class ServicesServerClient final : public ReplaySubmitter {
public:
    static constexpr double FIRST_RETRY_SECONDS = 5;
    static constexpr double MAX_RETRY_SECONDS = 300;
    // Replays kept waiting at most; a newer win pushes the oldest out.
    static constexpr std::size_t MAX_QUEUED = 20;
    static constexpr std::size_t MAX_REPLAY_BYTES = 256 * 1024;

    static constexpr const char* TOKEN_KEY = "Services.Token";
    static constexpr const char* NAME_KEY = "Services.Name";
    static constexpr const char* QUEUE_KEY = "Services.Queue";
    static constexpr const char* RANKING_KEY_PREFIX = "Services.Ranking.";

    struct Entry {
        std::int64_t rank = 0;
        std::string name;
        std::int64_t score = 0;
        bool operator==(const Entry&) const = default;
    };
    struct Ranking {
        std::vector<Entry> entries;
        // The player's own line; none before the player has a verified score.
        std::optional<Entry> me;
        // The last refresh found no server: this is the last ranking seen, maybe none.
        bool offline = false;
        // A ranking has been seen, now or in an earlier run.
        bool known = false;
    };

    // True for an address the client can use: http or https, a host, nothing after it.
    static bool IsServerAddress(const std::string& url);

    // `http`, `store` and `log` must outlive the client.
    ServicesServerClient(ServicesServerConfig config, HttpClient& http, SettingsStore& store, Log& log);

    void SubmitReplay(std::string replay) override;
    // Runs the answers that have come and sends what is due.
    void Update(double realSeconds);

    // `board` is "total" or a level's number.
    void RefreshRanking(const std::string& board);
    Ranking RankingOf(const std::string& board) const;
    // Grows whenever a ranking or its state changes, so that a screen knows when to redraw.
    std::uint64_t Version() const { return m_version; }

    // Called with each achievement the server says is unlocked, after each verified replay.
    void SetAchievementSink(std::function<void(const std::string&)> sink) { m_achievementSink = std::move(sink); }

    std::size_t QueuedCount() const { return m_queue.size(); }
    // The wait before the next try, 0 when none is due.
    double RetryDelay() const { return m_retryDelay; }
    // Nothing in flight and nothing waiting to be sent.
    bool Idle() const { return !m_busy && m_queue.empty() && m_readsInFlight == 0; }

private:
    void SendNext();
    void Register();
    void Registered(const HttpResponse& response);
    void Submitted(const HttpResponse& response);
    void ReadAchievements();
    void Failed(const std::string& what, const HttpResponse& response);
    void ForgetToken();
    void LoadQueue();
    void SaveQueue();
    std::vector<std::pair<std::string, std::string>> Headers(const char* contentType) const;
    static std::string RankingPath(const std::string& board);

    ServicesServerConfig m_config;
    HttpClient& m_http;
    SettingsStore& m_store;
    Log& m_log;
    std::deque<std::string> m_queue;
    std::string m_token;
    std::string m_name;
    // A registration or a submission is waiting for its answer.
    bool m_busy = false;
    int m_readsInFlight = 0;
    double m_now = 0;
    double m_nextTry = 0;
    double m_retryDelay = 0;
    int m_namesTried = 0;
    std::map<std::string, bool> m_offline;
    std::uint64_t m_version = 0;
    std::function<void(const std::string&)> m_achievementSink;
    // Answers that come after the client has gone are dropped through this.
    std::shared_ptr<ServicesServerClient*> m_self;
};

}  // namespace engine
