// The level HUD from outside: the hud dump on a timed and a collected level, and the bot's
// reports against the stars each won level stores.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

// The seed is fixed at 3, so each script meets the same board on every run. The caller owns the
// data folder and passes it in, which lets a test read what the run left there, or start a second
// run on it, for as long as the folder lives.
RunResult RunLevel(const TempDir& data, int buildIndex, const std::string& script) {
    return RunOrbita(
        {"--headless", "--data-dir", data.Path().string(), "--build-index", std::to_string(buildIndex), "--seed", "3"},
        script);
}

// Picks the nth line, counted from 0, among those that hold the key. The count only drops on a
// line that has the key, because && skips nth-- otherwise; with nth 2 the first two hud lines
// bring it to 0 and the third is returned. The pointer leads into the result's own lines, so the
// result must outlive it.
const nlohmann::json* Find(const RunResult& r, const char* key, int nth = 0) {
    for (const auto& line : r.lines) {
        if (line.contains(key) && nth-- == 0) return &line[key];
    }
    // Fewer matches than asked for end here, so callers assert on null before they dereference.
    return nullptr;
}

}  // namespace

// The clock starts at 60. The second dump comes 40 seconds after the goal window is clicked, with
// about 20 left, and the third another 14 seconds on, with about 6 left. The two dumps thus fall
// on either side of the 10 second limit, with enough room that a few frames more or less change
// nothing.
TEST(HudRunnerTest, ATimedLevelShowsItsClockAndFlashesInItsLastTenSeconds) {
    TempDir data;
    const RunResult r = RunLevel(data, 2,
                                 "{\"step\":\"frames\",\"n\":2}\n"
                                 "{\"step\":\"dump\",\"what\":\"hud\"}\n"
                                 "{\"step\":\"frames\",\"n\":28}\n"
                                 "{\"step\":\"click\",\"object\":\"MessageButton\"}\n"
                                 "{\"step\":\"seconds\",\"s\":40}\n"
                                 "{\"step\":\"dump\",\"what\":\"hud\"}\n"
                                 "{\"step\":\"seconds\",\"s\":14}\n"
                                 "{\"step\":\"dump\",\"what\":\"hud\"}\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const nlohmann::json* start = Find(r, "hud", 0);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ((*start)["scene"], "Level 2");
    EXPECT_EQ((*start)["score"], 0);
    EXPECT_EQ((*start)["fill"], 0.0);
    EXPECT_EQ((*start)["stars"], nlohmann::json::parse("[false,false,false]"));
    // Taken after two frames, with the goal window not yet clicked, so the countdown must still be
    // full.
    EXPECT_EQ((*start)["timeLeft"], 60);
    EXPECT_EQ((*start)["flashing"], false);
    EXPECT_FALSE(start->contains("panels"));
    const nlohmann::json* middle = Find(r, "hud", 1);
    ASSERT_NE(middle, nullptr);
    EXPECT_GT((*middle)["timeLeft"].get<int>(), 10);
    EXPECT_EQ((*middle)["flashing"], false);
    const nlohmann::json* late = Find(r, "hud", 2);
    ASSERT_NE(late, nullptr);
    EXPECT_LE((*late)["timeLeft"].get<int>(), 10);
    EXPECT_EQ((*late)["flashing"], true);
}

TEST(HudRunnerTest, ACollectedLevelShowsOnePanelPerGoalAndAMovesLevelNoClock) {
    TempDir data;
    const RunResult r = RunLevel(data, 29, "{\"step\":\"frames\",\"n\":2}\n{\"step\":\"dump\",\"what\":\"hud\"}\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const nlohmann::json* hud = Find(r, "hud");
    ASSERT_NE(hud, nullptr);
    // The order of the panels counts as well as their numbers. Their sum, 2 + 2 + 20 = 24, is what
    // the goal window of the same level must show in the next test.
    EXPECT_EQ((*hud)["panels"], nlohmann::json::parse("[2,2,20]")) << "the rockets, the stars, then the blue pieces";
    EXPECT_FALSE(hud->contains("timeLeft"));
    EXPECT_FALSE(hud->contains("flashing"));
}

TEST(HudRunnerTest, TheGoalWindowOfACollectedLevelCountsThePiecesBesideItsIcon) {
    // The window's icon, a piece of its own, reads with the sum of the HUD's panels beside it.
    struct Case {
        int level;
        const char* count;
    };
    for (const Case& c : {Case{11, "2"}, Case{29, "24"}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        TempDir data;
        const RunResult r = RunLevel(data, c.level,
                                     "{\"step\":\"frames\",\"n\":2}\n"
                                     "{\"step\":\"dump\",\"what\":\"text\",\"object\":\"GoalText\"}\n");
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const nlohmann::json* text = Find(r, "text");
        ASSERT_NE(text, nullptr) << r.out;
        EXPECT_EQ((*text)["value"], c.count);
    }
}

TEST(HudRunnerTest, AHudDumpOutsideALevelIsAnError) {
    TempDir data;
    // Build index 0 opens no level, so the dump has no HUD to read and the run must end with code
    // 2 and an error on its last line.
    const RunResult r = RunLevel(data, 0, "{\"step\":\"dump\",\"what\":\"hud\"}\n");
    EXPECT_EQ(r.exitCode, 2);
    ASSERT_FALSE(r.lines.empty());
    EXPECT_NE(r.lines.back().value("error", "").find("no level HUD"), std::string::npos) << r.out;
}

// One data folder for the three levels, as a player would have: each won level stores the
// stars of its own game, whatever an earlier level stored.
TEST(HudRunnerTest, TheBotsReportsAgreeWithTheHudAndTheStoredStars) {
    // The folder is made once for each seed and shared by that seed's three levels, so a level's
    // stars are stored beside those of the levels before it.
    for (int seed : {3, 7, 11}) {
        TempDir data;
        for (int level = 1; level <= 3; ++level) {
            SCOPED_TRACE("Level " + std::to_string(level) + ", seed " + std::to_string(seed));
            const RunResult play = RunOrbita({"--headless", "--data-dir", data.Path().string(), "--build-index",
                                              std::to_string(level), "--seed", std::to_string(seed), "--autoplay"});
            const nlohmann::json* report = Find(play, "report");
            ASSERT_NE(report, nullptr) << play.out << play.err;
            const int stars = (*report)["stars"];
            const auto& lit = (*report)["hud"]["stars"];
            // The HUD gives one boolean per star, so the lit ones are counted: [true,true,false]
            // must go with a report of 2 stars. This holds for lost games too, while the stored
            // value is checked only after a win.
            EXPECT_EQ(std::count(lit.begin(), lit.end(), true), stars);
            // A second run on the same folder reads the settings back, so the stars must have been
            // saved by the first run and not just held in its memory.
            const RunResult look = RunLevel(data, 0, "{\"step\":\"dump\",\"what\":\"settings\"}\n");
            const nlohmann::json* settings = Find(look, "settings");
            ASSERT_NE(settings, nullptr) << look.out;
            const std::string key = "Level " + std::to_string(level) + "star";
            if ((*report)["won"].get<bool>()) {
                ASSERT_TRUE(settings->contains(key));
                EXPECT_EQ((*settings)[key]["int"], stars);
            }
        }
    }
}

TEST(HudRunnerTest, ATurnTakenAsTheClockRunsOutCountsInTheResultAsOnTheHud) {
    // Level 2 counts seconds; with seed 3 the swap of (0,0) and (0,1) matches, and made this
    // late its glide is still running when the clock reaches 0.
    TempDir data;
    // The wait is counted in frames to place the swap at one exact point near the end of the
    // countdown. The 6 seconds after it let the glide and the end of the level finish before the
    // HUD is dumped.
    const RunResult r = RunLevel(data, 2, R"({"step":"frames","n":30}
{"step":"click","object":"MessageButton"}
{"step":"frames","n":3618}
{"step":"swap","from":[0,0],"to":[0,1]}
{"step":"seconds","s":6}
{"step":"dump","what":"hud"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const auto* hud = Find(r, "hud");
    ASSERT_NE(hud, nullptr);
    // Without this check the comparison below would also pass with 0 on both sides, when the swap
    // had not counted at all.
    EXPECT_GT((*hud)["score"].get<int>(), 0) << "the late turn scored";
    // The run above left its replay in the data folder, named after the level. Playing it again
    // gives a report whose score is worked out from the recorded turns, apart from the HUD that
    // was dumped.
    const RunResult played =
        RunOrbita({"--headless", "--replay", (data.Path() / "replays" / "Level 2.last.replay").string()});
    ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
    EXPECT_EQ(played.lines.at(0)["report"]["score"], (*hud)["score"]) << "the result shows what the HUD shows";
}
