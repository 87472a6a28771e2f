// No free way out of a level in play, through the runner: the HUD's "‹" asks first once play has
// begun, and an empty booster's "+" sells its pack in a panel of the level, with the countdown
// held, instead of leaving for the shop.

#include <gtest/gtest.h>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

// Each call plays as a new player in a folder of its own. The folder's path is not handed back, so
// whatever a test wants to check must be dumped by the script itself.
RunResult RunLevel(const std::string& script) {
    TempDir data;
    return RunOrbita({"--headless", "--data-dir", data.Path().string(), "--seed", "3"}, script);
}

// Returns -1 for a key that was never stored, which keeps "never written" apart from a stored 0.
// The dump must be one of the settings.
int Setting(const nlohmann::json& dump, const std::string& key) {
    const auto& settings = dump["settings"];
    return settings.contains(key) ? settings[key]["int"].get<int>() : -1;
}

// Reads dumps of the "object" kind only; a text dump keeps its fields under "text" instead.
bool Active(const nlohmann::json& dump) { return dump["object"]["active"].get<bool>(); }

// Level 13 counts seconds; a new player has no booster uses, so every "+" shows.
constexpr const char* TIMED_LEVEL_IN_PLAY = R"({"step":"setInt","key":"coinValue","value":100}
{"step":"load","scene":"Level 13"}
{"step":"seconds","s":1}
{"step":"click","object":"MessageButton"}
{"step":"seconds","s":2}
)";

}  // namespace

// Each case puts its own steps between the loading of Level 1 and the tap on the back button. With
// none, the goal window is still open and the tap must lead to World1. After a swap the level must
// stay on screen and ask.
TEST(LevelExitRunnerTest, TheBackButtonLeavesFreelyOnlyBeforePlayBegins) {
    struct Case {
        const char* name;
        const char* before;
        const char* scene;
        bool asks;
    } cases[] = {
        {"the goal window", "", "World1", false},
        {"after a swap", R"({"step":"click","object":"MessageButton"}
{"step":"seconds","s":1}
{"step":"until","what":"still","timeout":5}
{"step":"swap","from":[0,0],"to":[1,0]}
{"step":"until","what":"still","timeout":10}
)",
         "Level 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script = std::string(R"({"step":"load","scene":"Level 1"}
{"step":"seconds","s":1}
)") + c.before + R"({"step":"click","object":"MapButton"}
{"step":"seconds","s":1}
{"step":"dump","what":"scene"}
{"step":"dump","what":"settings"}
)";
        if (c.asks) {
            script += R"({"step":"dump","what":"object","object":"BackgroundExit"}
{"step":"dump","what":"text","object":"ExitMessage"}
)";
        }
        const auto r = RunLevel(script);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        ASSERT_EQ(r.lines.size(), c.asks ? 4u : 2u) << r.out;
        EXPECT_EQ(r.lines[0]["scene"]["name"], c.scene);
        // In the asking case this is read with the confirmation open, so the warning alone must
        // not take the life.
        EXPECT_EQ(Setting(r.lines[1], "lm_current_lives"), 5) << "a tap on the way back costs nothing";
        if (c.asks) {
            EXPECT_TRUE(Active(r.lines[2])) << "the exit confirmation of the pause button";
            EXPECT_EQ(r.lines[3]["text"]["value"], "¡Perdirá una vida al salir!");
        }
    }
}

// The player holds 100 coins and the pack costs 75, so the purchase must leave 25 coins and 3
// uses. The checks go by the position of each dump in the script, so a dump added or moved there
// shifts the indexes of those after it.
TEST(LevelExitRunnerTest, AnEmptyBoostersPlusSellsItsPackInsideTheLevelWhileTheCountdownWaits) {
    const auto r = RunLevel(std::string(TIMED_LEVEL_IN_PLAY) + R"({"step":"dump","what":"hud"}
{"step":"click","object":"BoosterOneShop"}
{"step":"dump","what":"object","object":"BoosterBuyPanel"}
{"step":"dump","what":"object","object":"BoosterTwoBuyOffer"}
{"step":"dump","what":"text","object":"BoosterOneBuyPrice"}
{"step":"seconds","s":5}
{"step":"dump","what":"hud"}
{"step":"dump","what":"sounds"}
{"step":"click","object":"BoosterBuyButton"}
{"step":"dump","what":"sounds"}
{"step":"dump","what":"text","object":"BoosterOneBuyCount"}
{"step":"dump","what":"text","object":"BoosterBuyCoinText"}
{"step":"dump","what":"text","object":"BoosterOneCount"}
{"step":"dump","what":"object","object":"BoosterOneShop"}
{"step":"click","object":"BoosterBuyClose"}
{"step":"dump","what":"object","object":"BoosterBuyPanel"}
{"step":"seconds","s":3}
{"step":"dump","what":"hud"}
{"step":"dump","what":"scene"}
{"step":"dump","what":"settings"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 15u) << r.out;
    // The reference for both clock checks: equal after 5 seconds with the panel open, lower after
    // 3 seconds with it closed.
    const int before = r.lines[0]["hud"]["timeLeft"];
    EXPECT_TRUE(Active(r.lines[1]));
    EXPECT_FALSE(Active(r.lines[2])) << "only the tapped booster's pack";
    EXPECT_EQ(r.lines[3]["text"]["value"], "75") << "the shop's price";
    EXPECT_EQ(r.lines[4]["hud"]["timeLeft"], before) << "the countdown waits behind the panel";
    EXPECT_EQ(r.lines[6]["sounds"].at(0)["clip"], "purchase");
    EXPECT_EQ(r.lines[7]["text"]["value"], "3") << "the panel shows the uses bought";
    EXPECT_EQ(r.lines[8]["text"]["value"], "25") << "and the coins left";
    EXPECT_EQ(r.lines[9]["text"]["value"], "3") << "so does the booster's badge";
    EXPECT_FALSE(Active(r.lines[10])) << "its \"+\" gives way to the booster";
    EXPECT_FALSE(Active(r.lines[11])) << "closed";
    EXPECT_LT(r.lines[12]["hud"]["timeLeft"].template get<int>(), before) << "the countdown goes on once it closes";
    EXPECT_EQ(r.lines[13]["scene"]["name"], "Level 13");
    // The settings must agree with what the panel showed, so the purchase is stored and not only
    // drawn.
    EXPECT_EQ(Setting(r.lines[14], "boosterOneValue"), 3);
    EXPECT_EQ(Setting(r.lines[14], "coinValue"), 25);
}

// The third booster's pack costs more than the 100 coins held, so the buy button must open the
// coin window instead of selling. From there the shop button must bring up the exit confirmation,
// with the level still loaded behind it.
TEST(LevelExitRunnerTest, TooFewCoinsOpenTheCoinWindowWhoseShopButtonAsksBeforeLeaving) {
    const auto r = RunLevel(std::string(TIMED_LEVEL_IN_PLAY) + R"({"step":"click","object":"BoosterThreeShop"}
{"step":"click","object":"BoosterBuyButton"}
{"step":"dump","what":"object","object":"CoinWindow"}
{"step":"click","object":"CoinWindowShop"}
{"step":"seconds","s":1}
{"step":"dump","what":"scene"}
{"step":"dump","what":"object","object":"BackgroundExit"}
{"step":"dump","what":"object","object":"BoosterBuyPanel"}
{"step":"dump","what":"settings"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 5u) << r.out;
    EXPECT_TRUE(Active(r.lines[0])) << "145 coins wanted, 100 held";
    EXPECT_EQ(r.lines[1]["scene"]["name"], "Level 13") << "the shop is a way out of the level";
    EXPECT_TRUE(Active(r.lines[2]));
    // The buy panel must be gone once the confirmation is up.
    EXPECT_FALSE(Active(r.lines[3]));
    EXPECT_EQ(Setting(r.lines[4], "coinValue"), 100);
    // -1 means the key was never written: the refused purchase stored no uses, just as it took no
    // coins.
    EXPECT_EQ(Setting(r.lines[4], "boosterThreeValue"), -1);
}

// The level is loaded again while the buy panel still holds the countdown, and the panel is never
// closed. The new level's goal window is then dismissed and 4 seconds pass.
TEST(LevelExitRunnerTest, ALevelLeftWithThePanelOpenDoesNotLeaveTheNextOnePaused) {
    const auto r = RunLevel(std::string(TIMED_LEVEL_IN_PLAY) + R"({"step":"click","object":"BoosterOneShop"}
{"step":"load","scene":"Level 13"}
{"step":"seconds","s":1}
{"step":"click","object":"MessageButton"}
{"step":"seconds","s":4}
{"step":"dump","what":"hud"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 1u) << r.out;
    // A hold carried over from the level left behind would keep the new clock from moving.
    EXPECT_LT(r.lines[0]["hud"]["timeLeft"].template get<int>(), 60);
}

TEST(LevelExitRunnerTest, EveryScreenThatHoldsPlayHoldsTheClockUntilItCloses) {
    // Both fields are script steps, one or several joined by line breaks. The last step carries no
    // line break of its own, since the script built below adds it.
    struct Case {
        const char* name;
        const char* open;
        const char* close;
    };
    // Each case must undo in its close steps every hold that its open steps made, or the last
    // clock check fails. The coin window therefore closes two screens, while the hidden app needs
    // only the resume button, as showing the app is already part of its opening.
    const std::vector<Case> cases = {
        {"the exit confirmation", R"({"step":"click","object":"PauseButton"})", R"({"step":"click","object":"ResumeButton"})"},
        {"the buy panel", R"({"step":"click","object":"BoosterOneShop"})", R"({"step":"click","object":"BoosterBuyClose"})"},
        // Opened from the buy panel, coins short: both hold, and the clock runs once both close.
        {"the coin window", R"({"step":"click","object":"BoosterThreeShop"}
{"step":"click","object":"BoosterBuyButton"})",
         R"({"step":"click","object":"CoinWindowClose"}
{"step":"click","object":"BoosterBuyClose"})"},
        // Back in sight, the confirmation the hiding opened still holds it.
        {"a hidden app", R"({"step":"hide"}
{"step":"seconds","s":5}
{"step":"show"})",
         R"({"step":"click","object":"ResumeButton"})"},
    };
    // Every case runs the same frame: read the clock, open, wait 5 seconds, read, close, wait 3
    // seconds, read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = RunLevel(std::string(TIMED_LEVEL_IN_PLAY) + R"({"step":"dump","what":"hud"}
)" + c.open + R"(
{"step":"seconds","s":5}
{"step":"dump","what":"hud"}
)" + c.close + R"(
{"step":"seconds","s":3}
{"step":"dump","what":"hud"}
)");
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        ASSERT_EQ(r.lines.size(), 3u) << r.out;
        const int before = r.lines[0]["hud"]["timeLeft"];
        // Equality is exact, so not even one second may slip by while the screen opens. The hidden
        // app adds 5 seconds of its own, spent out of sight, and they must not count either.
        EXPECT_EQ(r.lines[1]["hud"]["timeLeft"], before) << "held for 5 s";
        // Three seconds pass but only two are required, which leaves room for a clock read in
        // whole seconds: from 50 it must be at 48 or less.
        EXPECT_LE(r.lines[2]["hud"]["timeLeft"].get<int>(), before - 2) << "running again once closed";
    }
}
