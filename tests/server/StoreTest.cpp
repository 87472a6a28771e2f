// The store's rules, run against SQLite and against PostgreSQL.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <functional>
#include <map>
#include <thread>

#include "server/MigrationScript.h"
#include "server/ServicesApi.h"
#include "server/ServicesRouter.h"
#include "server/ServiceError.h"
#include "tests/server/FakeVerifier.h"
#include "tests/server/TestStores.h"

namespace server_test {
namespace {

// Runs one set of store tests against each database kind named by the test parameter, then a
// second set that needs a PostgreSQL server. The fixture makes a store for each test, migrates it
// and offers helpers that chain: a player is added, a board is dealt, and a play is reported on
// that deal. The helpers share a clock, a seed counter and the last deal of each player and level,
// so their order of calls matters. Tests that swap the store must keep that state in step with it.
// LATEST relies on the embedded migrations being listed in rising version order.
const int LATEST = server::MigrationScript::Embedded().back().version;

// The fault a call failed with; nothing when it did not fail as a ServiceError.
std::optional<server::ServiceFault> FaultOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const server::ServiceError& error) {
        return error.Fault();
    } catch (const std::exception&) {
    }
    // Any other std::exception also ends up here, so a test that expects a given fault fails both
    // when the call succeeds and when it throws the wrong type.
    return std::nullopt;
}

// The parameter is the database kind, "sqlite" or "postgresql". GoogleTest builds a new fixture
// for each test, so the counters, the clock and the store start afresh every time.
class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string why;
        m_test = TestStore::Make(GetParam(), m_clock, why);
        if (!m_test) {
            // With the variable set, a store that cannot be made fails the test instead of
            // skipping it, so a run that must cover PostgreSQL cannot pass by leaving it out. Both
            // macros return from SetUp, which keeps the Migrate below from using a null m_test.
            if (std::getenv("ORBITA_REQUIRE_POSTGRES")) FAIL() << why;
            GTEST_SKIP() << why;
        }
        Store().Migrate();
    }

    // Looks through m_test on each call, so it follows a test that replaces the store. A reference
    // kept from before such a swap would dangle.
    server::Store& Store() { return m_test->Store(); }

    std::int64_t Player(const std::string& name) {
        // Selectors run "sel1", "sel2" and so on, so a refusal here comes from the name. A refused
        // player records a failure and yields id 0, since a function that returns a value cannot
        // use ASSERT.
        const std::optional<std::int64_t> id = Store().AddPlayer("sel" + std::to_string(++m_players), "hash", name);
        EXPECT_TRUE(id) << name;
        return id.value_or(0);
    }

    // A new board of `level` for the player, as a client up to date asks for it.
    server::Deal DealNext(std::int64_t player, int level) {
        // operator[] inserts 0 for a pair not seen before, which asks for a first board. Later
        // calls name the last deal, so the store gives that board up and deals a new one instead
        // of repeating it.
        std::int64_t& last = m_lastDeal[{player, level}];
        const server::Deal deal = Store().DealFor(player, level, last, ++m_seed);
        last = deal.id;
        return deal;
    }

    server::ReportOutcome Report(std::int64_t player, const server::Deal& deal, std::int64_t score, bool won,
                                 const std::string& replayHash) {
        // Moves time on before each report, so no two plays reported through this helper share a
        // second. The tie tests depend on that: the earlier report must be the one that got there
        // first.
        m_clock.Advance(1);
        // Stars are fixed at 2 and the level hash follows from the level. The callback turns the
        // recorded score into the answer kept with the deal, here just the submission id, which
        // lets a test compare a repeated answer with the first.
        return Store().ReportPlay({player, deal.id, deal.level, "h" + std::to_string(deal.level), won, score, 2,
                                   m_clock.UtcSecondsSince1970(), replayHash},
                                  [](const server::RecordedScore& r) { return std::to_string(r.submission); });
    }

    // A verified play on a newly dealt board.
    server::RecordedScore Record(std::int64_t player, int level, std::int64_t score, bool won = true) {
        const server::Deal deal = DealNext(player, level);
        // The replay hash is built from the deal id, so it is unique within a store and cannot
        // cause the conflict that one replay on two boards does.
        const server::ReportOutcome outcome = Report(player, deal, score, won, "replay" + std::to_string(deal.id));
        EXPECT_TRUE(outcome.recorded);
        return outcome.score;
    }

    static std::vector<std::int64_t> Ranks(const std::vector<server::BoardEntry>& entries) {
        std::vector<std::int64_t> ranks;
        for (const auto& entry : entries) ranks.push_back(entry.rank);
        return ranks;
    }

    // Starts 1,800,000,000 seconds after the Unix epoch and moves only when told to, so the times
    // stored for plays are the same on every run.
    engine::FakeClock m_clock{engine::Clock::UNIX_EPOCH_TICKS + 1'800'000'000LL * engine::Clock::TICKS_PER_SECOND};
    std::unique_ptr<TestStore> m_test;
    // Counts the players added through Player and feeds their selectors. A test that inserts rows
    // by hand can raise it to keep clear of them.
    int m_players = 0;
    // The first seed dealt is 2^63 + 1, past the range of a signed 64-bit integer, so ordinary
    // tests also prove that large seeds survive storage.
    std::uint64_t m_seed = 1ULL << 63;
    // Last deal id by player and level. The ids belong to one store, so the map has to be cleared
    // when a test that already dealt boards changes stores.
    std::map<std::pair<std::int64_t, int>, std::int64_t> m_lastDeal;
};

TEST_P(StoreTest, MigratesOnceAndRefusesASchemaNewerThanItself) {
    // SetUp has already migrated this store, so this second run must find nothing to do and leave
    // the version alone.
    Store().Migrate();
    EXPECT_EQ(Store().SchemaVersion(), LATEST);
    // Poses as a newer server by recording a version above LATEST. Migrating must then throw
    // rather than work on tables this code does not know.
    m_test->Execute("INSERT INTO schema_migrations (version, applied_at) VALUES (99, CURRENT_TIMESTAMP)");
    EXPECT_THROW(Store().Migrate(), std::runtime_error);
}

TEST_P(StoreTest, ReadsAStoreNoServerMigratedAsVersionZeroAndLeavesItEmpty) {
    std::string why;
    // Replaces the migrated store from SetUp with one on which Migrate is never called.
    m_test = TestStore::Make(GetParam(), m_clock, why);
    EXPECT_EQ(Store().SchemaVersion(), 0);
    // Asking for the version must not create the bookkeeping table as a side effect.
    EXPECT_EQ(m_test->Tables(), 0);
}

// Rows as each older server wrote them: three players, two of them tied on level 1 a quarter of
// a second apart, and from version 3 on a dealt board.
TEST_P(StoreTest, MigratesAStoreOfEveryOlderVersionKeepingItsRowsAndTheirOrder) {
    const bool postgres = GetParam() == "postgresql";
    // Covers every starting point from an empty store, version 0, to the one just before the
    // latest. Each pass builds its own store, and the trace names the version in a failure
    // message.
    for (int from = 0; from < LATEST; ++from) {
        SCOPED_TRACE("from version " + std::to_string(from));
        m_test.reset();
        std::string why;
        m_test = TestStore::Make(GetParam(), m_clock, why);
        // MigrateTo belongs to SqlStore, not to the Store interface, hence the cast. It is to a
        // reference, so a store of another type would throw here.
        dynamic_cast<server::SqlStore&>(Store()).MigrateTo(from);
        ASSERT_EQ(Store().SchemaVersion(), from);
        const auto at = [&](const char* seconds) {
            // The columns take plain seconds except in PostgreSQL from version 5 on, where they
            // take a timestamp. The rows have to be written in the form of the version under test.
            return from >= 5 && postgres ? "to_timestamp(" + std::string(seconds) + ")" : std::string(seconds);
        };
        const bool deals = from >= 3;
        if (from >= 1) {
            // From version 3 on, the insert also fills folded_name. The ids 1, 2 and 3 used below
            // rely on these being the first rows of a new table.
            m_test->Execute(std::string("INSERT INTO players (selector, token_hash, name, created_at") +
                            (deals ? ", folded_name" : "") + ") VALUES ('s1', 'h', 'Luis', " + at("1") +
                            (deals ? ", 'luis'" : "") + "), ('s2', 'h', 'Bea', " + at("2") +
                            (deals ? ", 'bea'" : "") + "), ('s3', 'h', 'Ana', " + at("3") + (deals ? ", 'ana'" : "") +
                            ")");
            // Ana, player 3, reached 500 at 10.25 and Bea, player 2, at 10.5. Ana was inserted
            // last but must rank first of the two, which fails if a migration rounds the times to
            // whole seconds.
            m_test->Execute("INSERT INTO submissions (player_id, level, level_hash, score, stars, replay_hash, "
                            "received_at) VALUES (1, 1, 'h1', 900, 3, 'a', " + at("10") + "), (2, 1, 'h1', 500, 2, "
                            "'b', " + at("10.5") + "), (3, 1, 'h1', 500, 2, 'c', " + at("10.25") + ")");
            m_test->Execute("INSERT INTO best_scores (player_id, level, level_hash, score, stars, reached_at) VALUES "
                            "(1, 1, 'h1', 900, 3, " + at("10") + "), (2, 1, 'h1', 500, 2, " + at("10.5") +
                            "), (3, 1, 'h1', 500, 2, " + at("10.25") + ")");
        }
        if (deals) {
            // Gives Ana the one dealt board. The two updates after it link her submission to deal
            // 1 and mark her best as dealt, so her rows agree with each other.
            m_test->Execute("INSERT INTO deals (player_id, level, seed, state, issued_at, replay_hash, answer) "
                            "VALUES (3, 1, '7', 2, " + at("9") + ", 'c', '{}')");
            m_test->Execute("UPDATE submissions SET deal_id = 1 WHERE player_id = 3");
            m_test->Execute("UPDATE best_scores SET dealt = 1 WHERE player_id = 3");
        }
        Store().Migrate();
        EXPECT_EQ(Store().SchemaVersion(), LATEST);
        if (from >= 1) {
            const server::BoardView view = Store().Board(1, 3, 50, 5);
            ASSERT_EQ(view.top.size(), 3u);
            EXPECT_EQ(view.top[0].name, "Luis");
            EXPECT_EQ(view.top[1].name, "Ana");
            EXPECT_EQ(view.top[2].name, "Bea");
            // The view is asked for player 3, so `me` is Ana. Attempts count dealt boards: 1 where
            // the old version had deals, 0 where her score came from before them.
            EXPECT_EQ(view.me->dealt, deals);
            EXPECT_EQ(view.me->attempts, deals ? 1 : 0);
            // The stored time must come through unchanged. 10.25 has an exact binary form, so
            // comparing for equality is sound.
            EXPECT_EQ(std::stod(m_test->Value(postgres ? "SELECT epoch_seconds(reached_at) FROM best_scores "
                                                         "WHERE player_id = 3"
                                                       : "SELECT reached_at FROM best_scores WHERE player_id = 3")),
                      10.25);
        }
        // The next selector becomes "sel11", and the remembered deal ids of the previous pass are
        // dropped because they mean nothing in this store.
        m_players = 10;
        m_lastDeal.clear();
        // A fresh play checks that the migrated tables can also be written, not just read. For
        // version 0 this is the only check on data.
        EXPECT_EQ(Record(Player("Eva"), 1, 700).total, 700);
    }
}

TEST_P(StoreTest, RefusesRowsNoPlayCouldLeaveAtTheDatabaseItself) {
    // The updates need a row to act on. With empty tables they would change nothing, break no
    // constraint and succeed.
    Record(Player("Ana"), 1, 500);
    for (const char* statement : {
             "UPDATE best_scores SET score = -1", "UPDATE best_scores SET stars = 4", "UPDATE best_scores SET level = 0",
             "UPDATE submissions SET score = -1", "UPDATE submissions SET stars = -1", "UPDATE submissions SET level = 0",
             "UPDATE deals SET state = 3", "UPDATE deals SET level = 0",
         }) {
        EXPECT_FALSE(m_test->TryExecute(statement)) << statement;
    }
    // The limits themselves are allowed, 3 stars and a score of 0, which shows that the refusals
    // above come from the values and not from the form of the statement.
    EXPECT_TRUE(m_test->TryExecute("UPDATE best_scores SET stars = 3, score = 0"));
}

TEST_P(StoreTest, AnswersUnavailableWhileAnotherProgramHoldsTheTablesPastTheBound) {
    std::string why;
    // The short bound makes the blocked call below give up after about 200 ms instead of holding
    // up the test.
    m_test = TestStore::Make(GetParam(), m_clock, why, {.statementTimeoutMs = 200});
    Store().Migrate();
    const std::int64_t ana = Player("Ana");
    {
        // Keeps the tables held until the end of this block. The call after it runs on the same
        // store and must work again, with a total of 0 for a player who has no scores.
        const auto holder = m_test->HoldTables();
        EXPECT_EQ(FaultOf([&] { Store().Total(ana); }), server::ServiceFault::Unavailable);
    }
    EXPECT_EQ(Store().Total(ana), 0);
}

// A store that runs any statement, as a slow query would come to it.
template <class Kind>
class StatementProbe : public Kind {
public:
    using Kind::Kind;
    // The `this->` is needed because Kind is a template parameter: the compiler does not look up a
    // bare InTransaction in a base class that depends on it.
    void Run(const std::string& statement) {
        this->InTransaction([&](server::SqlSession& session) { session.Run(statement, {}); });
    }
};

TEST_P(StoreTest, CutsAStatementShortPastTheBoundAsUnavailable) {
    const server::StoreSettings bounded{.statementTimeoutMs = 200};
    std::unique_ptr<server::Store> store;
    std::function<void()> slow;
    if (GetParam() == "sqlite") {
        // SqliteStore takes a path, so the scheme is cut from the front of the URL. PostgresStore
        // below takes the URL whole.
        auto probe = std::make_unique<StatementProbe<server::SqliteStore>>(
            std::filesystem::path(m_test->Url().substr(std::string("sqlite://").size())), m_clock, bounded);
        // Counts without end: only the bound stops it.
        slow = [p = probe.get()] {
            p->Run("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT COUNT(*) FROM n");
        };
        // Moving the pointer hands over ownership without moving the object, so the raw pointer
        // captured in `slow` stays valid for as long as `store` lives.
        store = std::move(probe);
    } else {
        auto probe = std::make_unique<StatementProbe<server::PostgresStore>>(m_test->Url(), m_clock, bounded);
        slow = [p = probe.get()] { p->Run("SELECT pg_sleep(60)"); };
        store = std::move(probe);
    }
    EXPECT_EQ(FaultOf(slow), server::ServiceFault::Unavailable);
    // The store must be usable after the cut. A transaction left open or a connection left broken
    // by the stopped statement would show up in this write or in the read after it.
    const std::int64_t ana = store->AddPlayer("s1", "h", "Ana").value();
    EXPECT_EQ(store->FindPlayer("s1")->id, ana);
}

TEST_P(StoreTest, NamesAReplayReportedOnTwoBoardsAConflict) {
    const std::int64_t ana = Player("Ana");
    ASSERT_TRUE(Report(ana, DealNext(ana, 1), 500, true, "same").recorded);
    const server::Deal second = DealNext(ana, 2);
    // The board is open and has never been reported, so the reused replay hash is the cause of the
    // conflict. Reporting the same deal twice is a different case, which returns the kept answer
    // without a fault.
    EXPECT_EQ(FaultOf([&] { Report(ana, second, 500, true, "same"); }), server::ServiceFault::Conflict);
}

TEST_P(StoreTest, FindsAPlayerByTheSelectorOnly) {
    const std::int64_t id = Store().AddPlayer("0123456789abcdef", "the-hash", "Begoña Núñez").value();
    const auto found = Store().FindPlayer("0123456789abcdef");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, id);
    EXPECT_EQ(found->name, "Begoña Núñez");
    EXPECT_EQ(found->tokenHash, "the-hash");
    // Differs from the stored selector in the last character only, so a match on a prefix would be
    // caught.
    EXPECT_FALSE(Store().FindPlayer("0123456789abcdee"));
    // This would match every row if the selector were pasted into the SQL text instead of being
    // passed as a value.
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
    // The cases run in order on one player, so each builds on those before it. Level 1 rises from
    // 500 to 900, level 2 adds 300 for 1200 and level 3 adds 1000 for 2200. Repeating a 500 is no
    // improvement, as a best must be beaten and not equalled.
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
        // Submission ids rise with every play, including those that do not improve the best, so
        // each play leaves its own row.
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
        // Scores fall by 10 from one player to the next, so there are no ties and the player at
        // index i has rank i + 1.
        Record(players.back(), 1, 10'000 - i * 10);
    }
    const std::int64_t idle = Player("Sin Puntos");
    struct Case {
        int index;
        std::int64_t rank;
        std::int64_t firstAround;
        std::int64_t lastAround;
    };
    // The window is five either way, cut at the ends of the board. Index 29 is rank 30 and sees 25
    // to 35; index 0 sees 1 to 6; index 59 sees 55 to 60; index 3 is rank 4 and sees 1 to 9.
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
        // With the first and last rank known, the count shows that no rank is missing or repeated:
        // 25 to 35 must be 11 rows.
        EXPECT_EQ(static_cast<std::int64_t>(ranks.size()), c.lastAround - c.firstAround + 1);
    }
    // A player without a score has no place on the board, so there is no row to centre a window
    // on.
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
    // No level asks for the board of totals.
    const server::BoardView view = Store().Board(std::nullopt, luis, 50, 5);
    ASSERT_EQ(view.top.size(), 3u);
    EXPECT_EQ(view.top[0].name, "Eva");
    EXPECT_EQ(view.top[0].score, 900);
    EXPECT_EQ(view.top[1].name, "Ana");
    EXPECT_EQ(view.top[1].score, 700);
    EXPECT_EQ(view.top[2].name, "Luis");
    ASSERT_TRUE(view.me);
    // Tied totals do not share a rank: Ana is 2 and Luis is 3, each with 700.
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
    // Sized before the threads start and never resized. Each thread appends only to its own inner
    // vector, so no lock is needed.
    std::vector<std::vector<std::int64_t>> submissions(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            // Indexed by level, so slot 0 stays unused. The threads keep their own last deals
            // because the fixture's helpers change a shared map, seed and clock without a lock.
            std::int64_t last[4] = {};
            for (int i = 1; i <= EACH; ++i) {
                // Cycles through levels 2, 3, 1. With a score of i * 100, the last plays decide
                // the bests: i = 13 on level 2, 14 on level 3 and 15 on level 1.
                const int level = 1 + i % 3;
                // Thread t draws its seeds from 1000 * t + 1 to 1000 * t + 15, so no two threads
                // offer the same one.
                const server::Deal deal = Store().DealFor(players[t], level, last[level], 1000u * t + i);
                last[level] = deal.id;
                const std::string hash = "r" + std::to_string(deal.id);
                const auto answer = [](const server::RecordedScore&) { return std::string("{}"); };
                submissions[t].push_back(
                    Store()
                        .ReportPlay({players[t], deal.id, level, "h", true, i * 100, 1, 1.0 * i, hash}, answer)
                        .score.submission);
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

TEST_P(StoreTest, DealsOneOpenBoardALevelAndAnswersARetryWithTheSameOne) {
    const std::int64_t ana = Player("Ana");
    const std::int64_t luis = Player("Luis");
    const server::Deal first = Store().DealFor(ana, 1, 0, 11);
    EXPECT_EQ(first.seed, 11u);
    EXPECT_EQ(first.attempts, 1);
    struct Case {
        const char* what;
        std::int64_t player;
        int level;
        // The last deal the client says it has. If it is the open one, the board is given up and a
        // new one dealt; otherwise the open board is returned again.
        std::int64_t after;
        // The seed offered for a new board. It goes unused when the open board is returned, so
        // `seed` below then differs from it.
        std::uint64_t fresh;
        std::uint64_t seed;
        std::int64_t attempts;
    };
    // The order matters, as the cases share one store. The first two get seed 11 back with
    // attempts still at 1, and the third gives that board up and makes it 2. The other level and
    // the other player each start again at 1.
    const Case cases[] = {
        {"a retry after a lost answer", ana, 1, 0, 12, 11, 1},
        {"a retry naming an older deal", ana, 1, first.id - 1, 13, 11, 1},
        {"the next board: the open one is given up", ana, 1, first.id, 14, 14, 2},
        {"another level", ana, 2, 0, 15, 15, 1},
        {"another player", luis, 1, 0, 16, 16, 1},
        {"a seed past 2^63", luis, 2, 0, ~0ULL, ~0ULL, 1},
    };
    for (const Case& c : cases) {
        const server::Deal deal = Store().DealFor(c.player, c.level, c.after, c.fresh);
        EXPECT_EQ(deal.level, c.level) << c.what;
        EXPECT_EQ(deal.seed, c.seed) << c.what;
        EXPECT_EQ(deal.attempts, c.attempts) << c.what;
    }
    // Giving a board up keeps its row and changes its state, so an old seed can still be looked
    // up.
    EXPECT_EQ(Store().FindDeal(ana, 1, 11)->state, server::DealState::GivenUp);
    EXPECT_EQ(Store().FindDeal(ana, 1, 14)->state, server::DealState::Open);
    EXPECT_EQ(Store().FindDeal(luis, 2, ~0ULL)->state, server::DealState::Open);
    EXPECT_FALSE(Store().FindDeal(luis, 1, 14));  // Ana's seed, not Luis's
    EXPECT_FALSE(Store().FindDeal(ana, 3, 14));
}

TEST_P(StoreTest, DealsOneBoardToRequestsThatRaceForIt) {
    const std::int64_t ana = Player("Ana");
    constexpr int THREADS = 6;
    std::vector<server::Deal> deals(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        // Each thread offers its own seed, 100 to 105, and claims no earlier deal. Whichever is
        // stored first wins, and the others must get that board instead of adding one. Each writes
        // only its own slot of the vector.
        threads.emplace_back([&, t] { deals[t] = Store().DealFor(ana, 1, 0, 100u + t); });
    }
    for (std::thread& thread : threads) thread.join();
    for (const server::Deal& deal : deals) {
        EXPECT_EQ(deal.id, deals[0].id);
        EXPECT_EQ(deal.seed, deals[0].seed);
        // Attempts count the boards dealt, so a second board slipped in by a racing request would
        // show here even if the ids agreed.
        EXPECT_EQ(deal.attempts, 1);
    }
}

TEST_P(StoreTest, ReportsADealtPlayOnceAndKeepsTheAnswerItGave) {
    const std::int64_t ana = Player("Ana");
    const server::Deal deal = DealNext(ana, 1);
    const server::ReportOutcome first = Report(ana, deal, 700, true, "the-replay");
    ASSERT_TRUE(first.recorded);
    EXPECT_EQ(first.answer, std::to_string(first.score.submission));
    EXPECT_EQ(first.score.attempts, 1);
    for (const std::string hash : {"the-replay", "another-replay"}) {
        // The second report carries a higher score, and on the second pass a different replay too.
        // Neither may replace the first result: the caller gets back the replay hash and the
        // answer stored then.
        const server::ReportOutcome again = Report(ana, deal, 900, true, hash);
        EXPECT_FALSE(again.recorded);
        EXPECT_EQ(again.deal.state, server::DealState::Reported);
        EXPECT_EQ(again.deal.replayHash, "the-replay");
        EXPECT_EQ(again.deal.answer, first.answer);
    }
    const std::optional<server::DealRecord> found = Store().FindDeal(ana, 1, deal.seed);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->state, server::DealState::Reported);
    EXPECT_EQ(found->answer, first.answer);
    // The repeats left no submission row, and the total below is still 700 rather than 900.
    EXPECT_FALSE(Store().HasSubmission(first.score.submission + 1));
    EXPECT_EQ(Store().Total(ana), 700);
    // Another player cannot report Ana's deal.
    EXPECT_FALSE(Report(Player("Luis"), DealNext(ana, 2), 100, true, "x").recorded);
}

TEST_P(StoreTest, CountsALossAsAnAttemptWithNoScore) {
    const std::int64_t ana = Player("Ana");
    const server::RecordedScore loss = Record(ana, 1, 400, false);
    // A loss is still stored as a submission, though it sets no best, adds nothing to the total
    // and puts nobody on the board.
    EXPECT_TRUE(Store().HasSubmission(loss.submission));
    EXPECT_FALSE(loss.improved);
    EXPECT_EQ(loss.best, 0);
    EXPECT_EQ(loss.total, 0);
    EXPECT_EQ(loss.attempts, 1);
    EXPECT_TRUE(Store().Board(1, ana, 50, 5).top.empty());
    const server::RecordedScore win = Record(ana, 1, 300);
    EXPECT_TRUE(win.improved);
    EXPECT_EQ(win.attempts, 2);
    Record(ana, 1, 900, false);  // a higher score, lost: not a best
    DealNext(ana, 1);            // dealt, never reported
    const server::BoardView view = Store().Board(1, ana, 50, 5);
    ASSERT_TRUE(view.me);
    EXPECT_EQ(view.me->score, 300);
    // Four boards were dealt on level 1: a loss, the win, the higher loss and the one never
    // reported. Attempts follow the deals, not the reports.
    EXPECT_EQ(view.me->attempts, 4);
    EXPECT_TRUE(view.me->dealt);
    Record(ana, 2, 100);
    const server::BoardView total = Store().Board(std::nullopt, ana, 50, 5);
    EXPECT_EQ(total.me->score, 400);
    // The four of level 1 plus one on level 2. The score adds only the won bests, 300 + 100.
    EXPECT_EQ(total.me->attempts, 5);
}

TEST_P(StoreTest, RefusesANameThatReadsLikeAnothersAsAPlayerReadsIt) {
    Player("Ana María");
    struct Case {
        std::string name;
        bool taken;
    };
    // Names are compared without regard to case, accents or spaces, so "AnaMaria" is taken. One
    // changed or added letter makes a different name.
    const Case cases[] = {
        {"ana maria", true}, {"ANA MARÍA", true},  {"AnaMaria", true},
        {"Âná Mâríà", true}, {"Ana Mario", false}, {"Ana Marías", false},
    };
    for (const Case& c : cases) {
        // The selector is different in each case, so a refusal can only come from the name.
        EXPECT_EQ(Store().AddPlayer("s" + c.name, "hash", c.name).has_value(), !c.taken) << c.name;
    }
}

TEST_P(StoreTest, MigratesScoresFromBeforeDealsAsNotDealtAndTellsLikeNamesApart) {
    m_test.reset();
    std::string why;
    m_test = TestStore::Make(GetParam(), m_clock, why);
    auto& sql = dynamic_cast<server::SqlStore&>(Store());
    // Stops at version 2, just before deals and folded names, so the rows below can hold what
    // later versions refuse: names that read alike and one replay submitted twice.
    sql.MigrateTo(2);
    for (const char* statement : {
             "INSERT INTO players (selector, token_hash, name, created_at) VALUES "
             "('s1', 'h', 'Ana María', 1), ('s2', 'h', 'ana maria', 2), ('s3', 'h', 'Luis', 3), "
             "('s4', 'h', 'ANA MARIA', 4)",
             "INSERT INTO submissions (player_id, level, level_hash, score, stars, replay_hash, received_at) VALUES "
             "(1, 1, 'h1', 500, 2, 'same', 10), (1, 1, 'h1', 500, 2, 'same', 11), (3, 1, 'h1', 900, 3, 'x', 12)",
             "INSERT INTO best_scores (player_id, level, level_hash, score, stars, reached_at) VALUES "
             "(1, 1, 'h1', 500, 2, 10), (3, 1, 'h1', 900, 3, 12)",
         }) {
        m_test->Execute(statement);
    }
    Store().Migrate();
    EXPECT_EQ(Store().SchemaVersion(), LATEST);
    EXPECT_EQ(Store().FindPlayer("s1")->name, "Ana María");
    // The earliest of the like names stays as it was and the later ones get a number: player 2
    // becomes "ana maria 2" and player 4 "ANA MARIA 3".
    EXPECT_EQ(Store().FindPlayer("s2")->name, "ana maria 2");
    EXPECT_EQ(Store().FindPlayer("s4")->name, "ANA MARIA 3");
    // A name made by the migration is protected like any other, so a new player cannot take a
    // spelling of it.
    EXPECT_FALSE(Store().AddPlayer("s5", "h", "Ana Maria 2"));
    const server::BoardView view = Store().Board(1, 1, 50, 5);
    ASSERT_EQ(view.top.size(), 2u);
    EXPECT_EQ(view.top[0].name, "Luis");
    EXPECT_FALSE(view.top[0].dealt);
    EXPECT_EQ(view.top[0].attempts, 0);
    // A dealt play that does not beat the kept best leaves it as it was: not dealt.
    Record(1, 1, 400);
    EXPECT_FALSE(Store().Board(1, 1, 50, 5).me->dealt);
    Record(1, 1, 600);
    EXPECT_TRUE(Store().Board(1, 1, 50, 5).me->dealt);
    // The two boards dealt just now. The old submissions had no deal, so they do not count as
    // attempts.
    EXPECT_EQ(Store().Board(1, 1, 50, 5).me->attempts, 2);
}

// These strings reach the fixture as GetParam and are compared with literals in the tests, so a
// change of spelling must be made in both places. They also become the suffix of each test's name.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// One SQLite file has no connections to drop; a PostgreSQL server does when it restarts.
class PostgresStoreTest : public StoreTest {};

TEST_P(PostgresStoreTest, CarriesOnWhenTheDatabaseDropsItsConnections) {
    const std::int64_t ana = Player("Ana");
    Record(ana, 1, 500);
    m_test->DropConnections();
    EXPECT_TRUE(Store().Healthy());
    // The 500 stored before the drop is still there and the new play adds 300, so the store
    // reconnected and could write again.
    EXPECT_EQ(Record(ana, 2, 300).total, 800);
}

// A PostgreSQL server of the test's own, which it stops and starts again on the same port.
class ScratchPostgres {
public:
    // Starts the server through the script and reads the address and password from the `export
    // NAME=value` lines it prints. Other lines are ignored.
    explicit ScratchPostgres(std::filesystem::path dir) : m_dir(std::move(dir)) {
        std::string password;
        std::istringstream lines(Run("start"));
        for (std::string line; std::getline(lines, line);) {
            // Returns what follows the prefix, or an empty string when the line does not begin
            // with it.
            const auto value = [&](std::string_view name) {
                return line.rfind(name, 0) == 0 ? line.substr(name.size()) : std::string();
            };
            if (const std::string url = value("export ORBITA_TEST_POSTGRES="); !url.empty()) m_url = url;
            if (const std::string word = value("export PGPASSWORD="); !word.empty()) password = word;
        }
        // This server's own password, over the shared one's PGPASSWORD; a throwaway one.
        m_url += "?password=" + password;
    }
    // The tests declare this object after the TempDir and before the store. Destruction runs in
    // reverse, so the store goes first, then the server stops, and only then is the directory's
    // owner destroyed.
    ~ScratchPostgres() { Run("stop"); }
    // A copy would stop the server in its destructor while the other object was still using it.
    ScratchPostgres(const ScratchPostgres&) = delete;
    ScratchPostgres& operator=(const ScratchPostgres&) = delete;

    void Stop() { Run("stop"); }
    // The output is dropped and m_url kept, so stores opened before the stop can reach the server
    // again only if it returns on the same address.
    void Start() { Run("start"); }
    const std::string& Url() const { return m_url; }

private:
    // Runs the script through the shell and returns what it printed. The single quotes keep a
    // directory with spaces in one piece. pclose waits for the command to end, so Stop and Start
    // return only when the script is done.
    std::string Run(const std::string& command) {
        const std::string line = std::string(SCRATCH_POSTGRES) + " " + command + " '" + m_dir.string() + "'";
        // unique_ptr does not call its deleter on null, so a failed popen is not closed and the
        // result is an empty string.
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(line.c_str(), "r"), pclose);
        std::string out;
        char buffer[256];
        while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
        return out;
    }

    std::filesystem::path m_dir;
    std::string m_url;
};

// A request through the router, as a client sends it.
server::HttpResponse Ask(server::ServicesRouter& router, const std::string& method, const std::string& path,
                         const std::string& body = {}, const std::string& token = {}) {
    server::HttpRequest request;
    request.method = method;
    request.path = path;
    request.body = body;
    // Without a token the header is left out altogether, as for registering and for the health
    // check.
    if (!token.empty()) request.headers["Authorization"] = "Bearer " + token;
    request.remoteAddress = "127.0.0.1";
    server::HttpResponse response;
    router.Handle(request, response);
    return response;
}

bool HasHeader(const server::HttpResponse& response, const std::string& name) {
    // Looks for the name alone, with exact case, and ignores the value.
    return std::any_of(response.headers.begin(), response.headers.end(),
                       [&](const auto& header) { return header.first == name; });
}

TEST_P(PostgresStoreTest, AnswersUnavailableOverHttpWhileTheDatabaseIsDownAndOkOnceItIsBack) {
    testing_support::TempDir dir;
    ScratchPostgres database(dir.Path() / "pg");
    server::PostgresStore store(database.Url(), m_clock, {.statementTimeoutMs = 2000});
    store.Migrate();
    FakeVerifier verifier;
    server::ServicesApi api(store, verifier, m_clock);
    server::ServicesRouter router(api, {}, [] { return 0.0; });
    const server::HttpResponse registered = Ask(router, "POST", "/v1/players", R"({"name":"Ana"})");
    // An ASSERT, because the next line needs a body that holds a token.
    ASSERT_EQ(registered.status, 201) << registered.body;
    const std::string token = nlohmann::json::parse(registered.body)["token"];
    database.Stop();
    const server::HttpResponse down = Ask(router, "GET", "/v1/leaderboard/total", {}, token);
    EXPECT_EQ(down.status, 503) << down.body;
    EXPECT_TRUE(HasHeader(down, "Retry-After"));
    // The health route must report the outage too, not just the routes that read player data.
    EXPECT_EQ(Ask(router, "GET", "/v1/health").status, 503);
    database.Start();
    // The same store, router and token serve again, so coming back needs neither a restart nor a
    // new registration.
    const server::HttpResponse back = Ask(router, "GET", "/v1/leaderboard/total", {}, token);
    EXPECT_EQ(back.status, 200) << back.body;
    EXPECT_EQ(Ask(router, "GET", "/v1/health").status, 200);
}

TEST_P(PostgresStoreTest, FailsFastWhileTheDatabaseIsDownAndServesAgainOnceItIsBack) {
    testing_support::TempDir dir;
    ScratchPostgres database(dir.Path() / "pg");
    server::PostgresStore store(database.Url(), m_clock, {.statementTimeoutMs = 2000});
    store.Migrate();
    const std::int64_t ana = store.AddPlayer("s1", "h", "Ana").value();
    database.Stop();
    // Taken after Stop has returned, so the time the script needs does not count against the bound
    // below.
    const auto start = std::chrono::steady_clock::now();
    // Once on the broken connections it held, once with none left.
    EXPECT_EQ(FaultOf([&] { store.Total(ana); }), server::ServiceFault::Unavailable);
    EXPECT_EQ(FaultOf([&] { store.FindPlayer("s1"); }), server::ServiceFault::Unavailable);
    EXPECT_FALSE(store.Healthy());
    // Refused at once; the bound is only that it does not wait out a hang.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    database.Start();
    EXPECT_TRUE(store.Healthy());
    EXPECT_EQ(store.FindPlayer("s1")->id, ana);
    // Calls that failed during the outage must still have given their connections back; a leaked
    // one would be counted as in use.
    EXPECT_EQ(store.Stats().connectionsInUse, 0);
    EXPECT_EQ(store.Stats().connections, 4);
}

// Two server processes on one database: what one spends, the other cannot.
TEST_P(PostgresStoreTest, SharesOneRateLimitAmongTheProcessesOnTheDatabase) {
    // Stands in for the second process: a store with connections of its own on the same database,
    // sharing no memory with the first.
    server::PostgresStore other(m_test->Url(), m_clock);
    // A bucket of 3 that earns 0.001 a second, too little to win back a whole unit while the test
    // runs.
    const auto here = Store().SharedLimit("registrations", 3, 0.001);
    const auto there = other.SharedLimit("registrations", 3, 0.001);
    // Taking 2 here and 1 there empties the bucket of 3, so both sides are refused afterwards.
    EXPECT_TRUE(here->Spend("10.0.0.1", 2, 0));
    EXPECT_TRUE(there->Spend("10.0.0.1", 1, 0));
    EXPECT_FALSE(there->Spend("10.0.0.1", 1, 0));
    EXPECT_FALSE(here->Spend("10.0.0.1", 1, 0));
    EXPECT_TRUE(there->Spend("10.0.0.2", 3, 0));
    // Asking for 4 fails even on an untouched key, as a bucket never holds more than 3.
    EXPECT_FALSE(here->Spend("10.0.0.3", 4, 0));
    // Buckets are kept by limit name as well as by key, so the address that used up
    // "registrations" still has its full "tokens".
    EXPECT_TRUE(other.SharedLimit("tokens", 1, 0.001)->Spend("10.0.0.1", 1, 0));
}

// The buckets earn on the database's clock, which is real time.
TEST_P(PostgresStoreTest, EarnsASharedBudgetBackAndForgetsIdleBuckets) {
    // One unit at most, earned back at 2 a second. The 600 ms sleep below would earn 1.2, so a
    // spent bucket is full again.
    const auto limit = Store().SharedLimit("requests", 1, 2);
    EXPECT_TRUE(limit->Spend("idle", 1, 0));
    EXPECT_TRUE(limit->Spend("busy", 1, 0));
    EXPECT_FALSE(limit->Spend("busy", 1, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // A minute later by the caller's clock this process prunes: "idle" is full again by now.
    EXPECT_TRUE(limit->Spend("busy", 1, 60));
    // Dropping a full bucket loses nothing, since a key without a row starts with a full budget.
    EXPECT_EQ(m_test->Value("SELECT COUNT(*) FROM rate_buckets WHERE key = 'idle'"), "0");
    // This bucket was spent a moment ago, so it must stay: deleting it would hand the caller a
    // fresh budget.
    EXPECT_EQ(m_test->Value("SELECT COUNT(*) FROM rate_buckets WHERE key = 'busy'"), "1");
}

// Runs only the tests declared for PostgresStoreTest. Deriving from StoreTest brings in the
// fixture and its helpers, not the tests of that suite.
INSTANTIATE_TEST_SUITE_P(Stores, PostgresStoreTest, ::testing::Values("postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace server_test
