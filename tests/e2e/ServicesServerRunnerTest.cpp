// The runner with a services server: the replay it is handed reaches the server, the ranking
// comes back, the server's achievements reach the game's services, and a run without the server
// shows the last ranking seen.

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

const char* RANKING = R"({"entries":[{"rank":1,"name":"Lucía","score":9000},{"rank":2,"name":"Piloto 1","score":4200}],
"me":{"rank":2,"name":"Piloto 1","score":4200},"around":[]})";

// Answers as the server's API does; every other path is unknown.
std::string Route(const std::string& request) {
    auto is = [&](const char* line) { return request.starts_with(line); };
    if (is("POST /v1/players ")) return LoopbackHttpServer::Answer(201, R"({"token":"abc","name":"Piloto 1"})");
    if (is("POST /v1/replays ")) {
        if (request.find("Authorization: Bearer abc\r\n") == std::string::npos)
            return LoopbackHttpServer::Answer(401, "{}");
        if (!request.ends_with("\r\n\r\nreplay of level 1"))
            return LoopbackHttpServer::Answer(422, R"({"error":"does not win"})");
        return LoopbackHttpServer::Answer(
            200, R"({"level":1,"score":4200,"stars":2,"best":4200,"improved":true,"total":4200,"submission":1})");
    }
    if (is("GET /v1/achievements ")) {
        return LoopbackHttpServer::Answer(200, R"({"achievements":[{"id":"achievement_beginner","unlocked":true}]})");
    }
    if (is("GET /v1/leaderboard/total ")) return LoopbackHttpServer::Answer(200, RANKING);
    return LoopbackHttpServer::Answer(404, R"({"error":"no such path"})");
}

}  // namespace

TEST(ServicesServerRunnerTest, AReplayIsVerifiedAndTheRankingStaysForARunWithoutTheServer) {
    TempDir data;
    const std::string replay = (data.Path() / "level1.replay").string();
    std::ofstream(replay) << "replay of level 1";
    std::string url;
    {
        LoopbackHttpServer server(Route);
        url = server.Url();
        const auto r = RunOrbita({"--headless", "--data-dir", data.Path().string(), "--services", url},
                                 R"({"step":"submitReplay","file":")" + replay + R"("}
{"step":"awaitServer","timeout":60}
{"step":"ranking","board":"total","timeout":60}
{"step":"dump","what":"services"}
{"step":"dump","what":"log"}
{"step":"dump","what":"settings"}
)");
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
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
        ASSERT_EQ(server.Requests().size(), 4u) << "register, submit, achievements, ranking";
        // A name the server's rule takes: a pilot's call sign of four digits.
        const std::string registering = server.Requests()[0];
        EXPECT_TRUE(std::regex_search(registering, std::regex(R"(\r\n\r\n\{"name":"Piloto [1-9][0-9]{3}"\}$)")))
            << registering;
    }
    // The server has gone: the last ranking, marked offline.
    const auto r = RunOrbita({"--headless", "--data-dir", data.Path().string(), "--services", url},
                             R"({"step":"ranking","board":"total","timeout":60})"
                             "\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 1u) << r.out;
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
    const auto bad = RunOrbita({"--headless", "--services", "http://127.0.0.1:8787/v1"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("--services needs an http or https address with no path"), std::string::npos) << bad.err;
}
