// The stored moments of the lives and the gifts on a clock turned far back, through the runner: a
// stored moment is never further ahead than its period (a next life 1800 s, a window its length,
// a gift its interval), and one further ahead is brought in with one warning; "0" is no moment
// on a clock before 1970 as on any other.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::TempDir;

namespace {

// Must agree with the clock step in the script below, whose pending life at 1799107800 is this
// plus 600.
constexpr double T0 = 1'799'107'200;  // 2027-01-05T00:00:00Z, when the moments are set
constexpr double DAY = 86400;

// Both gifts collected at T0 (the main gift's prize opens a two-hour window), then a pending life:
// 4 lives, the next 600 s after T0.
constexpr const char* WINDOW_LIFE_AND_GIFTS = R"({"step":"clock","utc":"2027-01-05T00:00:00Z"}
{"step":"load","scene":"Gift"}
{"step":"frames","n":2}
{"step":"click","object":"CollectButton"}
{"step":"load","scene":"LifeGift"}
{"step":"frames","n":2}
{"step":"click","object":"CollectButton"}
{"step":"setInt","key":"lm_current_lives","value":4}
{"step":"setString","key":"lm_reset_timestamp","value":"1799107800"}
)";

// The instant of a local binary date, in seconds since 1970.
double SecondsOfLocalBinary(const std::string& text) {
    // Read as signed, because the top bit marks a local date and makes the stored number negative;
    // the cast to unsigned keeps the bits as they are for the mask.
    const auto binary = static_cast<std::uint64_t>(std::stoll(text));
    // The two top bits hold the kind of date and the lower 62 the ticks of 100 ns since year 1, so
    // the mask leaves the ticks alone.
    const std::int64_t ticks = static_cast<std::int64_t>(binary & ((std::uint64_t{1} << 62) - 1));
    // Takes off the ticks up to 1970 and divides by ten million ticks a second: 621355968010000000
    // gives 1.0, and a date before 1970 gives a negative number.
    return static_cast<double>(ticks - 621'355'968'000'000'000) / 1e7;
}

// The store keeps these moments as decimal text. A clock before 1970 makes them negative, which
// stod reads; text that is no number throws and so fails the test.
double Seconds(const nlohmann::json& settings, const char* key) {
    return std::stod(settings[key]["string"].get<std::string>());
}

// "03:59:58" in seconds.
int CountdownSeconds(const std::string& text) {
    // Takes the digits from fixed places, so hours need two digits: 3 * 3600 + 59 * 60 + 58 =
    // 14398 for the example. A text without digits there, such as "Full", throws.
    return std::stoi(text.substr(0, 2)) * 3600 + std::stoi(text.substr(3, 2)) * 60 + std::stoi(text.substr(6, 2));
}

// The key is looked for together with its quotes. Without them "FreeGiftTimeStamp" would also
// match the warnings about "FreeGiftTimeStampLife" and the count would be 2 where 1 is right.
int WarningsAbout(const nlohmann::json& log, const std::string& key) {
    int n = 0;
    for (const auto& line : log) {
        const std::string text = line;
        n += text.rfind("warning: ", 0) == 0 && text.find("\"" + key + "\"") != std::string::npos;
    }
    return n;
}

}  // namespace

TEST(LivesClockRunnerTest, AClockTurnedFarBackKeepsEveryMomentWithinItsPeriod) {
    struct Case {
        const char* name;
        double back;
    } cases[] = {{"300 days back", 300 * DAY}, {"100 years back", 36525 * DAY}};
    // The second case goes 36525 days back, to January 1927, where the clock itself is negative;
    // the first stays after 1970. Both must give the same results, measured from the turned clock.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data;
        // The eight dumps in order: the log before the turn, lives, timer and main gift in the
        // first scene, the life gift, the settings, the log, and last the timer in the shop. The
        // window is set to "0" before the shop, since while it is open the timer shows the window
        // and not the next life.
        const auto r = RunOrbita({"--headless", "--data-dir", data.Path().string(), "--seed", "3"},
                                 std::string(WINDOW_LIFE_AND_GIFTS) + R"({"step":"dump","what":"log"}
{"step":"clockAdvance","s":)" + std::to_string(-c.back) +
                                     R"(}
{"step":"load","scene":"Gift"}
{"step":"frames","n":2}
{"step":"dump","what":"text","object":"TEXT_CURRENT_LIVES"}
{"step":"dump","what":"text","object":"TEXT_TIMER"}
{"step":"dump","what":"text","object":"CountdownText"}
{"step":"load","scene":"LifeGift"}
{"step":"frames","n":2}
{"step":"dump","what":"text","object":"CountdownText"}
{"step":"dump","what":"settings"}
{"step":"seconds","s":3}
{"step":"dump","what":"log"}
{"step":"setString","key":"lm_unlimited_timestamp","value":"0"}
{"step":"load","scene":"Shop"}
{"step":"frames","n":2}
{"step":"dump","what":"text","object":"TEXT_TIMER"}
)");
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        ASSERT_EQ(r.lines.size(), 8u) << r.out;
        const double now = T0 - c.back;  // give or take the few seconds the steps ran
        EXPECT_EQ(r.lines[1]["text"]["value"], "∞");
        EXPECT_EQ(r.lines[2]["text"]["value"], "2 hrs") << "the window, not 7201 hrs";
        const int mainGift = CountdownSeconds(r.lines[3]["text"]["value"]);
        // The tolerance goes downwards only: a countdown may have lost a second or two to the
        // frames that ran, but may not exceed its interval.
        EXPECT_GE(mainGift, 4 * 3600 - 2) << "the main gift's 4 hours";
        EXPECT_LE(mainGift, 4 * 3600);
        const int lifeGift = CountdownSeconds(r.lines[4]["text"]["value"]);
        EXPECT_GE(lifeGift, 1800 - 2) << "the life gift's 30 minutes";
        EXPECT_LE(lifeGift, 1800);

        const auto& settings = r.lines[5]["settings"];
        EXPECT_EQ(settings["lm_current_lives"]["int"], 4) << "no life for the turn of the clock";
        // The life was due 600 s after T0. With the clock 300 days back that is 25,920,600 s
        // ahead, and it is brought in to the full 1800 s from the new now, not to the 600 s that
        // were left.
        EXPECT_NEAR(Seconds(settings, "lm_reset_timestamp") - now, 1800, 10);
        EXPECT_NEAR(Seconds(settings, "lm_unlimited_timestamp") - now, 7200, 10) << "the window gets its length";
        // A gift stores when it was collected, not when it is next due. Its moment is therefore
        // brought to the turned clock itself, which makes the countdown start again at the whole
        // interval.
        EXPECT_NEAR(SecondsOfLocalBinary(settings["FreeGiftTimeStamp"]["string"]) - now, 0, 10);
        EXPECT_NEAR(SecondsOfLocalBinary(settings["FreeGiftTimeStampLife"]["string"]) - now, 0, 10);

        const auto& log = r.lines[6]["log"];
        for (const char* key :
             {"lm_reset_timestamp", "lm_unlimited_timestamp", "FreeGiftTimeStamp", "FreeGiftTimeStampLife"}) {
            // Exactly one: scenes were loaded and three more seconds ran after the turn, so a
            // warning repeated at each look would show here as a higher count.
            EXPECT_EQ(WarningsAbout(log, key), 1) << key << " is brought in with one warning\n" << log.dump();
            EXPECT_EQ(WarningsAbout(r.lines[0]["log"], key), 0) << key << " stood before the clock was turned";
        }
        const std::string timer = r.lines[7]["text"]["value"];
        // The refill has been running for the few seconds since it was brought in, so anything
        // from 29:50 to 30:00 is accepted.
        EXPECT_TRUE(timer == "30:00" || timer.rfind("29:5", 0) == 0) << "the next life, not 875001 hrs: " << timer;
    }
}

// On the 1960 clock now is -315619200, so a 0 read as a real moment would lie 315,619,200 s ahead,
// far over the 1800 s limit, and would be brought in with a warning. The 2027 case runs the same
// script where 0 is plainly past, and both must agree.
TEST(LivesClockRunnerTest, NoMomentOnAClockBefore1970IsLongPastAsOnAnyOther) {
    struct Case {
        const char* utc;
    } cases[] = {{"1960-01-01T00:00:00Z"}, {"2027-01-05T00:00:00Z"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utc);
        TempDir data;
        const auto r = RunOrbita({"--headless", "--data-dir", data.Path().string(), "--seed", "3"},
                                 std::string(R"({"step":"clock","utc":")") + c.utc + R"("}
{"step":"setInt","key":"lm_first_time","value":1}
{"step":"setInt","key":"lm_current_lives","value":2}
{"step":"setInt","key":"lm_extra_slots","value":0}
{"step":"setString","key":"lm_reset_timestamp","value":"0"}
{"step":"setString","key":"lm_unlimited_timestamp","value":"0"}
{"step":"load","scene":"Shop"}
{"step":"frames","n":2}
{"step":"dump","what":"text","object":"TEXT_CURRENT_LIVES"}
{"step":"dump","what":"text","object":"TEXT_TIMER"}
{"step":"dump","what":"settings"}
{"step":"dump","what":"log"}
)");
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        ASSERT_EQ(r.lines.size(), 4u) << r.out;
        // The store starts on 2 lives with nothing pending and must fill up to 5.
        EXPECT_EQ(r.lines[0]["text"]["value"], "5") << "the lives due long ago, not a refill restarted at 30:00";
        EXPECT_EQ(r.lines[1]["text"]["value"], "Full");
        // Both keys must still read "0" afterwards: a full store has no life pending, and no
        // window was opened.
        EXPECT_EQ(r.lines[2]["settings"]["lm_reset_timestamp"]["string"], "0");
        EXPECT_EQ(r.lines[2]["settings"]["lm_unlimited_timestamp"]["string"], "0");
        EXPECT_EQ(WarningsAbout(r.lines[3]["log"], "lm_reset_timestamp"), 0);
        EXPECT_EQ(WarningsAbout(r.lines[3]["log"], "lm_unlimited_timestamp"), 0);
    }
}
