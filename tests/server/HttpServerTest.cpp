// The services over HTTP, in-process on a loopback port the system picks, with SQLite and a
// verifier that reports what each test's replay says.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "engine/platform/FakeClock.h"
#include "server/HttpServer.h"
#include "server/ServicesApi.h"
#include "server/SqliteStore.h"
#include "tests/server/FakeVerifier.h"
#include "tests/support/TempAssets.h"

namespace server_test {
namespace {

using nlohmann::json;

// Start sets this as the one allowed origin, and the CORS test sends it as its own.
constexpr const char* ORIGIN = "https://orbita.example";

// Runs the real HTTP server, API and SQLite store, with only the verifier and the clocks replaced.
// Requests go through m_client to a server on its own thread, while tests may also look into
// m_store directly to compare what was answered with what was kept.
class HttpServerTest : public ::testing::Test {
protected:
    // Sets allowOrigin over whatever the caller passed, so a derived fixture gives only the
    // settings it cares about.
    void Start(server::HttpSettings settings = {}) {
        settings.allowOrigin = ORIGIN;
        m_store.Migrate();
        // The server reads its time through this function, from its own threads, so m_now is
        // atomic and a test can move it while the server runs.
        m_http = std::make_unique<server::HttpServer>(m_api, settings, [this] { return m_now.load(); });
        // Port 0 lets the system choose a free port, and the real one is returned. Binding comes
        // before Run so that the client can be given it.
        m_port = m_http->Bind("127.0.0.1", 0);
        ASSERT_GT(m_port, 0);
        m_thread = std::thread([this] { m_http->Run(); });
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_port);
    }
    void SetUp() override { Start(); }
    void TearDown() override {
        // Stop makes Run return, and only then can the join end. Both checks matter when Start
        // gave up early: a failed Bind leaves a server but no thread.
        if (m_http) m_http->Stop();
        if (m_thread.joinable()) m_thread.join();
    }

    static httplib::Headers Bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

    httplib::Result Post(const std::string& path, const std::string& body, httplib::Headers headers = {}) {
        return m_client->Post(path.c_str(), headers, body, "application/json");
    }
    httplib::Result Get(const std::string& path, httplib::Headers headers = {}) {
        return m_client->Get(path.c_str(), headers);
    }

    // Each name can be registered once per test, since a second that reads alike is answered with
    // 409. The token returned is the only copy the test gets.
    std::string Register(const std::string& name) {
        const auto answer = Post("/v1/players", json{{"name", name}}.dump());
        EXPECT_EQ(answer->status, 201) << answer->body;
        return json::parse(answer->body)["token"].get<std::string>();
    }

    // The next board of `level`, as a client up to date asks for it.
    json Deal(const std::string& token, int level) {
        // A new key starts at zero, so the first request for a level sends after 0 and each later
        // one sends the number of the deal before it. The reference stays valid because map
        // entries do not move.
        std::int64_t& last = m_lastDeal[{token, level}];
        const auto answer = Post("/v1/deals", json{{"level", level}, {"after", last}}.dump(), Bearer(token));
        EXPECT_EQ(answer->status, 200) << answer->body;
        const json deal = json::parse(answer->body);
        last = deal["deal"].get<std::int64_t>();
        return deal;
    }

    // A won play on a newly dealt board.
    json Submit(const std::string& token, int level, std::int64_t score, int expectedStatus = 200) {
        // Takes a new deal on every call, so a second Submit on a level counts as another attempt.
        // The replay must carry the level and seed just dealt, or it is refused with 403.
        const std::string seed = Deal(token, level)["seed"];
        const auto answer = Post("/v1/replays", FakeVerifier::Replay(level, seed, score), Bearer(token));
        EXPECT_EQ(answer->status, expectedStatus) << answer->body;
        return json::parse(answer->body);
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // directory outlives the database in it, and the API outlives the server built on it.
    testing_support::TempDir m_dir;
    engine::FakeClock m_clock;
    server::SqliteStore m_store{m_dir.Path() / "services.db", m_clock};
    FakeVerifier m_verifier;
    server::ServicesApi m_api{m_store, m_verifier, m_clock};
    // Seconds, apart from m_clock, which the store and the API use. It stands still unless a test
    // moves it, so no budget is earned back by chance.
    std::atomic<double> m_now{1000.0};
    std::unique_ptr<server::HttpServer> m_http;
    int m_port = 0;
    std::thread m_thread;
    std::unique_ptr<httplib::Client> m_client;
    // The last deal number by token and level, kept for Deal to send as "after".
    std::map<std::pair<std::string, int>, std::int64_t> m_lastDeal;
};

TEST_F(HttpServerTest, RegistersAPlayerWithATokenShownOnceAndKeptOnlyAsAHash) {
    const auto answer = Post("/v1/players", R"({"name":"Ana María"})");
    ASSERT_EQ(answer->status, 201);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json");
    const json body = json::parse(answer->body);
    EXPECT_EQ(body["name"], "Ana María");
    const std::string token = body["token"];
    EXPECT_EQ(token.size(), 80u);
    EXPECT_NE(Register("Ana Luisa"), token);
    // The first 16 of the token's 80 characters find the player; the other 64 are the secret,
    // which must not appear in what the store keeps.
    const auto kept = m_store.FindPlayer(token.substr(0, 16));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->tokenHash.find(token.substr(16)), std::string::npos);
}

TEST_F(HttpServerTest, RefusesRegistrationsThatBreakTheRules) {
    struct Case {
        std::string body;
        int status;
    };
    // From no JSON, through JSON of the wrong shape or type, to names the rules forbid. The last
    // name is 2000 letters long and gets 413 instead of 400: the size of the body is judged before
    // the name.
    const Case cases[] = {
        {"", 400},
        {"not json", 400},
        {"[]", 400},
        {R"({"nombre":"Ana"})", 400},
        {R"({"name":42})", 400},
        {R"({"name":"Al"})", 400},
        {R"({"name":"<script>x</script>"})", 400},
        {R"({"name":"Robert'); DROP TABLE players;--"})", 400},
        {R"({"name":")" + std::string(2000, 'a') + "\"}", 413},
    };
    for (const Case& c : cases) {
        const auto answer = Post("/v1/players", c.body);
        EXPECT_EQ(answer->status, c.status) << c.body.substr(0, 40);
        EXPECT_TRUE(json::parse(answer->body).contains("error"));
    }
}

TEST_F(HttpServerTest, RefusesANameThatReadsLikeATakenOneWithAConflict) {
    Register("Ana María");
    // Differs from the taken name only in case and accent, and still counts as the same. "Ana
    // Mario", one letter apart, is a different name and is accepted.
    const auto taken = Post("/v1/players", R"({"name":"ana maria"})");
    EXPECT_EQ(taken->status, 409);
    EXPECT_EQ(json::parse(taken->body), json::parse(R"({"error":"the name is taken"})"));
    EXPECT_EQ(Post("/v1/players", R"({"name":"Ana Mario"})")->status, 201);
}

TEST_F(HttpServerTest, DealsABoardToAPlayerAndRefusesBadRequestsForOne) {
    const std::string token = Register("Ana");
    // "after" is left out here, which is allowed; when present it must be an integer of zero or
    // more.
    const auto dealt = Post("/v1/deals", R"({"level":3})", Bearer(token));
    ASSERT_EQ(dealt->status, 200) << dealt->body;
    const json deal = json::parse(dealt->body);
    EXPECT_EQ(deal["level"], 3);
    EXPECT_EQ(deal["attempts"], 1);
    EXPECT_GT(deal["deal"].get<std::int64_t>(), 0);
    const std::string seed = deal["seed"];
    // The seed travels as a string, since a 64-bit number can lose digits where JSON numbers are
    // read as doubles. Converting it and back must give the same text, which rules out signs,
    // leading zeros and trailing characters.
    EXPECT_EQ(std::to_string(std::stoull(seed)), seed);
    struct Case {
        httplib::Headers headers;
        std::string body;
        int status;
    };
    // The token is judged first: without a good one, a valid body still gets 401. Types are not
    // converted, so "1" and 1.5 are no levels, and 10000 is one past the highest.
    const Case cases[] = {
        {{}, R"({"level":1})", 401},
        {Bearer(std::string(80, 'a')), R"({"level":1})", 401},
        {Bearer(token), "", 400},
        {Bearer(token), "[1]", 400},
        {Bearer(token), R"({"after":0})", 400},
        {Bearer(token), R"({"level":"1"})", 400},
        {Bearer(token), R"({"level":0})", 400},
        {Bearer(token), R"({"level":10000})", 400},
        {Bearer(token), R"({"level":1.5})", 400},
        {Bearer(token), R"({"level":1,"after":-1})", 400},
        {Bearer(token), R"({"level":1,"after":"7"})", 400},
    };
    for (const Case& c : cases) {
        const auto answer = Post("/v1/deals", c.body, c.headers);
        EXPECT_EQ(answer->status, c.status) << c.body;
        EXPECT_TRUE(json::parse(answer->body).contains("error")) << c.body;
    }
}

TEST_F(HttpServerTest, SubmitsAWonReplayAndRanksTheVerifiedScore) {
    const std::string ana = Register("Ana");
    const std::string luis = Register("Luis");
    const json first = Submit(ana, 1, 5120);
    EXPECT_EQ(first["level"], 1);
    EXPECT_EQ(first["score"], 5120);
    EXPECT_EQ(first["stars"], 1);
    EXPECT_EQ(first["best"], 5120);
    EXPECT_EQ(first["improved"], true);
    EXPECT_EQ(first["total"], 5120);
    EXPECT_EQ(first["won"], true);
    EXPECT_EQ(first["attempts"], 1);
    EXPECT_EQ(first["dealt"], true);
    EXPECT_TRUE(m_store.HasSubmission(first["submission"]));
    // 3000 is below the 5120 already there, so the best score stays, yet the play counts as an
    // attempt.
    EXPECT_EQ(Submit(ana, 1, 3000)["improved"], false);
    Submit(ana, 2, 1000);
    Submit(luis, 1, 6000);

    // The second play on level 1 shows in Ana's two attempts and not in her score, which is the
    // best one and not a sum.
    const json level = json::parse(Get("/v1/leaderboard?level=1", Bearer(ana))->body);
    EXPECT_EQ(level["entries"], json::parse(R"([{"rank":1,"name":"Luis","score":6000,"attempts":1,"dealt":true},
                              {"rank":2,"name":"Ana","score":5120,"attempts":2,"dealt":true}])"));
    EXPECT_EQ(level["me"], json::parse(R"({"rank":2,"name":"Ana","score":5120,"attempts":2,"dealt":true})"));
    // With two players on the board, the rows around Ana are the whole board.
    EXPECT_EQ(level["around"], level["entries"]);

    const json total = json::parse(Get("/v1/leaderboard/total")->body);
    // The total adds the best of each level: 5120 + 1000 = 6120, which puts Ana above Luis and his
    // 6000, though he leads level 1. Her attempts add up too, 2 + 1 = 3.
    EXPECT_EQ(total["entries"][0], json::parse(R"({"rank":1,"name":"Ana","score":6120,"attempts":3,"dealt":true})"));
    // Asked without a token, so there is no player to place: "me" is null and "around" is empty.
    EXPECT_TRUE(total["me"].is_null());
    EXPECT_EQ(total["around"], json::array());
}

TEST_F(HttpServerTest, RefusesEverySubmissionItCannotTrust) {
    const std::string token = Register("Ana");
    // Keeps the first 16 characters, so the player is found and only the comparison of the secret
    // can refuse it.
    const std::string other = std::string(token.substr(0, 16)) + std::string(64, '0');
    // One real deal, so the last two cases fail for a single reason each: a seed nobody was dealt,
    // and this seed claimed for level 2.
    const std::string seed = Deal(token, 1)["seed"];
    const std::string replay = FakeVerifier::Replay(1, seed, 100);
    // A replay that carries its own failure: the fake verifier reports the text, and the test
    // checks that it reaches the client with a 422.
    const auto failing = [&](const std::string& why) { return json{{"seed", seed}, {"error", why}}.dump(); };
    struct Case {
        httplib::Headers headers;
        std::string body;
        int status;
        std::string reason;
    };
    const Case cases[] = {
        {{}, replay, 401, "token"},
        {{{"Authorization", "Basic " + token}}, replay, 401, "token"},
        {Bearer("not-a-token"), replay, 401, "token"},
        {Bearer(std::string(80, 'a')), replay, 401, "token"},
        {Bearer(other), replay, 401, "token"},  // the right selector with a wrong secret
        {Bearer(token), "", 400, "no replay"},
        {Bearer(token), std::string(server::ServicesApi::MAX_REPLAY_BYTES + 1, 'x'), 413, "too big"},
        {Bearer(token), "garbage", 422, "cannot be read"},
        {Bearer(token), failing("the level version is unknown"), 422, "level version is unknown"},
        {Bearer(token), failing("the score does not match the play"), 422, "does not match"},
        {Bearer(token), FakeVerifier::Replay(1, "12345", 100), 403, "not dealt"},
        {Bearer(token), FakeVerifier::Replay(2, seed, 100), 403, "not dealt"},
    };
    for (const Case& c : cases) {
        const auto answer = Post("/v1/replays", c.body, c.headers);
        ASSERT_TRUE(answer) << c.reason;
        EXPECT_EQ(answer->status, c.status) << c.reason;
        // Parsing without exceptions gives a discarded value for a body that is not JSON, so the
        // next check fails and prints the body instead of throwing.
        const json body = json::parse(answer->body, nullptr, false);
        ASSERT_TRUE(body.contains("error")) << answer->body;
        EXPECT_NE(body["error"].get<std::string>().find(c.reason), std::string::npos) << body["error"];
    }
    // None of the refused plays may leave a score behind.
    EXPECT_TRUE(json::parse(Get("/v1/leaderboard/total")->body)["entries"].empty());
}

TEST_F(HttpServerTest, RefusesBadLevelsAndUnknownTokensOnTheBoards) {
    // The level must be plain digits from 1 to 9999: a sign, a leading zero or a trailing letter
    // is refused, as is the encoded quote with SQL after it. The line for 9999 below shows the
    // upper end still passes.
    for (const std::string query : {"", "?level=", "?level=0", "?level=-1", "?level=1x", "?level=01", "?level=10000",
                                    "?level=%27%20OR%201%3D1"}) {
        EXPECT_EQ(Get("/v1/leaderboard" + query)->status, 400) << query;
    }
    // The boards can be read without a token, but a token that is sent must be good: a bad one is
    // refused, not ignored.
    EXPECT_EQ(Get("/v1/leaderboard?level=1", Bearer(std::string(80, 'b')))->status, 401);
    EXPECT_EQ(Get("/v1/leaderboard/total", Bearer("short"))->status, 401);
    EXPECT_EQ(Get("/v1/leaderboard?level=9999")->status, 200);
}

TEST_F(HttpServerTest, UnlocksTheGamesAchievementsFromTheVerifiedTotal) {
    const std::string token = Register("Ana");
    // 25000 + 16000 = 41000, which passes the thresholds of 15000 and 40000 but not 100000.
    // Neither level reaches 40000 alone, so the second unlock shows that the sum is what counts.
    Submit(token, 1, 25000);
    Submit(token, 2, 16000);
    const auto answer = Get("/v1/achievements", Bearer(token));
    ASSERT_EQ(answer->status, 200);
    const json body = json::parse(answer->body);
    EXPECT_EQ(body["total"], 41000);
    ASSERT_EQ(body["achievements"].size(), 12u);
    EXPECT_EQ(body["achievements"][0],
              json::parse(R"({"id":"achievement_beginner","threshold":15000,"unlocked":true})"));
    EXPECT_EQ(body["achievements"][1]["unlocked"], true);   // 40000
    EXPECT_EQ(body["achievements"][2]["unlocked"], false);  // 100000
    EXPECT_EQ(body["achievements"][11]["id"], "achievement_mastery");
    EXPECT_EQ(Get("/v1/achievements")->status, 401);
}

TEST_F(HttpServerTest, AnswersHealthAndUnknownPathsInJson) {
    const auto health = Get("/v1/health");
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(json::parse(health->body)["status"], "ok");
    const auto missing = Get("/v1/nothing");
    // A path with no route gets the same JSON error form as the API's own refusals.
    EXPECT_EQ(missing->status, 404);
    EXPECT_TRUE(json::parse(missing->body).contains("error"));
}

TEST_F(HttpServerTest, AnswersCorsOnlyForThePagesOrigin) {
    const auto own = Get("/v1/health", {{"Origin", ORIGIN}});
    EXPECT_EQ(own->get_header_value("Access-Control-Allow-Origin"), ORIGIN);
    // A refusal too, so that the page can read why.
    const auto refused = Get("/v1/achievements", {{"Origin", ORIGIN}});
    EXPECT_EQ(refused->status, 401);
    EXPECT_EQ(refused->get_header_value("Access-Control-Allow-Origin"), ORIGIN);
    // The request is still answered; without the header, it is the browser that keeps the answer
    // from the foreign page.
    const auto other = Get("/v1/health", {{"Origin", "https://evil.example"}});
    EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin"));

    const auto preflight =
        m_client->Options("/v1/replays", {{"Origin", ORIGIN}, {"Access-Control-Request-Method", "POST"}});
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), ORIGIN);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Headers"), "Authorization, Content-Type");
    const auto foreign = m_client->Options("/v1/replays", {{"Origin", "https://evil.example"}});
    EXPECT_FALSE(foreign->has_header("Access-Control-Allow-Methods"));
    EXPECT_FALSE(foreign->has_header("Access-Control-Allow-Origin"));
}

// Plays slowly, so that a stop comes while plays are still being checked.
class SlowVerifier : public FakeVerifier {
public:
    server::Verdict Verify(std::string_view replay) override {
        // Three times the 100 ms the test waits before stopping, so that the stop falls inside the
        // check.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return FakeVerifier::Verify(replay);
    }
};

// What SIGTERM does: the plays in flight are checked and answered, and every one answered as
// kept is in the store.
TEST_F(HttpServerTest, StopsWithPlaysInFlightAndLosesNoneItAcknowledged) {
    SlowVerifier slow;
    // A second API and server over the fixture's own store. Players and deals are made through the
    // fixture's fast server, and only the replays go to the slow one, which finds them in the
    // shared database.
    server::ServicesApi api(m_store, slow, m_clock);
    server::HttpServer http(api, {}, [this] { return m_now.load(); });
    const int port = http.Bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    std::thread serving([&] { EXPECT_TRUE(http.Run()); });
    struct Play {
        std::string token, seed;
        // Stays empty unless a 200 came back, which tells a play the server promised to keep from
        // one it never answered.
        std::optional<std::int64_t> acknowledged;
    };
    std::vector<Play> plays;
    for (int i = 0; i < 6; ++i) plays.push_back({Register("Piloto " + std::to_string(i)), {}, {}});
    // All deals are made before any client thread starts, so that only the submissions are in
    // flight at the stop.
    for (Play& play : plays) play.seed = Deal(play.token, 1)["seed"];
    std::vector<std::thread> clients;
    for (Play& play : plays) {
        // Each thread has its own client and writes to its own Play alone, so no lock is needed.
        // They hold references into `plays`, which must not grow until they are joined.
        clients.emplace_back([&play, port] {
            httplib::Client client("127.0.0.1", port);
            const auto answer = client.Post("/v1/replays", {{"Authorization", "Bearer " + play.token}},
                                            FakeVerifier::Replay(1, play.seed, 100), "application/json");
            if (answer && answer->status == 200) play.acknowledged = json::parse(answer->body)["submission"];
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    http.Stop();
    // The clients are joined first, so every `acknowledged` is final before it is read below.
    for (std::thread& client : clients) client.join();
    serving.join();
    int acknowledged = 0;
    for (const Play& play : plays) {
        // A play that got no 200 was promised nothing, so its absence from the store is no
        // failure.
        if (!play.acknowledged) continue;
        ++acknowledged;
        EXPECT_TRUE(m_store.HasSubmission(*play.acknowledged));
    }
    // Without this the test would also pass if the stop had cut off every play.
    EXPECT_GT(acknowledged, 0);
}

// Small budgets, so that a few requests use them up. A burst is how many may come at once, and the
// rate is how many are earned back each second: at 0.01, a registration takes 100 seconds.
class RateLimitTest : public HttpServerTest {
protected:
    void SetUp() override {
        server::HttpSettings settings;
        settings.addressBurst = 8;
        settings.addressPerSecond = 1;
        settings.tokenBurst = 3;
        settings.tokenPerSecond = 0.5;
        settings.registrationBurst = 2;
        settings.registrationPerSecond = 0.01;
        Start(settings);
    }
};

TEST_F(RateLimitTest, LimitsRegistrationsTokensAndAddressesUntilTheyEarnRequestsBack) {
    const std::string token = Register("Ana");
    Register("Luis");
    // Refused by the registration budget, yet it still costs the address one request, as the count
    // further down shows.
    EXPECT_EQ(Post("/v1/players", R"({"name":"Eva"})")->status, 429);  // registrations: 2

    for (int i = 0; i < 3; ++i) EXPECT_EQ(Get("/v1/achievements", Bearer(token))->status, 200);
    const auto limited = Get("/v1/achievements", Bearer(token));  // token: 3
    EXPECT_EQ(limited->status, 429);
    EXPECT_TRUE(limited->has_header("Retry-After"));
    EXPECT_EQ(Get("/v1/leaderboard/total")->status, 200);  // the address still has requests left
    // The eight are three registrations with the refused one, four achievement requests with the
    // limited one, and one board. Refused requests count as well, so this is the ninth.
    EXPECT_EQ(Get("/v1/leaderboard/total")->status, 429);  // address: 8 spent
    EXPECT_EQ(Get("/v1/health")->status, 200) << "a probe spends no budget";

    // Two seconds give the address 2 × 1 = 2 requests and the token 2 × 0.5 = 1. The request below
    // needs one of each, so it passes.
    m_now = m_now + 2.0;  // two back for the address, one for the token
    EXPECT_EQ(Get("/v1/achievements", Bearer(token))->status, 200);
}

}  // namespace
}  // namespace server_test
