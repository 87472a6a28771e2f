// The runner with a services server: the replay it is handed reaches the server, the ranking
// comes back, the server's achievements reach the game's services, and a run without the server
// shows the last ranking seen. A level played on the board the server dealt is reported, won or
// lost, and the achievements come from the server's total, never from the local one.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::LoopbackHttpServer;
using testing_support::RunOrbita;
using testing_support::TempDir;

namespace {

// Both the online and the offline check read this body: two entries, with the player's own row at
// rank 2 repeated under "me". The line break inside the raw string is plain JSON whitespace.
const char* RANKING = R"({"entries":[{"rank":1,"name":"Lucía","score":9000},{"rank":2,"name":"Piloto 1","score":4200}],
"me":{"rank":2,"name":"Piloto 1","score":4200},"around":[]})";

// Answers as the server's API does; every other path is unknown.
std::string Route(const std::string& request) {
    // Each prefix tested below ends in the space that follows the path in a request line, so a
    // longer path or one with a query does not match and falls through to the 404.
    auto is = [&](const char* line) { return request.starts_with(line); };
    if (is("POST /v1/players ")) return LoopbackHttpServer::Answer(201, R"({"token":"abc","name":"Piloto 1"})");
    if (is("POST /v1/replays ")) {
        // The token must be the one handed out by the players route above, so a replay is accepted
        // only from a client that registered first and kept the answer.
        if (request.find("Authorization: Bearer abc\r\n") == std::string::npos)
            return LoopbackHttpServer::Answer(401, "{}");
        // Including the blank line that ends the headers pins the whole body: it must be the
        // replay file's bytes exactly, with nothing before or after them. Any other body gets the
        // 422, and the test's log check for a verified score would then fail.
        if (!request.ends_with("\r\n\r\nreplay of level 1"))
            return LoopbackHttpServer::Answer(422, R"({"error":"does not win"})");
        return LoopbackHttpServer::Answer(
            200, R"({"level":1,"score":4200,"stars":2,"best":4200,"improved":true,"total":4200,"submission":1})");
    }
    // The unlocked entry is what the test later expects to see passed on as a reportAchievement
    // call with progress 100.
    if (is("GET /v1/achievements ")) {
        return LoopbackHttpServer::Answer(200, R"({"achievements":[{"id":"achievement_beginner","unlocked":true}]})");
    }
    if (is("GET /v1/leaderboard/total ")) return LoopbackHttpServer::Answer(200, RANKING);
    if (is("POST /v1/deals ")) {
        return LoopbackHttpServer::Answer(200, R"({"level":1,"deal":1,"seed":"3","attempts":0})");
    }
    return LoopbackHttpServer::Answer(404, R"({"error":"no such path"})");
}

// A server that deals level 1's board 3 (the bot wins it), verifies any play at 2520 points and
// unlocks nothing below its ladder's first rung.
std::string VerifiedTotal(const std::string& request) {
    auto is = [&](const char* line) { return request.starts_with(line); };
    if (is("POST /v1/players ")) return LoopbackHttpServer::Answer(201, R"({"token":"abc","name":"Piloto 1"})");
    if (is("POST /v1/deals ")) {
        // The request's "after" field picks the board: 0 gets deal 1 with seed 3, anything else
        // gets deal 2 with seed 4. A client that has finished deal 1 therefore receives a
        // different board.
        const bool first = request.find(R"("after":0)") != std::string::npos;
        return LoopbackHttpServer::Answer(200, first ? R"({"level":1,"deal":1,"seed":"3","attempts":0})"
                                                     : R"({"level":1,"deal":2,"seed":"4","attempts":1})");
    }
    if (is("POST /v1/replays ")) {
        // The score is fixed whatever was played, and neither token nor body is looked at here.
        // The test reads the recorded requests to learn what was sent.
        return LoopbackHttpServer::Answer(
            200, R"({"level":1,"score":2520,"stars":1,"best":2520,"improved":true,"total":2520,"submission":1,
                     "attempts":1,"dealt":true})");
    }
    if (is("GET /v1/achievements ")) {
        // The total of 2520 is below the threshold of 15000, so the achievement stays locked here
        // even when the local total has passed it.
        return LoopbackHttpServer::Answer(
            200, R"({"total":2520,"achievements":[{"id":"achievement_beginner","threshold":15000,"unlocked":false}]})");
    }
    return LoopbackHttpServer::Answer(404, R"({"error":"no such path"})");
}

}  // namespace

// Two runs share one data directory. The first has a server, submits a replay and fetches the
// ranking; the second has the same address but no server, so the ranking it prints must come from
// what the first run left in the directory.
TEST(ServicesServerRunnerTest, AReplayIsVerifiedAndTheRankingStaysForARunWithoutTheServer) {
    TempDir data;
    const std::string replay = (data.Path() / "level1.replay").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // runner opens it. No newline is written, since Route compares the end of the body exactly.
    std::ofstream(replay) << "replay of level 1";
    // Declared outside the block because the second run needs the address after the server object
    // is destroyed.
    std::string url;
    {
        LoopbackHttpServer server(Route);
        url = server.Url();
        // The awaitServer step stands between the submission and the ranking so that the replay's
        // exchange is over before the leaderboard is asked for. The request order compared below
        // depends on that.
        const auto r = RunOrbita({"--headless", "--data-dir", data.Path().string(), "--services", url},
                                 R"({"step":"submitReplay","file":")" + replay + R"("}
{"step":"awaitServer","timeout":60}
{"step":"ranking","board":"total","timeout":60}
{"step":"dump","what":"services"}
{"step":"dump","what":"log"}
{"step":"dump","what":"settings"}
)");
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        // One line from the ranking step and one from each of the three dumps; submitReplay and
        // awaitServer print nothing when they succeed.
        ASSERT_EQ(r.lines.size(), 4u) << r.out;
        // The token is the device's password: a dump never shows it.
        EXPECT_EQ(r.lines[3]["settings"]["Services.Token"]["string"], "(hidden)");
        const auto& ranking = r.lines[0]["ranking"];
        EXPECT_EQ(ranking["entries"].size(), 2u);
        EXPECT_EQ(ranking["me"], nlohmann::json({{"rank", 2}, {"name", "Piloto 1"}, {"score", 4200}}));
        EXPECT_EQ(ranking["offline"], false);
        EXPECT_EQ(r.lines[1]["services"].back(),
                  nlohmann::json({{"call", "reportAchievement"}, {"id", "achievement_beginner"}, {"progress", 100.0}}));
        EXPECT_NE(r.lines[2]["log"].dump().find("the server verified a replay: score 4200"), std::string::npos);
        // The player's next level is dealt its board too, once nothing waits to be sent.
        std::vector<std::string> lines;
        // Cuts the request line after its path. The search for the space starts at index 5, past
        // the one that follows the method: "POST /v1/players HTTP/1.1" has its next space at 16,
        // leaving "POST /v1/players". For a GET, index 5 already lies inside the path, which works
        // as well.
        for (const std::string& request : server.Requests()) lines.push_back(request.substr(0, request.find(' ', 5)));
        EXPECT_EQ(lines, (std::vector<std::string>{"POST /v1/players", "POST /v1/replays", "GET /v1/achievements",
                                                   "POST /v1/deals", "GET /v1/leaderboard/total"}));
        // A name the server's rule takes: a pilot's call sign of four digits.
        const std::string registering = server.Requests()[0];
        // Anchored at the blank line and at the end, the pattern demands a body with the name as
        // its only field. The number runs from 1000 to 9999, because the first digit cannot be 0.
        EXPECT_TRUE(std::regex_search(registering, std::regex(R"(\r\n\r\n\{"name":"Piloto [1-9][0-9]{3}"\}$)")))
            << registering;
    }
    // The server has gone: the last ranking, marked offline.
    const auto r = RunOrbita({"--headless", "--data-dir", data.Path().string(), "--services", url},
                             R"({"step":"ranking","board":"total","timeout":60})"
                             "\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 1u) << r.out;
    // The flag is what tells a stored ranking from a fresh one; the first run printed the same
    // entries with it false.
    EXPECT_EQ(r.lines[0]["ranking"]["offline"], true);
    EXPECT_EQ(r.lines[0]["ranking"]["entries"][0]["name"], "Lucía");
}

TEST(ServicesServerRunnerTest, WithoutAServerTheStepsSaySoAndABadAddressIsRefused) {
    TempDir data;
    struct Case {
        std::string step;
        std::string error;
    };
    const Case cases[] = {
        {R"({"step":"awaitServer","timeout":1})", "line 1: no services server (give --services URL)"},
        {R"({"step":"ranking","board":"total","timeout":1})", "line 1: no services server (give --services URL)"},
        {R"({"step":"submitReplay","file":"x"})", "line 1: no services server (give --services URL)"},
    };
    for (const Case& c : cases) {
        const auto r = RunOrbita({"--headless", "--data-dir", data.Path().string()}, c.step + "\n");
        EXPECT_EQ(r.exitCode, 2) << c.step;
        ASSERT_FALSE(r.lines.empty()) << r.err;
        EXPECT_EQ(r.lines.back(), nlohmann::json({{"error", c.error}}));
    }
    // Here the address is refused for its path, as a command line error: the message goes to the
    // error stream and no script is needed.
    const auto bad = RunOrbita({"--headless", "--services", "http://127.0.0.1:8787/v1"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("--services needs an http or https address with no path"), std::string::npos) << bad.err;
}

TEST(ServicesServerRunnerTest, ALevelPlaysTheDealtBoardAndTheAchievementsComeFromTheServersTotal) {
    // 20000 written into the local total, which reaches "Principiante" (15000) without a server.
    const std::string play = R"({"step":"setInt","key":"HighScore","value":20000}
{"step":"load","buildIndex":1}
{"step":"autoplay"}
{"step":"frames","n":2}
)";
    // Used twice in the server case: before the play, so the dealt board has arrived when the
    // level loads, and after it, so the replay has been answered before the dumps are taken.
    const std::string await = R"({"step":"awaitServer","timeout":60}
)";
    const std::string dumps = R"({"step":"dump","what":"services"}
{"step":"dump","what":"log"}
)";
    struct Case {
        const char* name;
        bool server;
        // Whether the run must report achievement_beginner. Both cases hold 20000 locally; only
        // the server's total of 2520 holds it back.
        bool beginner;
    };
    for (const Case& c : {Case{"with a server", true, false}, Case{"without one", false, true}}) {
        SCOPED_TRACE(c.name);
        TempDir data;
        // Started in both cases, but only the first passes its address to the runner.
        LoopbackHttpServer server(VerifiedTotal);
        // The run's seed of 1 differs from the dealt seed of 3, so the seed in the submitted
        // replay shows which board was played.
        std::vector<std::string> args = {"--headless", "--seed", "1", "--data-dir", data.Path().string()};
        if (c.server) args.insert(args.end(), {"--services", server.Url()});
        const auto r = RunOrbita(args, c.server ? await + play + await + dumps : play + dumps);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        // The autoplay report, the services and the log, in both cases, as the await steps add no
        // line.
        ASSERT_EQ(r.lines.size(), 3u) << r.out;
        EXPECT_EQ(r.lines[0]["report"]["won"], true) << r.lines[0];
        bool beginner = false;
        for (const auto& call : r.lines[1]["services"]) {
            beginner = beginner || (call["call"] == "reportAchievement" && call["id"] == "achievement_beginner");
        }
        EXPECT_EQ(beginner, c.beginner) << r.lines[1];
        // What follows concerns deals and replays, which exist only with a server.
        if (!c.server) continue;
        const std::string log = r.lines[2]["log"].dump();
        EXPECT_NE(log.find("level 1 plays the board of deal 1"), std::string::npos) << log;
        EXPECT_NE(log.find("the server verified a replay: score 2520"), std::string::npos) << log;
        // The board played was the dealt one, not the run's seed 1.
        std::vector<std::string> asked;
        for (const std::string& request : server.Requests()) {
            if (request.starts_with("POST /v1/replays ")) asked.push_back(request);
        }
        // One level played must give exactly one submission; the index below relies on it.
        ASSERT_EQ(asked.size(), 1u);
        // The comma belongs to the match: without it a seed such as 31 would pass too.
        EXPECT_NE(asked[0].find(R"("seed":3,)"), std::string::npos) << asked[0].substr(0, 400);
        // "after":1 names the deal just played. The comparison covers the end of the body, so the
        // fields must come in this order, "after" before "level".
        const auto next = std::find_if(server.Requests().begin(), server.Requests().end(),
                                       [](const std::string& r) { return r.ends_with(R"({"after":1,"level":1})"); });
        EXPECT_NE(next, server.Requests().end()) << "the next board asked after the one played";
    }
}
