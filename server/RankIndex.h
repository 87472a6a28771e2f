#pragma once
// The boards in memory: every level's and the total's, each ordered as the SQL ranking orders
// them (score down, then who reached it first, then the lower player id), so that a place and
// the places around it are read in microseconds at a million players. The database stays the
// record: the index is built from its bests and told each best that rises. A best only ever
// rises, so a change is applied as a maximum: applying one twice, or two out of order, leaves
// the same index.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <vector>

namespace server {

// Player `playerId`'s best on `level` is now `score`, reached at `at` (seconds since 1970).
struct BestChange {
    std::int64_t playerId = 0;
    int level = 0;
    std::int64_t score = 0;
    double at = 0;
    bool dealt = false;
};

struct RankedEntry {
    std::int64_t playerId = 0;
    // 1 for the best.
    std::int64_t rank = 0;
    std::int64_t score = 0;
    bool dealt = false;
};

struct RankedView {
    std::vector<RankedEntry> top;
    // The player's place with the neighbours around it; empty when the player is not ranked.
    std::vector<RankedEntry> around;
};

class RankIndex {
public:
    // Hands each best to the callback it is given.
    using Feed = std::function<void(const std::function<void(const BestChange&)>&)>;

    RankIndex();
    ~RankIndex();
    RankIndex(const RankIndex&) = delete;
    RankIndex& operator=(const RankIndex&) = delete;

    // Builds a new index from every best `feed` gives, then puts it in place of the old one with
    // the changes applied meanwhile, which the feed may have read past.
    void Rebuild(const Feed& feed);
    // Keeps the change unless the index holds as high a best already.
    void Apply(const BestChange& change);
    // One level's board, or the total's (the sum of a player's bests) when `level` is empty.
    RankedView Read(std::optional<int> level, std::optional<std::int64_t> playerId, int top, int neighbours) const;
    // The players ranked on the board.
    std::size_t Size(std::optional<int> level) const;
    // The bytes the index holds, roughly.
    std::size_t Bytes() const;

    struct State;

private:
    mutable std::shared_mutex m_mutex;
    std::unique_ptr<State> m_state;
    // The rebuilds running, and the changes applied since the first of them began.
    int m_rebuilds = 0;
    std::vector<BestChange> m_missed;
};

}  // namespace server
