// A lost level that the player goes on with ("+5 movimientos" bought at the lose window) is one
// attempt: its replay runs from the goal window through the loss and the bought moves to the
// end that follows, plays back to that end, and a win there is kept as best and, on a dealt
// board, sent once: the loss along the way is not.

#include <gtest/gtest.h>

#include <sstream>

#include "app/Autoplay.h"
#include "app/GameHost.h"
#include "app/ScriptRunner.h"
#include "engine/runtime/Engine.h"
#include "game/boosters/Booster.h"
#include "game/progress/Keys.h"
#include "replay/GameEngine.h"
#include "replay/ReplayFile.h"
#include "replay/VerifyReplay.h"
#include "tests/replay/DealtHost.h"
#include "tests/support/TempAssets.h"

namespace {

// Level 14 counts moves; the random bot loses it with this seed, and wins with five more.
constexpr int LEVEL = 14;
constexpr const char* LEVEL_NAME = "Level 14";
constexpr std::uint64_t SEED = 5;

}  // namespace

TEST(ContinuedPlayReplayTest, ALossWentOnFromIsKeptWholeAndItsWinSent) {
    testing_support::TempDir data;
    // The level's board is dealt by the server, with the seed the bot loses on.
    testing_support::DealtHost dealt(data.Path(), SEED, {{LEVEL, {7, std::to_string(SEED)}}});
    orbita::app::GameHost& host = dealt.Host();
    host.Store().SetInt(orbita::keys::COIN_VALUE.name, orbita::Booster::MOVES_PRICE);
    ASSERT_TRUE(host.StartScene(std::nullopt, LEVEL));
    host.GetEngine().GetLog().SetEcho(false);
    std::ostringstream out;
    orbita::app::ScriptRunner runner(host, out);
    orbita::app::Autoplay bot(host, runner, SEED, out);
    ASSERT_EQ(bot.Run(), 0) << out.str();
    ASSERT_NE(out.str().find("\"won\":false"), std::string::npos) << out.str();
    const auto loss = host.Replays().LastPlay(LEVEL_NAME);
    ASSERT_TRUE(loss);
    EXPECT_TRUE(orbita::replay::VerifyReplay(*loss, orbita::replay::DefaultAssetsDir()).ok);
    EXPECT_FALSE(host.Replays().BestWin(LEVEL_NAME));
    dealt.Settle();
    EXPECT_TRUE(dealt.Submitted().empty()) << "the loss may still go on";

    // The lose window slides in; its offer is tapped once it rests, and the board is free again
    // once the window has slid away.
    std::istringstream more(R"({"step":"seconds","s":1.5}
{"step":"click","object":"MoreMovesButton"}
{"step":"seconds","s":1}
)");
    ASSERT_TRUE(runner.Run(more)) << out.str();
    ASSERT_EQ(bot.Run(), 0) << out.str();
    ASSERT_NE(out.str().find("\"won\":true"), std::string::npos) << out.str();

    const auto best = host.Replays().BestWin(LEVEL_NAME);
    ASSERT_TRUE(best);
    EXPECT_EQ(host.Replays().LastPlay(LEVEL_NAME), best);
    dealt.Settle();
    ASSERT_EQ(dealt.Submitted().size(), 1u);
    EXPECT_EQ(dealt.Submitted()[0], *best);
    std::string error;
    const auto kept = orbita::replay::ReplayFile::Read(*best, error);
    ASSERT_TRUE(kept) << error;
    EXPECT_TRUE(kept->result.won);
    const auto verdict = orbita::replay::VerifyReplay(*best, orbita::replay::DefaultAssetsDir());
    EXPECT_TRUE(verdict.ok) << verdict.error;
    EXPECT_TRUE(verdict.won);
    EXPECT_EQ(verdict.score, kept->result.score);
}
