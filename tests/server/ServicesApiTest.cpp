// The rules of dealt boards as the API keeps them, on SQLite and on PostgreSQL, with a verifier
// that reports what each test's replay says.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/ServicesApi.h"
#include "tests/server/ApiFixture.h"
#include "tests/server/FakeVerifier.h"

namespace server_test {
namespace {

using nlohmann::json;

// The suite's parameter names the store, so each TEST_P below runs once on SQLite and once on
// PostgreSQL and must not rely on what only one of them does.
class ServicesApiTest : public ApiFixture {
protected:
    void SetUp() override { OpenApi(m_clock, m_verifier); }

    // `after` is the deal the player holds already, 0 for none. Sending the same value again
    // repeats the board; sending the newest deal's number gives that board up and opens the next.
    json Deal(const std::string& bearer, int level, std::int64_t after) {
        const server::Answer answer = m_api->Deal(bearer, json{{"level", level}, {"after", after}}.dump());
        EXPECT_EQ(answer.status, 200) << answer.body;
        return answer.body;
    }

    // The clock moves before each play, so submissions do not share one instant. The same deal,
    // score and result give the same replay again, which the test of repeated replays relies on.
    server::Answer Submit(const std::string& bearer, const json& deal, std::int64_t score, bool won = true) {
        m_clock.Advance(1);
        return m_api->Submit(bearer, FakeVerifier::Replay(deal["level"], deal["seed"], score, won ? 2 : 0, won));
    }

    json Board(const std::string& bearer) { return m_api->Leaderboard(std::string_view("1"), bearer).body; }

    // A fixed start, in ticks, keeps the times the same in each run.
    engine::FakeClock m_clock{engine::Clock::UNIX_EPOCH_TICKS + 1'800'000'000LL * engine::Clock::TICKS_PER_SECOND};
    FakeVerifier m_verifier;
};

TEST_P(ServicesApiTest, RanksAPlayOnADealtBoardAndCountsEveryAttempt) {
    const std::string ana = Register("Ana");
    const json first = Deal(ana, 1, 0);
    EXPECT_EQ(first["attempts"], 1);
    // A retry after a lost answer gets the same board, and counts nothing more.
    EXPECT_EQ(Deal(ana, 1, 0), first);
    const server::Answer won = Submit(ana, first, 4200);
    ASSERT_EQ(won.status, 200) << won.body;
    // The submission number is taken from the answer itself, because the store assigns it; the
    // other fields must match exactly.
    EXPECT_EQ(won.body, json::parse(R"({"level":1,"score":4200,"stars":2,"won":true,"best":4200,"improved":true,
                                         "total":4200,"submission":)" +
                                    std::to_string(won.body["submission"].get<std::int64_t>()) +
                                    R"(,"attempts":1,"dealt":true})"));

    const json second = Deal(ana, 1, first["deal"]);
    EXPECT_NE(second["seed"], first["seed"]);
    EXPECT_EQ(second["attempts"], 2);
    // 9000 is above the best of 4200, so this shows that a lost play does not raise the best,
    // though it counts as an attempt.
    const server::Answer lost = Submit(ana, second, 9000, false);
    ASSERT_EQ(lost.status, 200) << lost.body;
    EXPECT_EQ(lost.body["won"], false);
    EXPECT_EQ(lost.body["improved"], false);
    EXPECT_EQ(lost.body["best"], 4200);
    EXPECT_EQ(lost.body["attempts"], 2);

    // A board dealt and never played is an attempt too.
    const json third = Deal(ana, 1, second["deal"]);
    Deal(ana, 1, third["deal"]);
    const json me = Board(ana)["me"];
    EXPECT_EQ(me["score"], 4200);
    // Four deals make four attempts: one won, one lost, one given up unplayed and one still open.
    EXPECT_EQ(me["attempts"], 4);
    EXPECT_EQ(me["dealt"], true);
}

TEST_P(ServicesApiTest, RefusesAPlayOnABoardNotDealtToThePlayerOrNoLongerOpen) {
    const std::string ana = Register("Ana");
    const std::string luis = Register("Luis");
    const json given = Deal(ana, 1, 0);
    // Naming the first deal here gives it up, which sets up the 409 case below.
    const json open = Deal(ana, 1, given["deal"]);
    const json reported = Deal(ana, 2, 0);
    ASSERT_EQ(Submit(ana, reported, 100).status, 200);
    const int played = m_verifier.plays;
    struct Case {
        const char* what;
        std::string bearer;
        json deal;
        int status;
        std::string error;
    };
    // 403 means that this player holds no deal with that level and seed; 409 means that the deal
    // was theirs but is closed. The last row sends 5000 where 100 was reported: the identical
    // replay would get its first answer back instead of a refusal.
    const Case cases[] = {
        {"a seed never dealt", ana, {{"level", 1}, {"seed", "77"}}, 403, "the board was not dealt to this player"},
        {"another player's seed", luis, open, 403, "the board was not dealt to this player"},
        {"a seed of another level",
         ana,
         {{"level", 3}, {"seed", open["seed"]}},
         403,
         "the board was not dealt to this player"},
        {"a board given up for a later one", ana, given, 409, "the board was given up for a later one"},
        {"a board already reported, another play", ana, reported, 409, "the board's play was already reported"},
    };
    for (const Case& c : cases) {
        const server::Answer answer = Submit(c.bearer, c.deal, 5000);
        EXPECT_EQ(answer.status, c.status) << c.what;
        EXPECT_EQ(answer.body, json({{"error", c.error}})) << c.what;
    }
    // Each was refused before its play.
    EXPECT_EQ(m_verifier.plays, played);
    EXPECT_EQ(Board(luis)["entries"], json::array());
    // The score is still 100, so the refused 5000 left the reported play as it was.
    EXPECT_EQ(m_api->Leaderboard(std::string_view("2"), ana).body["me"]["score"], 100);
}

TEST_P(ServicesApiTest, AnswersAReplaySentTwiceAsTheFirstTimeWithOneEntry) {
    const std::string ana = Register("Ana");
    const json deal = Deal(ana, 1, 0);
    const server::Answer first = Submit(ana, deal, 3100);
    ASSERT_EQ(first.status, 200) << first.body;
    // A later, higher best elsewhere does not change the answer kept for this one.
    ASSERT_EQ(Submit(ana, Deal(ana, 2, 0), 800).status, 200);
    const server::Answer again = Submit(ana, deal, 3100);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, first.body);
    // Two plays for three submissions: the repeated replay is answered from what was kept, without
    // verifying it again.
    EXPECT_EQ(m_verifier.plays, 2);
    // The two accepted plays take numbers n and n + 1, so an entry at n + 2 would mean that the
    // repeat was stored as well.
    EXPECT_FALSE(m_test->Store().HasSubmission(first.body["submission"].get<std::int64_t>() + 2));
    EXPECT_EQ(Board(ana)["me"]["attempts"], 1);
}

TEST_P(ServicesApiTest, RefusesANameThatReadsLikeATakenOne) {
    Register("José Ángel");
    // Case, accents and spaces do not make a name different.
    for (const char* name : {"jose angel", "JOSÉ ÁNGEL", "JoséÁngel"}) {
        const server::Answer answer = m_api->Register(json{{"name", name}}.dump());
        EXPECT_EQ(answer.status, 409) << name;
        EXPECT_EQ(answer.body, json({{"error", "the name is taken"}})) << name;
    }
    // One more letter is enough for a new name, so the comparison covers the whole name and not a
    // prefix.
    EXPECT_EQ(m_api->Register(R"({"name":"José Ángela"})").status, 201);
}

INSTANTIATE_TEST_SUITE_P(Stores, ServicesApiTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace server_test
