// The rank index against a plain sort of the same bests, through enough players that its
// blocks split, with rises applied twice and out of order.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <tuple>

#include "server/RankIndex.h"

namespace server_test {
namespace {

using server::BestChange;
using server::RankedEntry;

// One line of the board as the plain sort computes it, kept apart from the index's own types so
// that both reach the order independently.
struct Expected {
    std::int64_t score = 0;
    double at = 0;
    std::int64_t playerId = 0;
    bool dealt = true;
    bool operator<(const Expected& o) const {
        // Best first: score is swapped between the two sides, so the higher one sorts earlier,
        // while time and id ascend. With equal scores, 1000 comes before 1001, and at equal times
        // the lower id wins.
        return std::tie(o.score, at, playerId) < std::tie(score, o.at, o.playerId);
    }
};

class RankIndexTest : public ::testing::Test {
protected:
    static constexpr int PLAYERS = 3000;
    static constexpr int LEVELS = 3;

    // Each player's rising bests on each level, in a random order, some of them twice.
    void SetUp() override {
        // A fixed seed, so each run draws the same numbers.
        std::mt19937 random(11);
        for (int p = 1; p <= PLAYERS; ++p) {
            for (int level = 1; level <= LEVELS; ++level) {
                // About a quarter of the pairs get no best, which leaves gaps in the levels.
                if (random() % 4 == 0) continue;
                std::int64_t score = 0;
                for (int rise = static_cast<int>(random() % 3); rise >= 0; --rise) {
                    // Each rise adds at least 1, so the last one written to m_best is the highest.
                    // With at most 9 points and five different times, ties are plentiful and the
                    // later sort keys get used.
                    score += 1 + static_cast<std::int64_t>(random() % 3);
                    const BestChange change{p * 7, level, score, 1000.0 + random() % 5, random() % 6 != 0};
                    m_changes.push_back(change);
                    if (random() % 5 == 0) m_changes.push_back(change);
                    m_best[{change.playerId, level}] = change;
                }
            }
        }
        // After this a lower best can arrive behind a higher one, and the index must not fall back
        // to it.
        std::shuffle(m_changes.begin(), m_changes.end(), random);
    }

    // Without a level, a player's bests are added up, the latest time counts, and dealt holds only
    // if it does for each level. Bests of 3 at 1001, dealt, and 4 at 1004, not dealt, give 7 at
    // 1004, not dealt.
    std::vector<Expected> Sorted(std::optional<int> level) const {
        std::map<std::int64_t, Expected> byPlayer;
        for (const auto& [key, change] : m_best) {
            if (level && key.second != *level) continue;
            Expected& e = byPlayer[key.first];
            e.playerId = key.first;
            e.score += change.score;
            e.at = std::max(e.at, change.at);
            e.dealt = e.dealt && change.dealt;
        }
        std::vector<Expected> sorted;
        for (const auto& [id, e] : byPlayer) sorted.push_back(e);
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    static void ExpectSame(const server::RankIndex& index, std::optional<int> level,
                           const std::vector<Expected>& want) {
        // One more than there are players, so the limit never cuts the list and an extra entry
        // would show in the size.
        const server::RankedView whole = index.Read(level, std::nullopt, PLAYERS + 1, 0);
        ASSERT_EQ(whole.top.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            const RankedEntry& got = whole.top[i];
            ASSERT_EQ(std::tie(got.playerId, got.score, got.dealt),
                      std::tie(want[i].playerId, want[i].score, want[i].dealt))
                << "place " << i + 1;
            EXPECT_EQ(got.rank, static_cast<std::int64_t>(i + 1));
        }
        // A sample of places along the board. Five neighbours are asked for on each side: place 98
        // (i = 97) gets 11 entries starting at index 92, while the first place gets 6, having none
        // above it.
        for (std::size_t i = 0; i < want.size(); i += 97) {
            const server::RankedView view = index.Read(level, want[i].playerId, 3, 5);
            const std::size_t first = i > 5 ? i - 5 : 0;
            ASSERT_EQ(view.around.size(), std::min(want.size(), i + 6) - first);
            EXPECT_EQ(view.around.front().playerId, want[first].playerId);
            EXPECT_EQ(view.around[i - first].rank, static_cast<std::int64_t>(i + 1));
        }
    }

    std::vector<BestChange> m_changes;
    std::map<std::pair<std::int64_t, int>, BestChange> m_best;
};

TEST_F(RankIndexTest, RanksAsASortWhetherBuiltAtOnceOrChangeByChange) {
    server::RankIndex applied;
    for (const BestChange& change : m_changes) applied.Apply(change);
    server::RankIndex built;
    built.Rebuild([&](const auto& keep) {
        for (const BestChange& change : m_changes) keep(change);
    });
    for (const std::optional<int> level :
         {std::optional<int>(1), std::optional<int>(2), std::optional<int>(3), std::optional<int>()}) {
        const std::vector<Expected> want = Sorted(level);
        ExpectSame(applied, level, want);
        ExpectSame(built, level, want);
        // Rises on the built index move entries through its full blocks.
        if (level == 1) {
            // The rebuild has already seen these changes, so the expected boards stay as they are.
            // The later rounds compare the index after this second pass.
            for (const BestChange& change : m_changes) built.Apply(change);
        }
    }
}

TEST_F(RankIndexTest, KeepsItsOrderWhenRisesEmptyWholeStretchesOfTheBoard) {
    // SetUp has filled m_best with random bests; this test needs its own board.
    m_best.clear();
    server::RankIndex index;
    index.Rebuild([&](const auto& keep) {
        for (std::int64_t p = 1; p <= PLAYERS; ++p) {
            // The score equals the id, so player 1 starts at the bottom and player 3000 at the
            // top.
            m_best[{p, 1}] = {p, 1, p, 5.0, true};
            keep(m_best[{p, 1}]);
        }
    });
    // The lowest go to the top one by one, from the bottom and from the middle.
    for (std::int64_t p = 1; p <= PLAYERS; p += (p < 1500 ? 1 : 3)) {
        // At least 10,000, above any score not yet moved. Only seven different scores at one time
        // leave long ties, which the id must settle.
        m_best[{p, 1}] = {p, 1, 10'000 + p % 7, 6.0, true};
        index.Apply(m_best[{p, 1}]);
    }
    ExpectSame(index, 1, Sorted(1));
}

TEST_F(RankIndexTest, KeepsTheRisesAppliedWhileItWasBeingBuilt) {
    server::RankIndex index;
    // Calling Apply inside the callback stands for rises that arrive during the build. Player 5 is
    // read with 100 but rises to 500, which must win whichever is handled last.
    index.Rebuild([&](const auto& keep) {
        // Read from the database before the rises below were committed.
        keep({5, 1, 100, 1, true});
        keep({6, 1, 300, 1, true});
        index.Apply({5, 1, 500, 3, true});
        index.Apply({7, 2, 40, 3, false});
        // Older than what the feed gives next: the replay leaves the higher one.
        index.Apply({6, 1, 200, 2, true});
        keep({6, 1, 300, 1, true});
    });
    const server::RankedView level = index.Read(1, std::nullopt, 10, 0);
    // Player 7 has a best on level 2 only, so level 1 holds two players.
    ASSERT_EQ(level.top.size(), 2u);
    EXPECT_EQ(level.top[0].playerId, 5);
    EXPECT_EQ(level.top[0].score, 500);
    EXPECT_EQ(level.top[1].score, 300);
    // With no neighbours asked for, around holds just the player.
    EXPECT_EQ(index.Read(std::nullopt, 7, 10, 0).around.at(0).score, 40);
    // Once built, a rebuild does not bring back what was replayed into the last one.
    index.Rebuild([&](const auto& keep) { keep({5, 1, 100, 1, true}); });
    // The score drops from 500 to 100 because a rebuild replaces the contents instead of merging
    // into them.
    EXPECT_EQ(index.Read(1, std::nullopt, 10, 0).top.at(0).score, 100);
}

TEST_F(RankIndexTest, LeavesOutPlayersAndLevelsWithoutBests) {
    server::RankIndex index;
    index.Apply({5, 1, 100, 1, true});
    EXPECT_TRUE(index.Read(2, 5, 50, 5).top.empty());
    EXPECT_TRUE(index.Read(1, 6, 50, 5).around.empty());
    EXPECT_EQ(index.Read(1, 5, 50, 5).around.size(), 1u);
    index.Apply({6, 2, 50, 2, true});
    // A best on level 2 puts player 6 on the total board but not on level 1.
    EXPECT_TRUE(index.Read(1, 6, 50, 5).around.empty());
    EXPECT_EQ(index.Read(std::nullopt, 6, 50, 5).around.size(), 2u);
    EXPECT_EQ(index.Size(1), 1u);
}

}  // namespace
}  // namespace server_test
