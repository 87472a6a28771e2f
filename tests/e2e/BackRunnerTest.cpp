// The platform's way back and the app going out of sight, through the runner's back, hide and
// show steps: back does what the screen's "‹" does, leaves from the start screen, and never lets
// a level in play go for free; a level in play asks whether to leave once the app is hidden,
// with its countdown held while nobody looks.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

// Each call gets a data folder of its own, held in a named local so that it lasts for the whole
// run. Lives or settings written by one script therefore never reach the next, and the fixed seed
// makes repeated runs comparable.
RunResult RunFromFreshData(const std::string& script) {
    TempDir data;
    return RunOrbita({"--headless", "--data-dir", data.Path().string(), "--seed", "3"}, script);
}

// Gives -1 when no count was ever stored, which keeps "nothing written" apart from a real count of
// 0. The contains check has to come first: operator[] on a const json has no defined result for a
// missing key.
int Lives(const nlohmann::json& dump) {
    const auto& settings = dump["settings"];
    return settings.contains("lm_current_lives") ? settings["lm_current_lives"]["int"].get<int>() : -1;
}

// Takes only the line of a dump of one object; the lines of other dumps have no "object" member to
// read.
bool Active(const nlohmann::json& dump) { return dump["object"]["active"].get<bool>(); }

// Level 13 counts seconds.
constexpr const char* TIMED_LEVEL_IN_PLAY = R"({"step":"load","scene":"Level 13"}
{"step":"seconds","s":1}
{"step":"click","object":"MessageButton"}
{"step":"seconds","s":2}
)";

}  // namespace

TEST(BackRunnerTest, BackDoesWhatTheScreensWayBackDoes) {
    struct Case {
        const char* name;
        const char* before;
        const char* scene;  // shown once back has acted
        bool leaves;
        bool asks;  // the exit confirmation shows
    } cases[] = {
        {"the start screen has nothing behind it", R"({"step":"load","scene":"Start"})", "Start", true, false},
        {"the menu's \"‹\" opens the start screen", R"({"step":"load","scene":"Main"})", "Start", false, false},
        {"the map's \"‹\" opens the menu", R"({"step":"load","scene":"World1"})", "Main", false, false},
        {"the shop's \"Volver\" opens the menu", R"({"step":"load","scene":"Shop"})", "Main", false, false},
        {"the gift's way home", R"({"step":"load","scene":"Gift"})", "Main", false, false},
        {"the goal window leaves for the map", R"({"step":"load","scene":"Level 1"}
{"step":"seconds","s":1})",
         "World1", false, false},
        {"a level in play asks first", TIMED_LEVEL_IN_PLAY, "Level 13", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = RunFromFreshData(std::string(c.before) + R"(
{"step":"back"}
{"step":"seconds","s":1}
{"step":"dump","what":"scene"}
{"step":"dump","what":"settings"}
)" +
                                        (c.asks ? R"({"step":"dump","what":"object","object":"BackgroundExit"}
)"
                                                : ""));
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        ASSERT_EQ(r.lines.size(), c.asks ? 4u : 3u) << r.out;
        EXPECT_EQ(r.lines[0]["back"]["leaves"], c.leaves);
        EXPECT_EQ(r.lines[1]["scene"]["name"], c.scene);
        // A new player's five lives; only a level writes them down.
        const int lives = Lives(r.lines[2]);
        EXPECT_TRUE(lives == 5 || (lives == -1 && !c.asks)) << "back costs no life: " << lives;
        if (c.asks) {
            EXPECT_TRUE(Active(r.lines[3])) << "the pause button's exit confirmation";
        }
    }
}

// Back after back walks every screen back to the start screen, and the next one leaves: no
// screen's way back leads round to a screen already walked through.
TEST(BackRunnerTest, BackAfterBackWalksToTheStartScreenAndThenLeaves) {
    struct Case {
        const char* from;
        std::vector<std::string> walk;  // the screens that back shows, one after the other
    } cases[] = {
        {"World1", {"Main", "Start"}},
        {"World2", {"Main", "Start"}},
        {"Level 1", {"World1", "Main", "Start"}},  // from its goal window
        {"Shop", {"Main", "Start"}},
        {"LifeGift", {"Main", "Start"}},
        {"Credit", {"Main", "Start"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        std::string script = std::string(R"({"step":"load","scene":")") + c.from + R"("}
{"step":"seconds","s":1}
)";
        for (size_t i = 0; i <= c.walk.size(); ++i) {
            script += R"({"step":"back"}
{"step":"seconds","s":1}
{"step":"dump","what":"scene"}
)";
        }
        const auto r = RunFromFreshData(script);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        ASSERT_EQ(r.lines.size(), 2 * (c.walk.size() + 1)) << r.out;
        for (size_t i = 0; i < c.walk.size(); ++i) {
            EXPECT_EQ(r.lines[2 * i]["back"]["leaves"], false) << "back " << i + 1;
            EXPECT_EQ(r.lines[2 * i + 1]["scene"]["name"], c.walk[i]) << "back " << i + 1;
        }
        EXPECT_EQ(r.lines[2 * c.walk.size()]["back"]["leaves"], true) << "the start screen's back leaves";
    }
}

// A phone's back closes a dialog before it leaves the screen under it.
TEST(BackRunnerTest, BackOverTheExitConfirmationKeepsThePlayerInTheLevel) {
    // Both back steps write a line, so the dumps start at index 2. If the second back confirmed
    // the exit instead of closing the question, the scene would no longer be Level 13.
    const auto r = RunFromFreshData(std::string(TIMED_LEVEL_IN_PLAY) + R"({"step":"back"}
{"step":"seconds","s":1}
{"step":"back"}
{"step":"seconds","s":1}
{"step":"dump","what":"object","object":"BackgroundExit"}
{"step":"dump","what":"scene"}
{"step":"dump","what":"settings"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 5u) << r.out;
    EXPECT_FALSE(Active(r.lines[2])) << "the second back closes the confirmation, as \"Seguir\"";
    EXPECT_EQ(r.lines[3]["scene"]["name"], "Level 13");
    EXPECT_EQ(Lives(r.lines[4]), 5);
}

TEST(BackRunnerTest, AHiddenLevelInPlayAsksWhetherToLeaveAndItsCountdownWaits) {
    const auto r = RunFromFreshData(std::string(TIMED_LEVEL_IN_PLAY) + R"({"step":"dump","what":"hud"}
{"step":"hide"}
{"step":"seconds","s":30}
{"step":"dump","what":"hud"}
{"step":"dump","what":"object","object":"BackgroundExit"}
{"step":"show"}
{"step":"seconds","s":3}
{"step":"dump","what":"hud"}
{"step":"click","object":"ResumeButton"}
{"step":"seconds","s":3}
{"step":"dump","what":"hud"}
{"step":"dump","what":"scene"}
{"step":"dump","what":"settings"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 7u) << r.out;
    const int before = r.lines[0]["hud"]["timeLeft"];
    EXPECT_EQ(r.lines[1]["hud"]["timeLeft"], before) << "the countdown does not run out of sight";
    EXPECT_TRUE(Active(r.lines[2])) << "the exit confirmation waits for the player's return";
    EXPECT_EQ(r.lines[3]["hud"]["timeLeft"], before) << "nor behind the confirmation once back";
    EXPECT_LT(r.lines[4]["hud"]["timeLeft"].template get<int>(), before) << "and goes on after \"Seguir\"";
    EXPECT_EQ(r.lines[5]["scene"]["name"], "Level 13");
    EXPECT_EQ(Lives(r.lines[6]), 5);
}

// Both screens are ones where a back step leads to World1, as the table in the first test shows.
// Hiding that was handled like a back would therefore give itself away by that scene name.
TEST(BackRunnerTest, AHiddenGoalWindowOrMenuStaysAsItWas) {
    for (const char* before : {R"({"step":"load","scene":"Level 1"}
{"step":"seconds","s":1})",
                               R"({"step":"load","scene":"Main"})"}) {
        SCOPED_TRACE(before);
        const auto r = RunFromFreshData(std::string(before) + R"(
{"step":"hide"}
{"step":"show"}
{"step":"seconds","s":1}
{"step":"dump","what":"scene"}
)");
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        ASSERT_EQ(r.lines.size(), 1u) << r.out;
        EXPECT_NE(r.lines[0]["scene"]["name"], "World1") << "going out of sight never leaves a screen";
    }
}

// A phone's back closes the window on top, not the screen beneath it; a window opened over
// another closes first. (The services' screens, which the runner's recording service never
// opens, are in FingerSizedScreensTest.)
TEST(BackRunnerTest, BackClosesTheWindowOnTopFirst) {
    struct Case {
        const char* opens;  // the steps that open the windows
        int backs;
        std::vector<std::string> closed;  // no longer shown
        std::vector<std::string> open;    // still shown
        const char* scene;
    } cases[] = {
        {R"({"step":"load","scene":"Main"}
{"step":"click","object":"SettingsButton"})",
         1,
         {"SettingsWindow"},
         {"BackButton"},
         "Main"},
        {R"({"step":"load","scene":"Shop"}
{"step":"click","object":"CoinsCard"})",
         1,
         {"CoinsPanelWindow"},
         {"CoinsCard"},
         "Shop"},
        {R"({"step":"load","scene":"Shop"}
{"step":"click","object":"SettingsButton"}
{"step":"seconds","s":1}
{"step":"click","object":"EraseButton"})",
         1,
         {"ConfirmPanelWindow"},
         {"SettingsPanelWindow"},
         "Shop"},
        {R"({"step":"load","scene":"Shop"}
{"step":"click","object":"SettingsButton"}
{"step":"seconds","s":1}
{"step":"click","object":"EraseButton"})",
         2,
         {"ConfirmPanelWindow", "SettingsPanelWindow"},
         {"CoinsCard"},
         "Shop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opens);
        std::string script = std::string(c.opens) + "\n" + R"({"step":"seconds","s":1})" + "\n";
        for (int i = 0; i < c.backs; ++i)
            script += R"({"step":"back"}
{"step":"seconds","s":1}
)";
        const auto r = RunFromFreshData(script + R"({"step":"dump","what":"scene"}
{"step":"dump","what":"objects"}
)");
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        ASSERT_EQ(r.lines.size(), static_cast<std::size_t>(c.backs) + 2) << r.out;
        EXPECT_EQ(r.lines[c.backs]["scene"]["name"], c.scene);
        std::set<std::string> shown;
        for (const auto& o : r.lines[c.backs + 1]["objects"]) shown.insert(o["name"].get<std::string>());
        for (const std::string& name : c.closed) EXPECT_FALSE(shown.contains(name)) << name << " still shows";
        for (const std::string& name : c.open) EXPECT_TRUE(shown.contains(name)) << name << " was closed too";
    }
}
