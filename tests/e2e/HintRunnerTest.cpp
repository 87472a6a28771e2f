// The hint from outside, on the runner's fixed step: after 15 s of a still board in play with no
// touch, the two pieces of a matching swap pulse; the next touch puts them back, and the wait
// starts again. Never before the level is in play, never while the board moves.

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

RunResult RunScript(const std::string& script) {
    TempDir data;
    return RunOrbita({"--headless", "--data-dir", data.Path().string(), "--seed", "3"}, script);
}

constexpr const char* DUMP_HINT = "{\"step\":\"dump\",\"what\":\"hint\"}\n";

std::string Step(const std::string& json) { return json + "\n"; }

}  // namespace

TEST(HintRunnerTest, PulsesAfterFifteenStillSecondsAndStopsAtTheNextTouch) {
    std::string script = Step(R"({"step":"load","scene":"Level 1"})") + Step(R"({"step":"seconds","s":20})") +
                         DUMP_HINT  // 0: the goal window waits: no hint
                         + Step(R"({"step":"click","object":"MessageButton"})") + Step(R"({"step":"seconds","s":1})") +
                         Step(R"({"step":"until","what":"still","timeout":10})") +
                         Step(R"({"step":"seconds","s":14})") + DUMP_HINT      // 1: not yet
                         + Step(R"({"step":"seconds","s":1.5})") + DUMP_HINT   // 2: shown
                         + Step(R"({"step":"seconds","s":0.4})") + DUMP_HINT;  // 3: swelling
    RunResult first = RunScript(script);
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    ASSERT_EQ(first.lines.size(), 4u) << first.out;
    EXPECT_TRUE(first.lines[0]["hint"]["cells"].is_null()) << first.out;
    EXPECT_TRUE(first.lines[1]["hint"]["cells"].is_null()) << first.out;
    // Shown from the frame the wait reaches 15 s, not before.
    EXPECT_LT(first.lines[1]["hint"]["idleSeconds"].get<double>(), 15.0);
    EXPECT_GE(first.lines[2]["hint"]["idleSeconds"].get<double>(), 15.0);
    EXPECT_LT(first.lines[2]["hint"]["idleSeconds"].get<double>(), 15.0 + 1.5);
    const nlohmann::json cells = first.lines[2]["hint"]["cells"];
    ASSERT_TRUE(cells.is_array()) << first.out;
    const int dx = cells[1][0].get<int>() - cells[0][0].get<int>();
    const int dy = cells[1][1].get<int>() - cells[0][1].get<int>();
    EXPECT_EQ(std::abs(dx) + std::abs(dy), 1) << "two neighbours: " << cells;
    EXPECT_EQ(first.lines[3]["hint"]["cells"], cells) << "the same swap while it pulses";
    EXPECT_GT(first.lines[3]["hint"]["scale"].get<double>(), 1.0);
    EXPECT_LE(first.lines[3]["hint"]["scale"].get<double>(), 1.12 + 1e-6);

    // The hinted swap matches: the board takes it, and the touch ends the hint at once; while
    // the board moves, and for 15 s after it rests, none shows.
    const std::string swap = R"({"step":"swap","from":)" + cells[0].dump() + R"(,"to":)" + cells[1].dump() + "}";
    script += Step(swap) + DUMP_HINT                                                 // 4: board moving
              + Step(R"({"step":"until","what":"still","timeout":30})") + DUMP_HINT  // 5: still, wait anew
              + Step(R"({"step":"seconds","s":13})") + DUMP_HINT                     // 6: still waiting
              + Step(R"({"step":"seconds","s":3})") + DUMP_HINT;                     // 7: a new hint
    RunResult second = RunScript(script);
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    ASSERT_EQ(second.lines.size(), 8u) << second.out;
    for (int i : {4, 5, 6}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(second.lines[static_cast<std::size_t>(i)]["hint"]["cells"].is_null()) << second.out;
        EXPECT_EQ(second.lines[static_cast<std::size_t>(i)]["hint"]["scale"], 1.0);
    }
    EXPECT_LT(second.lines[5]["hint"]["idleSeconds"].get<double>(), 1.0);
    EXPECT_TRUE(second.lines[7]["hint"]["cells"].is_array()) << second.out;
}

TEST(HintRunnerTest, APressThatSwapsNothingAlsoPutsTheHintAway) {
    // A press and release on one tile: no swap, but the player touched the board (and, a tap,
    // selected its piece, which keeps the hint away while it stays selected).
    RunResult r =
        RunScript(Step(R"({"step":"load","scene":"Level 1"})") + Step(R"({"step":"seconds","s":1})") +
                  Step(R"({"step":"click","object":"MessageButton"})") + Step(R"({"step":"seconds","s":1})") +
                  Step(R"({"step":"until","what":"still","timeout":10})") + Step(R"({"step":"seconds","s":16})") +
                  DUMP_HINT + Step(R"({"step":"swap","from":[0,0],"to":[0,0]})") + DUMP_HINT +
                  Step(R"({"step":"seconds","s":13})") + DUMP_HINT);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 3u) << r.out;
    EXPECT_TRUE(r.lines[0]["hint"]["cells"].is_array()) << r.out;
    EXPECT_TRUE(r.lines[1]["hint"]["cells"].is_null()) << r.out;
    EXPECT_EQ(r.lines[1]["hint"]["selected"], nlohmann::json::parse("[0,0]")) << r.out;
    EXPECT_TRUE(r.lines[2]["hint"]["cells"].is_null()) << "the wait starts again after the touch: " << r.out;
}

TEST(HintRunnerTest, AHintDumpWithoutAHintInTheSceneIsAnError) {
    RunResult r = RunScript(Step(R"({"step":"load","scene":"Start"})") + DUMP_HINT);
    EXPECT_EQ(r.exitCode, 2) << r.out;
    ASSERT_FALSE(r.lines.empty());
    EXPECT_NE(r.lines.back()["error"].get<std::string>().find("no active BoardHint"), std::string::npos) << r.out;
}

TEST(HintRunnerTest, EveryLevelOfTheSecondMapHintsASwapTheBoardTakes) {
    // One run a level: a level left in play costs a life, and a run of them would spend them all.
    for (int level = 31; level <= 50; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string upToTheHint =
            Step(R"({"step":"load","buildIndex":)" + std::to_string(level) + "}") +
            Step(R"({"step":"seconds","s":1})") + Step(R"({"step":"click","object":"MessageButton"})") +
            Step(R"({"step":"seconds","s":1})") + Step(R"({"step":"until","what":"still","timeout":10})") +
            Step(R"({"step":"seconds","s":15.5})");
        const RunResult hint = RunScript(upToTheHint + DUMP_HINT);
        ASSERT_EQ(hint.exitCode, 0) << hint.out << hint.err;
        ASSERT_EQ(hint.lines.size(), 1u) << hint.out;
        const nlohmann::json cells = hint.lines[0]["hint"]["cells"];
        ASSERT_TRUE(cells.is_array()) << hint.out;
        const int dx = cells[1][0].get<int>() - cells[0][0].get<int>();
        const int dy = cells[1][1].get<int>() - cells[0][1].get<int>();
        EXPECT_EQ(std::abs(dx) + std::abs(dy), 1) << cells;

        // The same board again (the same seed deals it), the hinted swap made.
        const std::string dumpHud = Step(R"({"step":"dump","what":"hud"})");
        const RunResult swap = RunScript(
            upToTheHint + dumpHud +
            Step(R"({"step":"swap","from":)" + cells[0].dump() + R"(,"to":)" + cells[1].dump() + "}") +
            Step(R"({"step":"until","what":"still","timeout":30})") + dumpHud);
        ASSERT_EQ(swap.exitCode, 0) << swap.out << swap.err;
        ASSERT_EQ(swap.lines.size(), 2u) << swap.out;
        EXPECT_EQ(swap.lines[0]["hud"]["scene"], "Level " + std::to_string(level));
        EXPECT_GT(swap.lines[1]["hud"]["score"].get<int>(), swap.lines[0]["hud"]["score"].get<int>())
            << "the hinted swap matched";
    }
}
