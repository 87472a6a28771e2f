/*
 * Ranks players on one board per level and one for the total, giving each player a slot number
 * that indexes the columns of ids, bests and totals. Boards hold slots alone and compare them
 * through those columns, so a player has to leave a board before a key changes and come back
 * after. A single change updates columns and boards together, while a rebuild fills the columns
 * first and sorts the boards once at the end. Readers share the mutex; a rebuild holds it just to
 * count itself and to put its result in place.
 */
#include "server/RankIndex.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "server/RankBoard.h"

namespace server {

namespace {
using Slot = RankBoard::Slot;
// Marks a missing best, so that 0 stays a real score; test for it before any arithmetic, as
// subtracting it would overflow.
constexpr std::int64_t NONE = std::numeric_limits<std::int64_t>::min();

struct Best {
    std::int64_t score = NONE;
    double at = 0;
};

// A player's total: the sum of the bests, the latest of their dates, how many levels and how
// many of them dealt.
struct Total {
    std::int64_t score = 0;
    double at = 0;
    std::uint16_t levels = 0;
    std::uint16_t dealtLevels = 0;
};

// What a board sorts by, gathered to sort a whole board at once.
struct Key {
    std::int64_t score;
    double at;
    std::int64_t playerId;
    Slot slot;
    // Must give the same order as LevelLess and TotalLess, since boards are filled in this order
    // and searched in theirs. 500 reached at 10 comes before 500 reached at 12, and both before
    // 400.
    bool operator<(const Key& other) const {
        if (score != other.score) return score > other.score;
        if (at != other.at) return at < other.at;
        return playerId < other.playerId;
    }
};
}  // namespace

struct RankIndex::State {
    struct Level {
        // By slot; NONE where the player has no best on the level.
        std::vector<Best> bests;
        std::vector<std::uint8_t> dealt;
        RankBoard board;

        // A column may be shorter than the list of players, as it grows only when a best comes in;
        // a slot past its end has no best.
        Best Get(Slot slot) const { return slot < bests.size() ? bests[slot] : Best{}; }
        bool Dealt(Slot slot) const { return slot < dealt.size() && dealt[slot] != 0; }
    };

    std::unordered_map<std::int64_t, Slot> slotOf;
    std::vector<std::int64_t> ids;
    std::map<int, Level> levels;
    std::vector<Total> totals;
    RankBoard totalBoard;

    // Reads the columns at each comparison without checking bounds, so both slots need an entry in
    // them. The player id settles ties, which leaves no two players equal and lets a search land
    // on the exact slot.
    auto LevelLess(const Level& level) const {
        return [this, &level](Slot a, Slot b) {
            const Best& x = level.bests[a];
            const Best& y = level.bests[b];
            if (x.score != y.score) return x.score > y.score;
            if (x.at != y.at) return x.at < y.at;
            return ids[a] < ids[b];
        };
    }
    auto TotalLess() const {
        return [this](Slot a, Slot b) {
            const Total& x = totals[a];
            const Total& y = totals[b];
            if (x.score != y.score) return x.score > y.score;
            if (x.at != y.at) return x.at < y.at;
            return ids[a] < ids[b];
        };
    }

    Slot SlotFor(std::int64_t playerId) {
        const auto [at, added] = slotOf.try_emplace(playerId, static_cast<Slot>(ids.size()));
        if (added) {
            ids.push_back(playerId);
            totals.emplace_back();
        }
        return at->second;
    }

    std::optional<Slot> Find(std::int64_t playerId) const {
        const auto at = slotOf.find(playerId);
        if (at == slotOf.end()) return std::nullopt;
        return at->second;
    }

    // Keeps the best in the columns and the total without touching the boards; false when
    // the kept best is as high.
    bool Keep(const BestChange& change, Slot slot, Level& level) {
        const Best old = level.Get(slot);
        if (old.score != NONE && change.score <= old.score) return false;
        if (level.bests.size() <= slot) {
            level.bests.resize(ids.size());
            level.dealt.resize(ids.size());
        }
        const bool wasDealt = level.Dealt(slot);
        level.bests[slot] = {change.score, change.at};
        level.dealt[slot] = change.dealt ? 1 : 0;
        Total& total = totals[slot];
        const bool first = total.levels == 0;
        if (old.score == NONE) {
            ++total.levels;
            total.score += change.score;
        } else {
            // Only the rise is added: a total of 1000 with a best going from 300 to 450 becomes
            // 1150.
            total.score += change.score - old.score;
        }
        total.dealtLevels = static_cast<std::uint16_t>(total.dealtLevels - (wasDealt ? 1 : 0) + (change.dealt ? 1 : 0));
        // A replaced best may have held the latest date, so the date is worked out afresh from the
        // columns just written: with dates 10 and 50, replacing the 50 by 30 must give 30, where a
        // maximum would keep 50.
        if (old.score != NONE) {
            total.at = LatestOf(slot);
        } else {
            total.at = first ? change.at : std::max(total.at, change.at);
        }
        return true;
    }

    double LatestOf(Slot slot) const {
        double latest = 0;
        bool any = false;
        for (const auto& [number, level] : levels) {
            const Best best = level.Get(slot);
            if (best.score == NONE) continue;
            latest = any ? std::max(latest, best.at) : best.at;
            any = true;
        }
        return latest;
    }

    void SortBoards() {
        std::vector<std::function<void()>> jobs;
        for (auto& [number, level] : levels) {
            // Each job copies the pointer, as it runs after this loop turn is over. A job writes
            // just its own columns and board, and the ids and totals it may read stay unchanged
            // meanwhile, so no lock is needed.
            Level* l = &level;
            jobs.emplace_back([this, l] {
                // The columns grew by doubling while the bests came in.
                l->bests.shrink_to_fit();
                l->dealt.shrink_to_fit();
                std::vector<Key> keys;
                for (Slot s = 0; s < l->bests.size(); ++s) {
                    if (l->bests[s].score != NONE) keys.push_back({l->bests[s].score, l->bests[s].at, ids[s], s});
                }
                Assign(l->board, keys);
            });
        }
        jobs.emplace_back([this] {
            std::vector<Key> keys;
            for (Slot s = 0; s < totals.size(); ++s) {
                if (totals[s].levels > 0) keys.push_back({totals[s].score, totals[s].at, ids[s], s});
            }
            Assign(totalBoard, keys);
        });
        RunAll(jobs);
    }

    static void Assign(RankBoard& board, std::vector<Key>& keys) {
        std::sort(keys.begin(), keys.end());
        std::vector<Slot> slots;
        slots.reserve(keys.size());
        for (const Key& key : keys) slots.push_back(key.slot);
        board.Assign(slots);
    }

    static void RunAll(const std::vector<std::function<void()>>& jobs) {
        const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> threads;
        for (std::size_t w = 0; w < workers; ++w) {
            threads.emplace_back([&] {
                // The atomic counter hands each job to one worker; a worker that draws a number
                // past the end stops.
                for (std::size_t j = next++; j < jobs.size(); j = next++) jobs[j]();
            });
        }
        for (std::thread& thread : threads) thread.join();
    }

    // Keeps the change in the columns and moves the player on the boards it changes.
    void Raise(const BestChange& change) {
        const Slot slot = SlotFor(change.playerId);
        Level& level = levels[change.level];
        const Best old = level.Get(slot);
        // Checked before the erasures, as a refusal from Keep would come with the player already
        // off the boards.
        if (old.score != NONE && change.score <= old.score) return;
        // Erase finds the entry by its old key, so both boards let go before Keep overwrites the
        // columns, and the inserts wait until the new keys are there.
        if (old.score != NONE) level.board.Erase(slot, LevelLess(level));
        if (totals[slot].levels > 0) totalBoard.Erase(slot, TotalLess());
        Keep(change, slot, level);
        level.board.Insert(slot, LevelLess(level));
        totalBoard.Insert(slot, TotalLess());
    }

    RankedEntry EntryOf(Slot slot, std::size_t place, const Level* level) const {
        if (level)
            return {ids[slot], static_cast<std::int64_t>(place + 1), level->bests[slot].score, level->Dealt(slot)};
        const Total& total = totals[slot];
        // On the total, dealt holds only if every level counted was dealt: 3 of 3 gives true, 2 of
        // 3 false.
        return {ids[slot], static_cast<std::int64_t>(place + 1), total.score, total.dealtLevels == total.levels};
    }
};

RankIndex::RankIndex() : m_state(std::make_unique<State>()) {}
RankIndex::~RankIndex() = default;

// Counts itself before the feed starts, so that Apply saves the changes from then on. Feeding and
// sorting run without the lock while readers use the old index; if either throws, that index stays
// and the caller gets the error.
void RankIndex::Rebuild(const Feed& feed) {
    {
        std::unique_lock lock(m_mutex);
        ++m_rebuilds;
    }
    try {
        auto state = std::make_unique<State>();
        feed([&](const BestChange& change) {
            const Slot slot = state->SlotFor(change.playerId);
            state->Keep(change, slot, state->levels[change.level]);
        });
        state->SortBoards();
        std::unique_lock lock(m_mutex);
        // A change is a maximum: replayed in any order, or over one the feed gave, it leaves the same.
        for (const BestChange& change : m_missed) state->Raise(change);
        // From here state holds the old index, which is freed after the lock is released, as
        // locals are destroyed in reverse order.
        m_state.swap(state);
        // Overlapping rebuilds share the list, so the last to end clears it: with two running, the
        // first leaves the count at 1 and the changes in place for the other.
        if (--m_rebuilds == 0) m_missed.clear();
    } catch (...) {
        std::unique_lock lock(m_mutex);
        if (--m_rebuilds == 0) m_missed.clear();
        throw;
    }
}

void RankIndex::Apply(const BestChange& change) {
    // One lock covers both steps, so a rebuild that is finishing either finds the change in the
    // list or has already swapped in the index it is applied to.
    std::unique_lock lock(m_mutex);
    m_state->Raise(change);
    // The index being built may have read this player's bests already.
    if (m_rebuilds > 0) m_missed.push_back(change);
}

RankedView RankIndex::Read(std::optional<int> level, std::optional<std::int64_t> playerId, int top,
                           int neighbours) const {
    std::shared_lock lock(m_mutex);
    const State& s = *m_state;
    const State::Level* ranked = nullptr;
    if (level) {
        const auto at = s.levels.find(*level);
        if (at == s.levels.end()) return {};
        ranked = &at->second;
    }
    const RankBoard& board = ranked ? ranked->board : s.totalBoard;
    RankedView view;
    const std::size_t shown = std::min(board.Size(), static_cast<std::size_t>(std::max(top, 0)));
    for (std::size_t place = 0; place < shown; ++place) view.top.push_back(s.EntryOf(board.At(place), place, ranked));
    const std::optional<Slot> slot = playerId ? s.Find(*playerId) : std::nullopt;
    if (!slot) return view;
    // The check for a best comes first because LevelLess would index past the end of a column too
    // short for the slot.
    const std::optional<std::size_t> place =
        ranked ? (ranked->Get(*slot).score == NONE ? std::nullopt : board.Place(*slot, s.LevelLess(*ranked)))
               : (s.totals[*slot].levels == 0 ? std::nullopt : board.Place(*slot, s.TotalLess()));
    if (!place) return view;
    const std::size_t n = static_cast<std::size_t>(std::max(neighbours, 0));
    // Place 10 with 2 neighbours gives places 8 to 12, so ranks 9 to 13. Place 2 with 5 starts at
    // 0, as the unsigned subtraction would wrap.
    const std::size_t from = *place > n ? *place - n : 0;
    const std::size_t to = std::min(board.Size(), *place + n + 1);
    for (std::size_t p = from; p < to; ++p) view.around.push_back(s.EntryOf(board.At(p), p, ranked));
    return view;
}

std::size_t RankIndex::Size(std::optional<int> level) const {
    std::shared_lock lock(m_mutex);
    if (!level) return m_state->totalBoard.Size();
    // Uses find because operator[] would compile here through the unique_ptr and add a level under
    // a shared lock.
    const auto at = m_state->levels.find(*level);
    return at == m_state->levels.end() ? 0 : at->second.board.Size();
}

std::size_t RankIndex::Bytes() const {
    std::shared_lock lock(m_mutex);
    const State& s = *m_state;
    // An unordered_map node: the pair, the next pointer and the bucket.
    std::size_t bytes = s.slotOf.size() * (sizeof(std::pair<std::int64_t, Slot>) + 2 * sizeof(void*)) +
                        s.ids.capacity() * sizeof(std::int64_t) + s.totals.capacity() * sizeof(Total) +
                        s.totalBoard.Bytes();
    for (const auto& [number, level] : s.levels) {
        bytes += level.bests.capacity() * sizeof(Best) + level.dealt.capacity() + level.board.Bytes();
    }
    return bytes;
}

}  // namespace server
