// What a level costs, through the runner: a level that was begun and not won costs one life,
// however it ends; a win, an open window of unlimited lives and a level never begun cost none.
// The life lost from full starts the half-hour refill at the moment it is taken.

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

// The clock every case starts on, in seconds since 1970, and the first steps that set it.
constexpr double T0 = 1798797600;  // 2027-01-01T10:00:00Z
constexpr const char* START = R"({"step":"clock","utc":"2027-01-01T10:00:00Z"}
{"step":"setInt","key":"coinValue","value":40}
)";
// Level 14 counts moves, and the random bot loses it with seed 5, winning with five more moves;
// level 2 counts seconds and runs out untouched; level 1 the bot wins with seed 1.
constexpr const char* BEGIN = R"({"step":"frames","n":30}
{"step":"click","object":"MessageButton"}
)";
constexpr const char* AT_LOSE_WINDOW = R"({"step":"seconds","s":1.5}
)";
constexpr const char* TIME_RUNS_OUT = R"({"step":"seconds","s":70}
)";
constexpr const char* PLAY_AGAIN = R"({"step":"click","object":"MessageButton"}
{"step":"frames","n":5}
)";

struct Lives {
    int lives = -1;
    // The stored next-life moment less T0, or nothing for "0" (no life pending).
    std::optional<double> refillAfter;
};

Lives LivesIn(const RunResult& run) {
    for (auto it = run.lines.rbegin(); it != run.lines.rend(); ++it) {
        if (!it->contains("settings")) continue;
        const auto& s = (*it)["settings"];
        Lives l;
        l.lives = s["lm_current_lives"]["int"].get<int>();
        const std::string moment = s["lm_reset_timestamp"]["string"].get<std::string>();
        if (moment != "0") l.refillAfter = std::strtod(moment.c_str(), nullptr) - T0;
        return l;
    }
    return {};
}

RunResult RunLevel(const std::filesystem::path& data, const char* level, const char* seed, const std::string& script) {
    return RunOrbita({"--headless", "--data-dir", data.string(), "--build-index", level, "--seed", seed},
                     script + R"({"step":"dump","what":"settings"})" + "\n");
}

}  // namespace

TEST(LevelLifeRunnerTest, ALevelBegunAndNotWonCostsOneLifeHoweverItEnds) {
    struct Case {
        const char* name;
        const char* level;
        const char* seed;
        std::string script;
        bool costs;
    };
    const std::string autoplay = "{\"step\":\"autoplay\"}\n";
    const std::string backToMap = "{\"step\":\"click\",\"object\":\"MapButton\"}\n{\"step\":\"frames\",\"n\":5}\n";
    const std::vector<Case> cases = {
        {"a loss on moves, played again", "14", "5", autoplay + AT_LOSE_WINDOW + PLAY_AGAIN, true},
        {"a loss on time, played again", "2", "3", std::string(BEGIN) + TIME_RUNS_OUT + PLAY_AGAIN, true},
        {"giving up", "1", "3",
         std::string(BEGIN) + R"({"step":"seconds","s":2}
{"step":"click","object":"PauseButton"}
{"step":"seconds","s":1}
{"step":"click","object":"GiveUpButton"}
{"step":"frames","n":5}
)",
         true},
        {"the way back at the lose window", "2", "3",
         std::string(BEGIN) + TIME_RUNS_OUT + "{\"step\":\"back\"}\n{\"step\":\"frames\",\"n\":5}\n", true},
        {"the ‹ at the lose window", "2", "3", std::string(BEGIN) + TIME_RUNS_OUT + backToMap, true},
        {"a win", "1", "1", autoplay + AT_LOSE_WINDOW + PLAY_AGAIN, false},
        {"a win after five more moves", "14", "5",
         autoplay + AT_LOSE_WINDOW + R"({"step":"click","object":"MoreMovesButton"}
{"step":"seconds","s":1}
)" + autoplay + AT_LOSE_WINDOW + PLAY_AGAIN,
         false},
        {"a loss with unlimited lives", "2", "3",
         R"({"step":"call","object":"LivesManager","component":"LivesManager","action":"getUnlimitedLives"}
)" + std::string(BEGIN) + TIME_RUNS_OUT + PLAY_AGAIN,
         false},
        {"the ‹ at the goal window", "1", "3", "{\"step\":\"frames\",\"n\":30}\n" + backToMap, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const RunResult run = RunLevel(dir.Path(), c.level, c.seed, START + c.script);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const Lives after = LivesIn(run);
        EXPECT_EQ(after.lives, c.costs ? 4 : 5) << run.out;
        if (c.costs) {
            // Taken from full: the refill runs from the moment it was taken, within the run.
            ASSERT_TRUE(after.refillAfter);
            EXPECT_GE(*after.refillAfter, 1800);
            EXPECT_LE(*after.refillAfter, 1800 + 300);
        } else {
            EXPECT_FALSE(after.refillAfter);
        }
    }
}

TEST(LevelLifeRunnerTest, AGameLeftInPlayOwesTheLifeAndTheNextStartTakesItOnce) {
    TempDir dir;
    // The game goes away in the middle of play: nothing runs as it goes.
    const RunResult left = RunLevel(dir.Path(), "1", "3", std::string(START) + BEGIN + "{\"step\":\"seconds\",\"s\":3}\n");
    ASSERT_EQ(left.exitCode, 0) << left.out << left.err;
    EXPECT_EQ(LivesIn(left).lives, 5);
    for (const int expected : {4, 4}) {
        const RunResult next = RunLevel(dir.Path(), "1", "3", "{\"step\":\"frames\",\"n\":2}\n");
        ASSERT_EQ(next.exitCode, 0) << next.out << next.err;
        EXPECT_EQ(LivesIn(next).lives, expected);
    }
}
