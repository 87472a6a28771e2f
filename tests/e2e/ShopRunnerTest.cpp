// The Shop scene through the runner: its cards open the panels, the price buttons spend the coins
// the top bar shows, the settings switch music and effects, and erasing asks first.

#include <gtest/gtest.h>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::TempDir;

// One script walks through the whole shop, so each expected number builds on the purchases before
// it. The clock and the lives' settings are fixed before the scene loads.
TEST(ShopRunnerTest, EveryPanelOfTheShopDoesWhatItsButtonsSay) {
    TempDir data;
    // 600 coins and 4 of 5 lives, the fifth due in the year 2100.
    const auto r =
        RunOrbita({"--headless", "--data-dir", data.Path().string()}, R"({"step":"setInt","key":"coinValue","value":600}
{"step":"setInt","key":"lm_first_time","value":1}
{"step":"setInt","key":"lm_current_lives","value":4}
{"step":"clock","utc":"2027-01-01T10:00:00Z"}
{"step":"setString","key":"lm_reset_timestamp","value":"1798798500"}
{"step":"setInt","key":"lm_extra_slots","value":0}
{"step":"setString","key":"lm_unlimited_timestamp","value":"0"}
{"step":"load","scene":"Shop"}
{"step":"frames","n":2}
{"step":"dump","what":"text","object":"CoinText"}
{"step":"click","object":"LivesCard"}
{"step":"click","object":"BuyOneLife"}
{"step":"seconds","s":1}
{"step":"dump","what":"text","object":"TEXT_CURRENT_LIVES"}
{"step":"dump","what":"text","object":"CoinText"}
{"step":"click","object":"BoostersCard"}
{"step":"click","object":"BuyBoosterThree"}
{"step":"click","object":"BoostersPanelClose"}
{"step":"click","object":"CoinsCard"}
{"step":"click","object":"FreeCoinsButton"}
{"step":"dump","what":"text","object":"CoinText"}
{"step":"click","object":"CoinsPanelClose"}
{"step":"click","object":"SettingsButton"}
{"step":"click","object":"MusicRowOn"}
{"step":"dump","what":"object","object":"MusicOffButton"}
{"step":"click","object":"EffectsRowOn"}
{"step":"dump","what":"object","object":"EffectsOffButton"}
{"step":"click","object":"EraseButton"}
{"step":"click","object":"ConfirmErase"}
{"step":"frames","n":1}
{"step":"dump","what":"text","object":"CoinText"}
{"step":"dump","what":"settings"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // One line for each dump, in script order; the clicks print nothing. Adding a dump shifts the
    // indices below.
    ASSERT_EQ(r.lines.size(), 8u) << r.out;
    EXPECT_EQ(r.lines[0]["text"]["value"], "600");
    // The stored reset time, read as Unix seconds, is 900 seconds after the clock set in the
    // script. Only a few seconds pass before this dump, so the step from 4 to 5 comes from the
    // purchase and not from waiting.
    EXPECT_EQ(r.lines[1]["text"]["value"], "5") << "one life bought";
    // The life cost 150: 600 - 150 = 450.
    EXPECT_EQ(r.lines[2]["text"]["value"], "450");
    // 450 - 145 + 10 = 315. The free coins are added after the booster is paid for, and the dump
    // follows both.
    EXPECT_EQ(r.lines[3]["text"]["value"], "315") << "145 for booster three, 10 free";
    EXPECT_EQ(r.lines[4]["object"]["active"], true) << "music off shows its switch";
    EXPECT_EQ(r.lines[5]["object"]["active"], true) << "effects off shows theirs";
    // Read one frame after ConfirmErase; EraseButton alone only opens the question.
    EXPECT_EQ(r.lines[6]["text"]["value"], "0") << "erased";
    const auto& settings = r.lines[7]["settings"];
    // Erasing removes the keys instead of writing zeros, although the bar shows 0. The booster's
    // key is checked because the purchase above concerned that booster.
    EXPECT_FALSE(settings.contains("coinValue"));
    EXPECT_FALSE(settings.contains("boosterThreeValue"));
    // Unlike the coins, the lives must be present again after the erase: indexing a const JSON
    // object requires the key to exist.
    EXPECT_EQ(settings["lm_current_lives"]["int"], 5) << "a new player's lives";
}

// The level is paused twice. The first time the panel's texts are read and the player resumes;
// then a swap is made, and the second pause ends in giving up. The still steps let the board
// settle before each press of the pause button.
TEST(ShopRunnerTest, TheLevelsPauseButtonAsksBeforeLeavingAndLeavingCostsALife) {
    TempDir data;
    const auto r = RunOrbita({"--headless", "--data-dir", data.Path().string(), "--seed", "3"},
                             R"({"step":"load","scene":"Level 1"}
{"step":"seconds","s":1}
{"step":"click","object":"MessageButton"}
{"step":"seconds","s":1}
{"step":"until","what":"still","timeout":5}
{"step":"click","object":"PauseButton"}
{"step":"seconds","s":1}
{"step":"dump","what":"text","object":"ExitMessage"}
{"step":"dump","what":"text","object":"GiveUpText"}
{"step":"click","object":"ResumeButton"}
{"step":"seconds","s":1}
{"step":"swap","from":[0,0],"to":[1,0]}
{"step":"until","what":"still","timeout":10}
{"step":"click","object":"PauseButton"}
{"step":"seconds","s":1}
{"step":"click","object":"GiveUpButton"}
{"step":"frames","n":2}
{"step":"dump","what":"scene"}
{"step":"dump","what":"settings"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // Over the goal window the level's fader takes the presses, so no confirmation opens there
    // (WindowCoverTest).
    ASSERT_EQ(r.lines.size(), 4u) << r.out;
    // This text and the next are dumped while the panel of the first pause is open, one second
    // after the press and before ResumeButton.
    EXPECT_EQ(r.lines[0]["text"]["value"], "¡Perdirá una vida al salir!");
    EXPECT_EQ(r.lines[1]["text"]["value"], "Rendirse");
    EXPECT_EQ(r.lines[2]["scene"]["name"], "World1") << "a player who gives up is back on the map";
    // The script sets no lives, so the run starts from a new player's 5, and 5 - 1 = 4.
    EXPECT_EQ(r.lines[3]["settings"]["lm_current_lives"]["int"], 4) << "leaving cost one life";
}

TEST(ShopRunnerTest, ABoosterPackShowsInThePanelItWasBoughtIn) {
    TempDir data;
    const auto r =
        RunOrbita({"--headless", "--data-dir", data.Path().string()}, R"({"step":"setInt","key":"coinValue","value":200}
{"step":"load","scene":"Shop"}
{"step":"frames","n":2}
{"step":"click","object":"BoostersCard"}
{"step":"dump","what":"text","object":"BuyBoosterTwoText"}
{"step":"dump","what":"text","object":"BoosterTwoHeld"}
{"step":"dump","what":"text","object":"BoostersPanelCoinText"}
{"step":"dump","what":"sounds"}
{"step":"click","object":"BuyBoosterTwo"}
{"step":"dump","what":"sounds"}
{"step":"dump","what":"text","object":"BoosterTwoHeld"}
{"step":"dump","what":"text","object":"BoostersPanelCoinText"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 7u) << r.out;
    EXPECT_EQ(r.lines[0]["text"]["value"], "115") << "the price the purchase takes";
    EXPECT_EQ(r.lines[1]["text"]["value"], "0");
    EXPECT_EQ(r.lines[2]["text"]["value"], "200");
    // The purchase must be the first sound listed, and at(0) throws if the list is empty.
    EXPECT_EQ(r.lines[4]["sounds"].at(0)["clip"], "purchase");
    // One pack takes the uses from 0 to 3, shown in the same panel without reopening it.
    EXPECT_EQ(r.lines[5]["text"]["value"], "3");
    // 200 - 115 = 85, so the price shown on the button is the amount taken.
    EXPECT_EQ(r.lines[6]["text"]["value"], "85");
}

// A double tap on a pack's price, in the shop and in a level's purchase panel: the first tap
// buys only while it raises the uses, the second never does, and the panel says why.
TEST(ShopRunnerTest, ADoubleTapOnAPackBuysOnceAndAPackThatWouldGiveNothingIsRefused) {
    // Three dumps: the coins after the first tap, the coins after the second, and the note. LEVEL
    // gives the same three in the same order, so one set of checks serves both panels.
    constexpr const char* SHOP = R"({"step":"load","scene":"Shop"}
{"step":"frames","n":2}
{"step":"click","object":"BoostersCard"}
{"step":"click","object":"BuyBoosterOne"}
{"step":"dump","what":"text","object":"BoostersPanelCoinText"}
{"step":"click","object":"BuyBoosterOne"}
{"step":"dump","what":"text","object":"BoostersPanelCoinText"}
{"step":"dump","what":"text","object":"BoostersPanelNote"}
)";
    // The level's purchase panel is opened by calling ShopWindow directly, after the goal message
    // has been dismissed and given two seconds.
    constexpr const char* LEVEL = R"({"step":"load","scene":"Level 1"}
{"step":"seconds","s":1}
{"step":"click","object":"MessageButton"}
{"step":"seconds","s":2}
{"step":"call","object":"ShopWindow","component":"ShopWindow","action":"ShowWindowsBooster","args":[1]}
{"step":"seconds","s":1}
{"step":"click","object":"BoosterBuyButton"}
{"step":"dump","what":"text","object":"BoosterBuyCoinText"}
{"step":"click","object":"BoosterBuyButton"}
{"step":"dump","what":"text","object":"BoosterBuyCoinText"}
{"step":"dump","what":"text","object":"BoosterBuyNote"}
)";
    // A pack costs 75, so a first tap that buys leaves 200 - 75 = 125. With 0 or 2 uses held it
    // buys; with 3 it is refused and the coins stay at 200.
    struct Case {
        const char* panel;
        const char* script;
        int uses;           // held before the taps
        const char* first;  // the coins after the first tap
    } cases[] = {
        {"shop", SHOP, 0, "125"},   {"shop", SHOP, 2, "125"},   {"shop", SHOP, 3, "200"},
        {"level", LEVEL, 0, "125"}, {"level", LEVEL, 2, "125"}, {"level", LEVEL, 3, "200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + " at " + std::to_string(c.uses) + " uses");
        TempDir data;
        // The coins and uses are written ahead of the panel's script, so they are in place before
        // its scene loads.
        const auto r = RunOrbita({"--headless", "--data-dir", data.Path().string(), "--seed", "3"},
                                 R"({"step":"setInt","key":"coinValue","value":200}
{"step":"setInt","key":"boosterOneValue","value":)" +
                                     std::to_string(c.uses) + "}\n" + c.script + R"({"step":"dump","what":"settings"}
)");
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        // The script's three dumps plus the settings dump appended here.
        ASSERT_EQ(r.lines.size(), 4u) << r.out;
        EXPECT_EQ(r.lines[0]["text"]["value"], c.first);
        EXPECT_EQ(r.lines[1]["text"]["value"], c.first) << "the second tap takes nothing";
        // The note is the same in all six cases, because by the second tap the uses stand at 3
        // whether the first tap bought or not.
        EXPECT_EQ(r.lines[2]["text"]["value"], "¡Ya tienes todos los usos!");
        // The saved amount must agree with the text on the panel, so a display that changed
        // without the purchase being stored would fail here.
        EXPECT_EQ(r.lines[3]["settings"]["coinValue"]["int"], std::stoi(c.first));
        // Uses stop at 3: from 2, a pack adds just one and still costs the full 75.
        EXPECT_EQ(r.lines[3]["settings"]["boosterOneValue"]["int"], 3);
    }
}
