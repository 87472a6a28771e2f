// The store's rules, run against SQLite and against PostgreSQL.

#include <gtest/gtest.h>

#include <thread>

#include "tests/server/TestStores.h"

namespace server_test {
namespace {

class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string why;
        m_test = TestStore::Make(GetParam(), m_clock, why);
        if (!m_test) {
            if (std::getenv("ORBITA_REQUIRE_POSTGRES")) FAIL() << why;
            GTEST_SKIP() << why;
        }
        Store().Migrate();
    }

    server::Store& Store() { return m_test->Store(); }

    std::int64_t Player(const std::string& name) {
        return Store().AddPlayer("sel" + std::to_string(++m_players), "hash", name);
    }

    server::RecordedScore Record(std::int64_t player, int level, std::int64_t score) {
        m_clock.Advance(1);
        return Store().RecordScore(
            {player, level, "h" + std::to_string(level), score, 2, m_clock.UtcSecondsSince1970(), "replay"});
    }

    static std::vector<std::int64_t> Ranks(const std::vector<server::BoardEntry>& entries) {
        std::vector<std::int64_t> ranks;
        for (const auto& entry : entries) ranks.push_back(entry.rank);
        return ranks;
    }

    engine::FakeClock m_clock{engine::Clock::UNIX_EPOCH_TICKS + 1'800'000'000LL * engine::Clock::TICKS_PER_SECOND};
    std::unique_ptr<TestStore> m_test;
    int m_players = 0;
};

TEST_P(StoreTest, MigratesOnceAndRefusesASchemaNewerThanItself) {
    Store().Migrate();
    EXPECT_EQ(Store().SchemaVersion(), 2);
    m_test->Execute("INSERT INTO schema_migrations (version, applied_at) VALUES (99, 0)");
    EXPECT_THROW(Store().Migrate(), std::runtime_error);
}

TEST_P(StoreTest, FindsAPlayerByTheSelectorOnly) {
    const std::int64_t id = Store().AddPlayer("0123456789abcdef", "the-hash", "Begoña Núñez");
    const auto found = Store().FindPlayer("0123456789abcdef");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, id);
    EXPECT_EQ(found->name, "Begoña Núñez");
    EXPECT_EQ(found->tokenHash, "the-hash");
    EXPECT_FALSE(Store().FindPlayer("0123456789abcdee"));
    EXPECT_FALSE(Store().FindPlayer("' OR '1'='1"));
}

TEST_P(StoreTest, KeepsEachLevelsBestAndTotalsTheBests) {
    const std::int64_t ana = Player("Ana");
    struct Case {
        int level;
        std::int64_t score;
        bool improved;
        std::int64_t best;
        std::int64_t total;
    };
    const Case cases[] = {
        {1, 500, true, 500, 500},  {1, 400, false, 500, 500},   {1, 500, false, 500, 500},  {1, 900, true, 900, 900},
        {2, 300, true, 300, 1200}, {3, 1000, true, 1000, 2200}, {2, 200, false, 300, 2200},
    };
    std::int64_t lastSubmission = 0;
    for (const Case& c : cases) {
        const server::RecordedScore recorded = Record(ana, c.level, c.score);
        EXPECT_EQ(recorded.improved, c.improved) << c.level << " " << c.score;
        EXPECT_EQ(recorded.best, c.best) << c.level << " " << c.score;
        EXPECT_EQ(recorded.total, c.total) << c.level << " " << c.score;
        EXPECT_GT(recorded.submission, lastSubmission);
        EXPECT_TRUE(Store().HasSubmission(recorded.submission));
        lastSubmission = recorded.submission;
    }
    EXPECT_FALSE(Store().HasSubmission(lastSubmission + 1));
    EXPECT_EQ(Store().Total(ana), 2200);
    EXPECT_EQ(Store().Total(Player("Nadie")), 0);
}

TEST_P(StoreTest, RanksTheTopFiftyAndThePlayerWithFiveAboveAndBelow) {
    // Sixty players, the first the best; a later one scores less.
    std::vector<std::int64_t> players;
    for (int i = 0; i < 60; ++i) {
        players.push_back(Player("Jugador " + std::to_string(i)));
        Record(players.back(), 1, 10'000 - i * 10);
    }
    const std::int64_t idle = Player("Sin Puntos");
    struct Case {
        int index;
        std::int64_t rank;
        std::int64_t firstAround;
        std::int64_t lastAround;
    };
    for (const Case c : {Case{29, 30, 25, 35}, Case{0, 1, 1, 6}, Case{59, 60, 55, 60}, Case{3, 4, 1, 9}}) {
        const server::BoardView view = Store().Board(1, players[c.index], 50, 5);
        ASSERT_EQ(view.top.size(), 50u);
        EXPECT_EQ(view.top.front().name, "Jugador 0");
        EXPECT_EQ(view.top.back().rank, 50);
        ASSERT_TRUE(view.me);
        EXPECT_EQ(view.me->rank, c.rank);
        EXPECT_EQ(view.me->score, 10'000 - c.index * 10);
        const std::vector<std::int64_t> ranks = Ranks(view.around);
        ASSERT_FALSE(ranks.empty());
        EXPECT_EQ(ranks.front(), c.firstAround) << c.index;
        EXPECT_EQ(ranks.back(), c.lastAround) << c.index;
        EXPECT_EQ(static_cast<std::int64_t>(ranks.size()), c.lastAround - c.firstAround + 1);
    }
    const server::BoardView none = Store().Board(1, idle, 50, 5);
    EXPECT_FALSE(none.me);
    EXPECT_TRUE(none.around.empty());
    EXPECT_TRUE(Store().Board(2, std::nullopt, 50, 5).top.empty());
}

TEST_P(StoreTest, RanksTheTotalBySumsOfBestsAndTiesByWhoGotThereFirst) {
    const std::int64_t ana = Player("Ana");
    const std::int64_t luis = Player("Luis");
    const std::int64_t eva = Player("Eva");
    Record(ana, 1, 300);
    Record(ana, 1, 200);  // not her best: the total stays 300 + 400
    Record(ana, 2, 400);
    Record(luis, 1, 700);  // 700, reached after Ana's 700
    Record(eva, 3, 900);
    const server::BoardView view = Store().Board(std::nullopt, luis, 50, 5);
    ASSERT_EQ(view.top.size(), 3u);
    EXPECT_EQ(view.top[0].name, "Eva");
    EXPECT_EQ(view.top[0].score, 900);
    EXPECT_EQ(view.top[1].name, "Ana");
    EXPECT_EQ(view.top[1].score, 700);
    EXPECT_EQ(view.top[2].name, "Luis");
    ASSERT_TRUE(view.me);
    EXPECT_EQ(view.me->rank, 3);
    EXPECT_EQ(Ranks(view.around), (std::vector<std::int64_t>{1, 2, 3}));
    // Level 1 alone: Luis's 700 beats Ana's 300.
    EXPECT_EQ(Store().Board(1, ana, 50, 5).me->rank, 2);
}

TEST_P(StoreTest, KeepsEverySubmissionFromManyThreadsAtOnce) {
    constexpr int THREADS = 6;
    constexpr int EACH = 15;
    std::vector<std::int64_t> players;
    for (int t = 0; t < THREADS; ++t) players.push_back(Player("Hilo " + std::to_string(t)));
    std::vector<std::vector<std::int64_t>> submissions(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 1; i <= EACH; ++i) {
                submissions[t].push_back(
                    Store().RecordScore({players[t], 1 + i % 3, "h", i * 100, 1, 1.0 * i, "r"}).submission);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < THREADS; ++t) {
        for (std::int64_t submission : submissions[t]) EXPECT_TRUE(Store().HasSubmission(submission));
        // The bests of levels 1, 2 and 3 are 1500, 1300 and 1400.
        EXPECT_EQ(Store().Total(players[t]), 4200);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace server_test
