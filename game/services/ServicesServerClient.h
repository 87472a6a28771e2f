#pragma once
// The client of the game's services server: it registers the player on first use, holds the
// boards the server deals (one unplayed seed a level at most), submits the plays on them, won
// or lost, in the background and reads the rankings and the achievements the server has
// verified. It never blocks a frame and the game never waits for it; the host calls Update
// once per frame with the frame's real seconds, and answers are handled there.
//
//   ServicesServerClient server({.baseUrl = "https://orbita.example"}, http, store, log);
//   if (auto deal = server.TakeDeal(3)) Play(deal->seed);   // taken once, never twice
//   server.SubmitReplay(bytes);        // kept in the store until the server has answered
//   server.EndPlay();                  // the dealt play is over: the level's next deal may come
//   server.RefreshRanking("total");    // RankingOf("total") keeps the last one seen meanwhile
//
// What it keeps in the settings store: the device's token and its display name (once the server
// has taken them), each level's deal (its number, and its seed until a level takes it), the
// replays waiting to be sent (across runs) and the last ranking of each board, so that a game
// without a connection still shows one, marked offline.
//
// Deals are asked one at a time once nothing waits to be sent, so a play is reported before its
// level's next board is asked for (asking names the last deal held, which closes it).
//
// Every answer is read through ServicesAnswers: one of another shape is refused with a log line,
// never read in part. A replay is dropped only on the server's verdict or on a 4xx refusal in
// the server's own shape ({"error": "a text"}), which says it will never be taken; a 401 forgets
// the token and registers anew; anything else (no server, a timeout, a 5xx, a 408, a 429, a 3xx,
// a 2xx that is not a verdict, a 4xx of another shape) keeps it and tries again after a delay
// that doubles from FIRST_RETRY_SECONDS up to MAX_RETRY_SECONDS, and is never shorter than the
// server's Retry-After (a 503 when its database is down or it is busy) within that bound. A read
// answered 401 forgets the
// token too, and a ranking is asked again without it.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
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
    // True for a level's number the game has (the server refuses others); unset, every number
    // from 1 is one.
    std::function<bool(int level)> isLevel{};
};

// A seed the server dealt for one level, as a level takes it.
struct HeldDeal {
    std::int64_t deal = 0;
    std::uint64_t seed = 0;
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
    // + a level's number: {"deal": id, "seed": "decimal"} while unplayed, {"deal": id} once taken.
    static constexpr const char* DEAL_KEY_PREFIX = "Services.Deal.";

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

    // The level's held seed, removed from the store at once (committed) so that it deals one
    // play only; none when none is held. Either way the level's next attempt is to have one, and
    // a level played on a deal gets no new one until EndPlay.
    std::optional<HeldDeal> TakeDeal(int level);
    // The play on the taken deal is over: submitted, or left before its end (the next request
    // names that deal, which gives its board up).
    void EndPlay() { m_inPlay.reset(); }
    // The level's unplayed deal, left in the store; none when none is held.
    std::optional<HeldDeal> DealOf(int level) const;
    // The level's end tells the client that its attempt is over and `nextLevel` is played next
    // (the same level again, or the one after it), before the scene changes: the host hands the
    // play on then, and the next level's board is asked for at once.
    void SetAttemptOver(std::function<void()> over) { m_attemptOver = std::move(over); }
    void AttemptOver(int nextLevel) {
        m_wanted.insert(nextLevel);
        if (m_attemptOver) m_attemptOver();
    }
    // A board for `level` is on its way: none is held, one is to be asked for or is being asked
    // for, and the server has not been failing. A level about to load waits for it a moment.
    bool BoardComing(int level) const;

    // Called with each achievement the server says is unlocked, after each verified replay.
    void SetAchievementSink(std::function<void(const std::string&)> sink) { m_achievementSink = std::move(sink); }

    std::size_t QueuedCount() const { return m_queue.size(); }
    // The wait before the next try, 0 when none is due.
    double RetryDelay() const { return m_retryDelay; }
    // Nothing in flight, nothing waiting to be sent and no deal to ask for now (one put off by a
    // failure does not count).
    bool Idle() const;

private:
    void SendNext();
    void Register();
    void Registered(const engine::HttpResponse& response);
    void Submitted(const engine::HttpResponse& response);
    void Verified(const ServerVerdict& verdict);
    // The level whose deal is to be asked for now, if any.
    std::optional<int> DealDue() const;
    void AskDeal(int level);
    void Dealt(int level, std::int64_t after, const engine::HttpResponse& response);
    // The deal number kept for `level`, and its seed while unplayed.
    std::pair<std::int64_t, std::optional<std::uint64_t>> KeptDeal(int level) const;
    void KeepDeal(int level, std::int64_t deal, std::optional<std::uint64_t> seed);
    void AskAchievements();
    void AchievementsRead(const engine::HttpResponse& response);
    void RankingRead(const std::string& board, const engine::HttpResponse& response);
    // Logs why `what` failed and puts the next try off by the doubled delay, or by the server's
    // Retry-After when that is longer.
    void Failed(const std::string& what, const std::string& reason, int retryAfterSeconds = 0);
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
    // Levels loaded without a deal, or played on one, whose next attempt is to have one.
    std::set<int> m_wanted;
    // Levels the server refused to deal in this run.
    std::set<int> m_refusedLevels;
    // The level being played on a taken deal.
    std::optional<int> m_inPlay;
    std::uint64_t m_version = 0;
    std::function<void(const std::string&)> m_achievementSink;
    std::function<void()> m_attemptOver;
    // Answers that come after the client has gone are dropped through this.
    std::shared_ptr<ServicesServerClient*> m_self;
};

}  // namespace orbita
