// The gift screens from outside: the runner collects the main gift on the "Gift" scene, moves the
// clock on by the scene's interval and collects again; the settings and notifications dumps show
// what was kept and scheduled.

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::TempDir;

namespace {

// The instant of a local binary date, in seconds since 1970.
double SecondsOfLocalBinary(const std::string& text) {
    // The text is a signed 64-bit number, negative for a local date because its top bit is set.
    // The cast to unsigned keeps the bits as they are, so the mask below can drop the top two,
    // which tell the kind of date, and leave the ticks of 100 ns since year 1.
    const auto binary = static_cast<std::uint64_t>(std::stoll(text));
    const std::int64_t ticks = static_cast<std::int64_t>(binary & ((std::uint64_t{1} << 62) - 1));
    // The subtracted number is the tick count at 1970. For "-8584028092854775808" the mask leaves
    // 639343944000000000 ticks, the difference is 17987976000000000, and dividing by 1e7 gives
    // 1798797600, which is TEN_O_CLOCK.
    return static_cast<double>(ticks - 621'355'968'000'000'000) / 1e7;
}

constexpr double TEN_O_CLOCK = 1'798'797'600;  // 2027-01-01T10:00:00Z
constexpr double INTERVAL = 4 * 3600;          // the Gift scene's

}  // namespace

TEST(GiftRunnerTest, CollectWaitTheIntervalAndCollectAgain) {
    TempDir data;
    // Only the five dump steps print a line, so r.lines follows their order: settings, countdown,
    // button, settings, notifications. The clock is set right before the call, with no frame
    // between, so the first stamp can be checked to the tick. The zone step puts local time an
    // hour off UTC and must not shift that stamp.
    auto r = RunOrbita({"--headless", "--scene", "Gift", "--data-dir", data.Path().string(), "--seed", "3"},
                       R"({"step":"frames","n":2}
{"step":"clock","utc":"2027-01-01T10:00:00Z"}
{"step":"zone","offsetMinutes":60}
{"step":"call","object":"GiftScreen","component":"UIController","action":"onFreeGiftButtonClicked"}
{"step":"seconds","s":3.2}
{"step":"click","object":"PrizeDoneButton"}
{"step":"frames","n":2}
{"step":"dump","what":"settings"}
{"step":"dump","what":"text","object":"CountdownText"}
{"step":"clockAdvance","s":14400}
{"step":"seconds","s":1.1}
{"step":"dump","what":"object","object":"CollectButton"}
{"step":"click","object":"CollectButton"}
{"step":"seconds","s":3.2}
{"step":"dump","what":"settings"}
{"step":"dump","what":"notifications"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 5u) << r.out;

    const auto& first = r.lines[0]["settings"];
    EXPECT_EQ(first["FreeGiftsPicked"], (nlohmann::json{{"int", 1}}));
    const std::string moment = first["FreeGiftTimeStamp"]["string"];
    EXPECT_EQ(moment, "-8584028092854775808") << "10:00:00 UTC in the local binary form";
    // The folder starts empty, so the stored total is the first prize itself: a multiple of 10
    // from 30 to 100.
    const int prize = first["NumberOfPickUps"]["int"];
    EXPECT_TRUE(prize % 10 == 0 && prize >= 30 && prize <= 100) << prize;
    EXPECT_FALSE(first.contains("FreeGiftsPickedLife"));
    // The 3.2 s and the two frames after the collect leave a little under 14396.8 s of the 14400,
    // shown without the fraction.
    EXPECT_EQ(r.lines[1]["text"]["value"], "03:59:56");

    EXPECT_EQ(r.lines[2]["object"]["active"], true) << "due again after the interval";

    const auto& second = r.lines[3]["settings"];
    EXPECT_EQ(second["FreeGiftsPicked"], (nlohmann::json{{"int", 2}}));
    const double again = SecondsOfLocalBinary(second["FreeGiftTimeStamp"]["string"]);
    // The second stamp can't be exact. Between the two collects the script runs 3.2 s, two frames,
    // the advance of 14400 s and 1.1 s, so it falls about 4.3 s past the interval, inside the 6 s
    // allowed.
    EXPECT_GE(again, TEN_O_CLOCK + INTERVAL);
    EXPECT_LE(again, TEN_O_CLOCK + INTERVAL + 6);
    EXPECT_GT(second["NumberOfPickUps"]["int"].get<int>(), prize);
    EXPECT_FALSE(second.contains("FreeGiftTimeStampLife"));

    const auto& sent = r.lines[4]["notifications"];
    ASSERT_EQ(sent.size(), 2u) << sent.dump();
    // Each of the two collects schedules one notification, and both carry the same delay and
    // texts.
    for (const auto& n : sent) {
        EXPECT_EQ(n["delaySeconds"], INTERVAL);
        EXPECT_EQ(n["title"], "¡Regalo sorpresa!");
        EXPECT_EQ(n["message"], "¡Toca para reclamar tu regalo gratis!");
    }
}

TEST(GiftRunnerTest, LifeGiftGivesAHeartAndCountsDownItsOwnInterval) {
    TempDir data;
    // No clock is set here, so the checks are relative: hearts before against hearts after, and
    // time left against the interval of 1800 s.
    auto r = RunOrbita({"--headless", "--scene", "LifeGift", "--data-dir", data.Path().string()},
                       R"({"step":"frames","n":2}
{"step":"dump","what":"text","object":"HeartsText"}
{"step":"click","object":"CollectButton"}
{"step":"seconds","s":3.2}
{"step":"click","object":"PrizeDoneButton"}
{"step":"frames","n":2}
{"step":"dump","what":"text","object":"HeartsText"}
{"step":"dump","what":"text","object":"CountdownText"}
{"step":"dump","what":"notifications"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 4u) << r.out;
    const int hearts = std::stoi(r.lines[0]["text"]["value"].get<std::string>());
    EXPECT_EQ(r.lines[1]["text"]["value"], std::to_string(hearts + 1));
    // About 3.2 s into the 30 minutes some 29:56 remain. The prefix takes any value from 20 to 29
    // minutes, so a few frames more or less don't matter.
    EXPECT_EQ(r.lines[2]["text"]["value"].get<std::string>().substr(0, 4), "00:2") << r.lines[2];
    ASSERT_EQ(r.lines[3]["notifications"].size(), 1u);
    EXPECT_EQ(r.lines[3]["notifications"][0]["message"], "¡El astronauta tiene un regalo para ti!");
    EXPECT_EQ(r.lines[3]["notifications"][0]["delaySeconds"], 1800);
}

struct GiftScene {
    const char* scene;
    const char* countKey;
    const char* pickUpsKey;
};

// Each scene keeps its own gift count and pick-up total, so a row pairs the scene with the keys it
// must write.
constexpr GiftScene GIFT_SCENES[] = {
    {"Gift", "FreeGiftsPicked", "NumberOfPickUps"},
    {"LifeGift", "FreeGiftsPickedLife", "NumberOfPickUpsLife"},
};

// The script leaves by HomeButton ten frames after the collect and never clicks PrizeDoneButton,
// so the prize must be stored without the player confirming it. A failed ASSERT ends the whole
// test, and the scenes after it are not tried.
TEST(GiftRunnerTest, LeavingDuringThePresentKeepsThePrize) {
    for (const GiftScene& g : GIFT_SCENES) {
        SCOPED_TRACE(g.scene);
        TempDir data;
        auto r = RunOrbita({"--headless", "--scene", g.scene, "--data-dir", data.Path().string()},
                           R"({"step":"frames","n":2}
{"step":"click","object":"CollectButton"}
{"step":"frames","n":10}
{"step":"click","object":"HomeButton"}
{"step":"frames","n":2}
{"step":"dump","what":"settings"}
)");
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        ASSERT_EQ(r.lines.size(), 1u) << r.out;
        const auto& kept = r.lines[0]["settings"];
        EXPECT_EQ(kept[g.countKey], (nlohmann::json{{"int", 1}}));
        // Must come before the read below: kept is const, and a const lookup of a missing key is
        // undefined in nlohmann::json.
        ASSERT_TRUE(kept.contains(g.pickUpsKey)) << kept.dump();
        const int prize = kept[g.pickUpsKey]["int"];
        EXPECT_TRUE(prize % 10 == 0 && prize >= 30 && prize <= 100) << prize;
        // The std::string makes this compare characters; two const char* would compare addresses.
        if (std::string(g.scene) == "Gift") {
            EXPECT_NE(kept["lm_unlimited_timestamp"]["string"], "0") << "the window of unlimited lives is open";
        } else {
            EXPECT_EQ(kept["Life"], (nlohmann::json{{"int", 501}})) << "a new player's 500 hearts and one more";
        }
    }
}

TEST(GiftRunnerTest, ThePrizePanelShowsTheNewGoldTotal) {
    TempDir data;
    // Starting from 40 keeps the prize and the total apart: a prize of 50 must read "+50" in the
    // panel and "90" in the counter. From an empty store both numbers would be the same, and a
    // mix-up would pass.
    auto r = RunOrbita({"--headless", "--scene", "Gift", "--data-dir", data.Path().string()},
                       R"({"step":"frames","n":2}
{"step":"setInt","key":"NumberOfPickUps","value":40}
{"step":"click","object":"CollectButton"}
{"step":"seconds","s":2.5}
{"step":"dump","what":"text","object":"NewGemsText"}
{"step":"dump","what":"text","object":"PickUpsText"}
{"step":"dump","what":"settings"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 3u) << r.out;
    const int total = r.lines[2]["settings"]["NumberOfPickUps"]["int"];
    EXPECT_EQ(r.lines[0]["text"]["value"], "+" + std::to_string(total - 40));
    EXPECT_EQ(r.lines[1]["text"]["value"], std::to_string(total)) << "the counter beside the panel";
}

// Players never see the life actions nor their "Debug: ..." line; a developer does, and the
// runner reaches both either way.
TEST(GiftRunnerTest, LifeActionsShowOnlyInDeveloperMode) {
    const char* hidden[] = {"RefillOneButton", "LooseOneButton",  "RefillAllButton",
                            "UnlimitedButton", "ExtraSlotButton", "TEXT_DEBUG"};
    for (const bool dev : {false, true}) {
        SCOPED_TRACE(dev ? "--dev" : "a player");
        TempDir data;
        std::vector<std::string> args = {"--headless", "--scene", "LifeGift", "--data-dir", data.Path().string()};
        if (dev) args.push_back("--dev");
        std::string script = R"({"step":"frames","n":2}
)";
        // The raw string ends just after the opening quote of the name, and the plain literal
        // closes the quote, the object and the line. These dumps come first, so line i of the
        // output belongs to hidden[i].
        for (const char* name : hidden) {
            script += R"({"step":"dump","what":"object","object":")" + std::string(name) + "\"}\n";
        }
        script += R"({"step":"call","object":"LifeManager","component":"LifeManager","action":"looseOneLife"}
{"step":"frames","n":2}
{"step":"dump","what":"text","object":"TEXT_DEBUG"}
{"step":"dump","what":"text","object":"TEXT_CURRENT_LIVES"}
{"step":"load","scene":"Gift"}
{"step":"frames","n":2}
{"step":"dump","what":"object","object":"TEXT_DEBUG"}
)";
        // A click needs an active button, or the run ends with an error, so only the developer's
        // script may include this part.
        if (dev)
            script += R"({"step":"load","scene":"LifeGift"}
{"step":"frames","n":2}
{"step":"click","object":"RefillOneButton"}
{"step":"dump","what":"text","object":"TEXT_DEBUG"}
)";
        auto r = RunOrbita(args, script);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const std::size_t n = std::size(hidden);
        // Six object dumps, then the debug text, the lives and the Gift scene's TEXT_DEBUG make 9
        // lines; the developer's refill adds a tenth.
        ASSERT_EQ(r.lines.size(), n + 3 + (dev ? 1 : 0)) << r.out;
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(r.lines[i]["object"]["active"], dev) << hidden[i];
        }
        // The text is set in both modes, even while its object is inactive for a player.
        EXPECT_EQ(r.lines[n]["text"]["value"], "Debug: One life has been lost!");
        EXPECT_EQ(r.lines[n + 1]["text"]["value"], "4");
        EXPECT_EQ(r.lines[n + 2]["object"]["active"], dev) << "the main gift's TEXT_DEBUG";
        if (dev) {
            EXPECT_EQ(r.lines[n + 3]["text"]["value"], "Debug: 1 life has been refilled!");
        }
    }
}

TEST(GiftRunnerTest, APlayerCannotTapTheLifeActions) {
    TempDir data;
    auto r = RunOrbita({"--headless", "--scene", "LifeGift", "--data-dir", data.Path().string()},
                       R"({"step":"frames","n":2}
{"step":"click","object":"UnlimitedButton"}
)");
    EXPECT_EQ(r.exitCode, 2) << r.out;
    ASSERT_EQ(r.lines.size(), 1u) << r.out;
    // The frames step prints nothing, so the error is the only output; its line number counts the
    // script's lines from 1.
    EXPECT_EQ(r.lines[0]["error"], "line 2: no active object \"UnlimitedButton\" with a Button");
}
