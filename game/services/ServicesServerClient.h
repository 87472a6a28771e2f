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
// Every answer is read through ServicesAnswers: one of another shape is refused with a log line,
// never read in part. A replay is dropped only on the server's verdict or on a 4xx refusal in
// the server's own shape ({"error": "a text"}), which says it will never be taken; a 401 forgets
// the token and registers anew; anything else (no server, a timeout, a 5xx, a 408, a 429, a 3xx,
// a 2xx that is not a verdict, a 4xx of another shape) keeps it and tries again after a delay
// that doubles from FIRST_RETRY_SECONDS up to MAX_RETRY_SECONDS. A read answered 401 forgets the
// token too, and a ranking is asked again without it.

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
#include "game/services/ServicesAnswers.h"

namespace engine {
class Log;
class SettingsStore;
}  // namespace engine

namespace orbita {

struct ServicesServerConfig {
    // "http://127.0.0.1:8787": scheme, host, maybe a port; no path, no trailing slash.
    std::string baseUrl;
    // Draws the display name to register with; called again when the server says it is taken.
    std::function<std::string()> drawName{};
    double timeoutSeconds = 10;
    // True for the replay of a won play; a full queue drops its oldest lost play first. Unset,
    // every replay counts as a win.
    std::function<bool(const std::string& replay)> isWin{};
};

class ServicesServerClient final : public engine::ReplaySubmitter {
public:
    static constexpr double FIRST_RETRY_SECONDS = 5;
    static constexpr double MAX_RETRY_SECONDS = 300;
    // Replays kept waiting at most; past it the oldest lost play goes, or else the oldest win.
    static constexpr std::size_t MAX_QUEUED = 20;
    static constexpr std::size_t MAX_REPLAY_BYTES = 256 * 1024;

    static constexpr const char* TOKEN_KEY = "Services.Token";
    static constexpr const char* NAME_KEY = "Services.Name";
    static constexpr const char* QUEUE_KEY = "Services.Queue";
    static constexpr const char* RANKING_KEY_PREFIX = "Services.Ranking.";

    using Entry = RankingEntry;
    using Ranking = ServerRanking;

    // True for an address the client can use: http or https, a host, nothing after it.
    static bool IsServerAddress(const std::string& url);

    // `http`, `store` and `log` must outlive the client.
    ServicesServerClient(ServicesServerConfig config, engine::HttpClient& http, engine::SettingsStore& store,
                         engine::Log& log);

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
    void Registered(const engine::HttpResponse& response);
    void Submitted(const engine::HttpResponse& response);
    void Verified(const ServerVerdict& verdict);
    void AskAchievements();
    void AchievementsRead(const engine::HttpResponse& response);
    void RankingRead(const std::string& board, const engine::HttpResponse& response);
    // Logs why `what` failed and puts the next try off by the doubled delay.
    void Failed(const std::string& what, const std::string& reason);
    void ForgetToken();
    void LoadQueue();
    void SaveQueue();
    // Drops replays past MAX_QUEUED, saying so in one line.
    void TrimQueue();
    // The replay a full queue gives up: the oldest lost play, else the oldest win; never the
    // one being sent.
    std::size_t DropIndex() const;
    std::vector<std::pair<std::string, std::string>> Headers(const char* contentType) const;
    static std::string RankingPath(const std::string& board);

    ServicesServerConfig m_config;
    engine::HttpClient& m_http;
    engine::SettingsStore& m_store;
    engine::Log& m_log;
    std::deque<std::string> m_queue;
    std::string m_token;
    std::string m_name;
    // A registration or a submission is waiting for its answer.
    bool m_busy = false;
    // The queue's front is on its way to the server.
    bool m_sending = false;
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

}  // namespace orbita
