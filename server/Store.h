#pragma once
// Where the server keeps players and verified scores. SQLite for one server host, PostgreSQL
// when several server processes share a database; both answer the same calls the same way.
// Every call is safe from several request threads at once. A database that does not answer
// in time throws ServiceError Unavailable, a change another one beat throws Conflict.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/RateLimit.h"
#include "server/StoreSettings.h"

namespace engine {
class Clock;
}

namespace server {

struct PlayerRecord {
    std::int64_t id = 0;
    std::string name;
    // The hash of the player's whole token, compared in constant time by the caller.
    std::string tokenHash;
};

struct BoardEntry {
    std::int64_t playerId = 0;
    std::int64_t rank = 0;
    std::string name;
    std::int64_t score = 0;
    // Boards dealt to the player on the level (on the total's board, on every level).
    std::int64_t attempts = 0;
    // The ranked best came from a dealt board; false for scores kept from before deals (on the
    // total's board, true only when every level's best did).
    bool dealt = false;
};

struct BoardView {
    // The best first, at most `top` of them.
    std::vector<BoardEntry> top;
    // The player's entry with the neighbours around it; empty when the player has no score.
    std::vector<BoardEntry> around;
    std::optional<BoardEntry> me;
};

// A board the server dealt: the seed a ranked play of that level must be played on.
struct Deal {
    std::int64_t id = 0;
    int level = 0;
    std::uint64_t seed = 0;
    // Boards dealt to the player on the level so far, this one included.
    std::int64_t attempts = 0;
};

enum class DealState { Open = 0, GivenUp = 1, Reported = 2 };

struct DealRecord {
    std::int64_t id = 0;
    DealState state = DealState::Open;
    // Once reported: the SHA-256 of the replay and the answer it was given, as sent.
    std::string replayHash;
    std::string answer;
};

// A verified play of a dealt board, won or lost.
struct ScoreRecord {
    std::int64_t playerId = 0;
    std::int64_t deal = 0;
    int level = 0;
    std::string levelHash;
    bool won = false;
    std::int64_t score = 0;
    int stars = 0;
    // Seconds since 1970, UTC; equal scores rank by who reached them first.
    double at = 0;
    // The SHA-256 of the replay's bytes, unique among dealt plays.
    std::string replayHash;
};

struct RecordedScore {
    std::int64_t submission = 0;
    std::int64_t best = 0;
    bool improved = false;
    std::int64_t total = 0;
    std::int64_t attempts = 0;
};

// What became of a report: recorded now, or the deal as it already was (given up, or reported
// before, with the answer given then).
struct ReportOutcome {
    bool recorded = false;
    RecordedScore score;
    DealRecord deal;
    std::string answer;
};

// How busy the store's connections are, for /metrics: those lent to requests now, and how many
// there may be.
struct StoreStats {
    int connectionsInUse = 0;
    int connections = 0;
};

class Store {
public:
    virtual ~Store() = default;

    // Brings the schema up to date; a store newer than this program is an error.
    virtual void Migrate() = 0;
    // 0 for a database no server has migrated; reading it changes nothing.
    virtual int SchemaVersion() = 0;
    // True while the database answers.
    virtual bool Healthy() = 0;
    virtual StoreStats Stats() = 0;
    // A budget named `name` that every server process on this database spends from; where one
    // process owns the database, one kept in the process.
    virtual std::unique_ptr<RateLimit> SharedLimit(const std::string& name, double burst, double perSecond) = 0;

    // `selector` is the token's public part, unique; returns the new player's id, or nothing
    // when another player's name reads the same (PlayerName::Folded).
    virtual std::optional<std::int64_t> AddPlayer(const std::string& selector, const std::string& tokenHash,
                                                  const std::string& name) = 0;
    virtual std::optional<PlayerRecord> FindPlayer(const std::string& selector) = 0;

    // The player's board for `level`. When the latest deal there is `after` (or there is none
    // and `after` is 0), a new one on `freshSeed` is dealt and an open latest one is given up;
    // otherwise the latest is returned as it is, so that a retry deals nothing new.
    virtual Deal DealFor(std::int64_t playerId, int level, std::int64_t after, std::uint64_t freshSeed) = 0;
    // The player's deal of that level and seed.
    virtual std::optional<DealRecord> FindDeal(std::int64_t playerId, int level, std::uint64_t seed) = 0;
    // Keeps the verified play of the open deal `score.deal`, raises the best on a win and closes
    // the deal with the answer `answerOf` writes, in one transaction, durable when this returns.
    // A deal no longer open records nothing and comes back as it is.
    virtual ReportOutcome ReportPlay(const ScoreRecord& score,
                                     const std::function<std::string(const RecordedScore&)>& answerOf) = 0;

    // One level's board, or the total's when `level` is empty.
    virtual BoardView Board(std::optional<int> level, std::optional<std::int64_t> playerId, int top,
                            int neighbours) = 0;
    virtual std::int64_t Total(std::int64_t playerId) = 0;
    // Whether the submission with this number is kept; the load test checks its acknowledged
    // ones with it after killing a server.
    virtual bool HasSubmission(std::int64_t submission) = 0;
};

// "sqlite:///path/file.db", a plain path, or "postgresql://…" (also "postgres://…"); throws
// on any other form. The clock dates the rows.
std::unique_ptr<Store> OpenStore(const std::string& url, const engine::Clock& clock, const StoreSettings& settings = {});

}  // namespace server
