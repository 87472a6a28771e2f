// Two taps to swap, from outside: a tap selects a piece, a tap on a neighbour swaps the two
// through the same turn as a drag, a tap elsewhere moves the selection, a tap on the selected
// piece clears it, and taps while the board moves are ignored. The play replays.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

std::string Step(const std::string& json) { return json + "\n"; }
std::string Tap(const nlohmann::json& cell) { return Step(R"({"step":"tap","cell":)" + cell.dump() + "}"); }

constexpr const char* DUMP_HINT = "{\"step\":\"dump\",\"what\":\"hint\"}\n";
constexpr const char* DUMP_HUD = "{\"step\":\"dump\",\"what\":\"hud\"}\n";

// Level 2 counts seconds, so a play left to run out ends at its lose window and is kept.
RunResult RunLevelTwo(const TempDir& data, const std::string& script) {
    const std::string start = Step(R"({"step":"frames","n":30})") +
                              Step(R"({"step":"click","object":"MessageButton"})") +
                              Step(R"({"step":"seconds","s":1})") +
                              Step(R"({"step":"until","what":"still","timeout":10})") +
                              Step(R"({"step":"seconds","s":16})") + DUMP_HINT;
    return RunOrbita({"--headless", "--data-dir", data.Path().string(), "--build-index", "2", "--seed", "3"},
                     start + script);
}

class TapSwap : public testing::Test {
protected:
    void SetUp() override {
        // The hint names a swap that matches: its two cells are the pair the taps swap.
        TempDir probe;
        const RunResult r = RunLevelTwo(probe, "");
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        m_pair = r.lines.at(0)["hint"]["cells"];
        ASSERT_TRUE(m_pair.is_array()) << r.out;
        const int x = m_pair[0][0].get<int>();
        // Two columns away from the first cell, on the side the 8-wide board has room.
        m_far = nlohmann::json::array({x >= 4 ? x - 2 : x + 2, m_pair[0][1].get<int>()});
    }

    nlohmann::json m_pair;
    nlohmann::json m_far;
};

}  // namespace

TEST_F(TapSwap, SelectsMovesClearsAndSwapsAndIgnoresTapsWhileTheBoardMoves) {
    TempDir data;
    const nlohmann::json a = m_pair[0];
    const nlohmann::json b = m_pair[1];
    const RunResult r = RunLevelTwo(
        data, Tap(a) + DUMP_HINT                              // 1: a selected
                  + Tap(a) + DUMP_HINT                        // 2: the same piece again clears it
                  + Tap(a) + Tap(m_far) + DUMP_HINT           // 3: a far piece takes the selection
                  + Tap(a) + DUMP_HINT                        // 4: and back
                  + Tap(b) + DUMP_HINT + DUMP_HUD             // 5, 6: a neighbour swaps
                  + Step(R"({"step":"frames","n":20})") + Tap(m_far) + DUMP_HINT  // 7: the swap glides
                  + Step(R"({"step":"frames","n":50})") + Tap(m_far) + DUMP_HINT  // 8: the cascade runs
                  + Step(R"({"step":"until","what":"still","timeout":30})") + DUMP_HINT + DUMP_HUD  // 9, 10
                  + Tap(m_far) + DUMP_HINT                    // 11: taps count again
                  + Step(R"({"step":"seconds","s":70})") + DUMP_HUD);  // 12: the level's end
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 13u) << r.out;
    const auto selected = [&](std::size_t i) { return r.lines[i]["hint"]["selected"]; };
    struct Expect {
        std::size_t line;
        nlohmann::json selected;
    };
    for (const Expect& e : {Expect{1, a}, Expect{2, nullptr}, Expect{3, m_far}, Expect{4, a}, Expect{5, nullptr},
                            Expect{7, nullptr}, Expect{8, nullptr}, Expect{9, nullptr}, Expect{11, m_far}}) {
        SCOPED_TRACE(e.line);
        EXPECT_EQ(selected(e.line), e.selected) << r.out;
    }
    EXPECT_EQ(r.lines[1]["hint"]["cells"], nullptr) << "a selection puts the hint away";
    EXPECT_EQ(r.lines[6]["hud"]["score"], 0);
    EXPECT_GT(r.lines[10]["hud"]["score"].get<int>(), 0) << "the taps' swap matched: " << r.out;

    const RunResult played = RunOrbita({"--headless", "--replay", (data.Path() / "replays" / "Level 2.last.replay").string()});
    ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
    EXPECT_EQ(played.lines.at(0)["report"]["matches"], true) << played.out;
    EXPECT_EQ(played.lines.at(0)["report"]["score"], r.lines[12]["hud"]["score"]) << played.out;
}

TEST_F(TapSwap, ADragStillSwapsAndDropsTheSelection) {
    TempDir data;
    const std::string swap =
        Step(R"({"step":"swap","from":)" + m_pair[0].dump() + R"(,"to":)" + m_pair[1].dump() + "}");
    const RunResult r = RunLevelTwo(data, Tap(m_far) + swap + DUMP_HINT +
                                              Step(R"({"step":"until","what":"still","timeout":30})") + DUMP_HUD);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 3u) << r.out;
    EXPECT_EQ(r.lines[1]["hint"]["selected"], nullptr) << r.out;
    EXPECT_GT(r.lines[2]["hud"]["score"].get<int>(), 0) << r.out;
}

TEST(TapStep, ATapOffTheBoardOrWithoutOneIsAnErrorNamingItsLine) {
    TempDir data;
    struct Case {
        std::string script;
        std::string says;
    };
    for (const Case& c : {Case{Step(R"({"step":"tap","cell":[3,3]})"), "no active Board"},
                          Case{Step(R"({"step":"load","scene":"Level 1"})") + Step(R"({"step":"tap","cell":[3]})"),
                               "line 2"}}) {
        SCOPED_TRACE(c.says);
        const RunResult r = RunOrbita({"--headless", "--data-dir", data.Path().string()}, c.script);
        EXPECT_EQ(r.exitCode, 2) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}
