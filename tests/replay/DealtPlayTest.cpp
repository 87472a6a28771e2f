// Which plays reach the services server: a level begun with a board the server dealt plays its
// seed, which the client gives up at once; the attempt's final end is submitted once, won or
// lost; a play on a local seed never is, nor a play left before its end window, whose board the
// level's next deal request gives up.

#include <gtest/gtest.h>

#include <sstream>

#include "app/Autoplay.h"
#include "app/ScriptRunner.h"
#include "engine/runtime/Engine.h"
#include "game/boosters/Booster.h"
#include "game/progress/Keys.h"
#include "replay/ReplayFile.h"
#include "tests/replay/DealtHost.h"
#include "tests/support/TempAssets.h"

namespace {

using testing_support::DealtHost;

// Not the boards' seeds, so that a play on the run's own seed would show.
constexpr std::uint64_t RUN_SEED = 99;

orbita::replay::Replay Read(const std::string& text) {
    std::string error;
    auto replay = orbita::replay::ReplayFile::Read(text, error);
    EXPECT_TRUE(replay) << error;
    return replay.value_or(orbita::replay::Replay{});
}

struct Case {
    const char* name;
    int level;
    // The board held for the level: deal 7 with this seed; none for a local seed.
    const char* seed;
    // The bot plays to the end window; else only a second of the goal window.
    bool toTheEnd;
    bool won;
    // Submitted at the end window already, and once the level is left.
    std::size_t atTheEnd;
    std::size_t afterLeaving;
};

const Case CASES[] = {
    // Level 1 is won by the bot seeded 3 on board 3; level 14 lost by the bot seeded 5 on board 5.
    {"a win on a dealt board", 1, "3", true, true, 1, 1},
    {"a loss on a dealt board", 14, "5", true, false, 0, 1},
    {"a win on a local seed", 1, nullptr, true, true, 0, 0},
    {"a dealt board left before its end", 1, "3", false, false, 0, 0},
};

class DealtPlayTest : public testing::TestWithParam<Case> {};

}  // namespace

TEST_P(DealtPlayTest, OnlyTheFinalEndOfAPlayOnADealtBoardIsSubmitted) {
    const Case& c = GetParam();
    testing_support::TempDir dir;
    DealtHost dealt(dir.Path(), RUN_SEED, c.seed ? DealtHost::Deals{{c.level, {7, c.seed}}} : DealtHost::Deals{});
    auto& host = dealt.Host();
    const std::string deal = "Services.Deal." + std::to_string(c.level);
    host.Store().SetInt(orbita::keys::COIN_VALUE.name, orbita::Booster::MOVES_PRICE);
    ASSERT_TRUE(host.StartScene(std::nullopt, c.level));
    // Taken as the level began, and committed: no second play can be dealt it.
    EXPECT_EQ(host.Store().GetString(deal), c.seed ? R"({"deal":7})" : "");
    const std::uint64_t played = host.Recorder().Current().seed;
    if (c.seed) {
        EXPECT_EQ(played, std::stoull(c.seed));
    } else {
        EXPECT_EQ(played, RUN_SEED) << "a local seed, as without a server";
    }

    std::ostringstream out;
    orbita::app::ScriptRunner runner(host, out);
    if (c.toTheEnd) {
        orbita::app::Autoplay bot(host, runner, c.seed ? std::stoull(c.seed) : 3, out);
        ASSERT_EQ(bot.Run(), 0) << out.str();
        runner.SetAfterFrame({});
        ASSERT_NE(out.str().find(c.won ? "\"won\":true" : "\"won\":false"), std::string::npos) << out.str();
    } else {
        std::istringstream wait(R"({"step":"seconds","s":1})");
        ASSERT_TRUE(runner.Run(wait)) << out.str();
    }
    dealt.Settle();
    EXPECT_EQ(dealt.Submitted().size(), c.atTheEnd);

    std::istringstream leave("{\"step\":\"load\",\"scene\":\"Main\"}\n");
    ASSERT_TRUE(runner.Run(leave)) << out.str();
    dealt.Settle();
    const auto submitted = dealt.Submitted();
    ASSERT_EQ(submitted.size(), c.afterLeaving);
    if (!submitted.empty()) {
        const auto replay = Read(submitted[0]);
        EXPECT_EQ(replay.seed, played);
        EXPECT_EQ(replay.result.won, c.won);
        EXPECT_EQ(submitted[0], *host.Replays().LastPlay("Level " + std::to_string(c.level)))
            << "the attempt's final end, as kept";
    }
    // The level's next board is asked only now, naming the one played or given up.
    const std::string next = nlohmann::json{{"level", c.level}, {"after", c.seed ? 7 : 0}}.dump();
    const auto asked = dealt.SentTo("/v1/deals");
    EXPECT_NE(std::find(asked.begin(), asked.end(), next), asked.end()) << testing::PrintToString(asked);
    EXPECT_TRUE(host.ServicesServer()->DealOf(c.level)) << "held for the next attempt";
}

INSTANTIATE_TEST_SUITE_P(EachPlay, DealtPlayTest, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });
