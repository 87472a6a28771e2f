// The greedy bot from outside: it replays as the random one does, plays better than chance, and
// its option is checked like the others.

#include <gtest/gtest.h>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

RunResult Autoplay(const std::string& bot, int seed, int buildIndex = 1) {
    TempDir data;
    return RunOrbita({"--headless", "--data-dir", data.Path().string(), "--build-index", std::to_string(buildIndex),
                      "--seed", std::to_string(seed), "--autoplay", "--bot", bot});
}

// The report without its wall time, which no two runs share.
nlohmann::json ReportOf(const RunResult& r) {
    if (r.exitCode != 0 || r.lines.empty() || !r.lines.back().contains("report")) return nullptr;
    nlohmann::json report = r.lines.back()["report"];
    report.erase("wallSeconds");
    return report;
}

}  // namespace

TEST(GreedyBotTest, TheSameSeedPlaysTheSameGame) {
    const nlohmann::json first = ReportOf(Autoplay("greedy", 5));
    ASSERT_FALSE(first.is_null());
    EXPECT_EQ(ReportOf(Autoplay("greedy", 5)), first);
}

TEST(GreedyBotTest, OverTheSameSeedsItScoresMoreThanTheRandomBot) {
    // Level 1 counts moves, so both bots get the same number of turns on the same dealt board.
    long greedy = 0;
    long random = 0;
    for (int seed = 1; seed <= 6; ++seed) {
        const nlohmann::json g = ReportOf(Autoplay("greedy", seed));
        const nlohmann::json r = ReportOf(Autoplay("random", seed));
        ASSERT_FALSE(g.is_null() || r.is_null()) << "seed " << seed;
        greedy += g["score"].get<long>();
        random += r["score"].get<long>();
    }
    EXPECT_GT(greedy, random);
}

TEST(GreedyBotTest, TheBotOptionIsCheckedLikeTheOthers) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const std::vector<Case> cases{
        {{"--headless", "--autoplay", "--bot", "clever"}, "--bot needs random or greedy"},
        {{"--headless", "--autoplay", "--bot"}, "--bot needs a value"},
        {{"--headless", "--bot", "greedy"}, "--bot chooses the moves of --autoplay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        TempDir data;
        std::vector<std::string> args{"--data-dir", data.Path().string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = RunOrbita(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE((r.out + r.err).find(c.error), std::string::npos) << r.out << r.err;
    }
}
