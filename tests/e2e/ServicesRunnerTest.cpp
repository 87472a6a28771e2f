// The game services from outside: what a level asks of the platform's client, and in what order.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::TempDir;

TEST(ServicesRunnerTest, ARunsFirstWinReportsItsAchievementAfterTheLevelHasSignedIn) {
    TempDir data;
    // The run begins in the level, as a player's first win of a run does; 20000 + 3000 reaches the
    // first rung.
    auto r = RunOrbita({"--headless", "--data-dir", data.Path().string(), "--seed", "3", "--build-index", "1"},
                       R"({"step":"setInt","key":"HighScore","value":20000}
{"step":"frames","n":60}
{"step":"click","object":"MessageButton"}
{"step":"seconds","s":1}
{"step":"call","object":"ScoreManager","component":"ScoreManager","action":"AddScore","args":[3000]}
{"step":"seconds","s":3}
{"step":"dump","what":"text","object":"MessageText"}
{"step":"dump","what":"services"}
{"step":"dump","what":"log"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 3u) << r.out;
    ASSERT_EQ(r.lines[0]["text"]["value"], "Nivel Superado");
    std::vector<std::string> calls;
    for (const auto& c : r.lines[1]["services"]) {
        calls.push_back(c["call"].get<std::string>() + (c.contains("id") ? " " + c["id"].get<std::string>() : ""));
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"configure", "initialise", "activate", "authenticate",
                                               "reportAchievement achievement_beginner"}));
    const auto& log = r.lines[2]["log"];
    EXPECT_EQ(std::count(log.begin(), log.end(), "True"), 1) << log.dump();
}
