#pragma once
// Where the server keeps players and verified scores. SQLite for one server host, PostgreSQL
// when several server processes share a database; both answer the same calls the same way.
// Every call is safe from several request threads at once.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
};

struct BoardView {
    // The best first, at most `top` of them.
    std::vector<BoardEntry> top;
    // The player's entry with the neighbours around it; empty when the player has no score.
    std::vector<BoardEntry> around;
    std::optional<BoardEntry> me;
};

struct ScoreRecord {
    std::int64_t playerId = 0;
    int level = 0;
    std::string levelHash;
    std::int64_t score = 0;
    int stars = 0;
    // Seconds since 1970, UTC; equal scores rank by who reached them first.
    double at = 0;
    // A hash of the replay's bytes, kept with the submission.
    std::string replayHash;
};

struct RecordedScore {
    std::int64_t submission = 0;
    std::int64_t best = 0;
    bool improved = false;
    std::int64_t total = 0;
};

class Store {
public:
    virtual ~Store() = default;

    // Brings the schema up to date; a store newer than this program is an error.
    virtual void Migrate() = 0;
    virtual int SchemaVersion() = 0;
    // True while the database answers.
    virtual bool Healthy() = 0;

    // `selector` is the token's public part, unique; returns the new player's id.
    virtual std::int64_t AddPlayer(const std::string& selector, const std::string& tokenHash,
                                   const std::string& name) = 0;
    virtual std::optional<PlayerRecord> FindPlayer(const std::string& selector) = 0;

    // Keeps the submission and raises the player's best on its level when it is higher; both
    // are durable when this returns.
    virtual RecordedScore RecordScore(const ScoreRecord& score) = 0;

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
std::unique_ptr<Store> OpenStore(const std::string& url, const engine::Clock& clock);

}  // namespace server
