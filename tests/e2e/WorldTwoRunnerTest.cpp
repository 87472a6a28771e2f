// The second map from outside: its stops open as "LevelIndex" climbs, and the last level, won
// from the map, leads to the closing scene, whose button leads back to the last map.

#include <gtest/gtest.h>

#include <set>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::TempDir;

namespace {

// Drives the game headless with scripts of steps and checks the JSON lines it prints. The first
// test stores a LevelIndex, enters from the start screen and compares the names of the map's stops
// with it; the second plays level 50 from the map to the closing scene, then replays the file that
// win left in its data folder. The printed lines are read by position, in the order of the steps
// that print them, so a dump added to a script shifts the indices after it.
constexpr int FIRST = 26;
constexpr int LAST = 50;

// A set makes the lookups by name simple; two objects sharing a name count once.
std::set<std::string> Names(const nlohmann::json& dump) {
    std::set<std::string> names;
    for (const auto& o : dump["objects"]) names.insert(o["name"].get<std::string>());
    return names;
}

}  // namespace

TEST(WorldTwoRunnerTest, TheStartScreenOpensWorldTwoWithItsStopsOpenUpToTheLevelIndex) {
    struct Case {
        int levelIndex;
        // The last open stop follows the index but ends at 50, so 51, with every level won, still
        // gives 50.
        int lastOpen;
    } cases[] = {{26, 26}, {31, 31}, {49, 49}, {50, 50}, {51, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE("LevelIndex " + std::to_string(c.levelIndex));
        TempDir data;
        const auto r = RunOrbita({"--headless", "--data-dir", data.Path().string(), "--scene", "Start"},
                                 R"({"step":"setInt","key":"LevelIndex","value":)" + std::to_string(c.levelIndex) +
                                     R"(}
{"step":"click","object":"PlayButton"}
{"step":"frames","n":2}
{"step":"dump","what":"scene"}
{"step":"dump","what":"objects"}
)");
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        // Only the two dumps print a line; the checks below need both.
        ASSERT_EQ(r.lines.size(), 2u) << r.out;
        EXPECT_EQ(r.lines[0]["scene"]["name"], "World2");
        const auto names = Names(r.lines[1]);
        for (int n = FIRST; n <= LAST; ++n) {
            const std::string id = std::to_string(n);
            // Each stop must show exactly one of the two: at index 31, Open31 is there and
            // Locked31 is not, and for stop 32 it is the other way round.
            EXPECT_EQ(names.contains("Open" + id), n <= c.lastOpen) << "stop " << n;
            EXPECT_EQ(names.contains("Locked" + id), n > c.lastOpen) << "stop " << n;
            EXPECT_FALSE(names.contains("Building" + id)) << "stop " << n << " has its level";
        }
        EXPECT_FALSE(names.contains("UnderConstruction")) << "every stop has a level";
        // At index 26 no level of this map has been won yet, so no rocket is expected; in the
        // cases from 31 to 51 it is.
        EXPECT_EQ(names.contains("MapRocket"), c.levelIndex > FIRST && c.levelIndex <= LAST + 1)
            << "the rocket leaves its trace at the level won last";
    }
}

TEST(WorldTwoRunnerTest, TheLastLevelWonFromTheMapLeadsToTheClosingSceneAndItsPlayReplays) {
    TempDir data;
    // Seed 1 deals level 50 a board the greedy bot wins.
    const auto r = RunOrbita({"--headless", "--data-dir", data.Path().string(), "--scene", "Start", "--seed", "1"},
                             R"({"step":"setInt","key":"LevelIndex","value":50}
{"step":"click","object":"PlayButton"}
{"step":"seconds","s":5}
{"step":"dump","what":"scene"}
{"step":"click","object":"Open50"}
{"step":"seconds","s":2}
{"step":"dump","what":"scene"}
{"step":"autoplay","bot":"greedy"}
{"step":"seconds","s":3}
{"step":"click","object":"MessageButton"}
{"step":"frames","n":2}
{"step":"dump","what":"scene"}
{"step":"dump","what":"text","object":"TitleText"}
{"step":"click","object":"HomeButton"}
{"step":"frames","n":2}
{"step":"dump","what":"scene"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // Four scene dumps, one text dump and the bot's report make six lines.
    ASSERT_EQ(r.lines.size(), 6u) << r.out;
    EXPECT_EQ(r.lines[0]["scene"]["name"], "World2");
    EXPECT_EQ(r.lines[1]["scene"]["name"], "Level 50");
    // Refers into r.lines, and its score is compared again after the replay, so r has to stay as
    // it is until then.
    const auto& report = r.lines[2]["report"];
    // Everything after this rests on a win: the closing scene and the best replay alike.
    ASSERT_EQ(report["won"], true) << r.lines[2];
    EXPECT_EQ(r.lines[3]["scene"]["name"], "Final");
    // The closing scene comes right after the last level in the build order: 50 + 1 = 51.
    EXPECT_EQ(r.lines[3]["scene"]["buildIndex"], LAST + 1);
    EXPECT_EQ(r.lines[4]["text"]["value"], "¡Misión cumplida!");
    EXPECT_EQ(r.lines[5]["scene"]["name"], "World2") << "every level won: the last map";

    // The file lies in the temporary folder, so data must still be alive when this second run
    // reads it.
    const auto played =
        RunOrbita({"--headless", "--replay", (data.Path() / "replays" / "Level 50.best.replay").string()});
    ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
    ASSERT_EQ(played.lines.size(), 1u) << played.out;
    EXPECT_EQ(played.lines[0]["report"]["matches"], true) << played.out;
    // Besides the replay's own verdict, its score is held against the one the bot's run reported.
    EXPECT_EQ(played.lines[0]["report"]["score"], report["score"]);
}
