// A level reached as a player reaches it, from the start screen through the map, with the music
// already playing, is kept as a replay that a fresh engine (the server's, another device's) plays
// back to the same result: nothing that played before the level may change the numbers it draws.
// Its win window then offers the win just kept.

#include <gtest/gtest.h>

#include <sstream>

#include "app/Autoplay.h"
#include "app/GameHost.h"
#include "app/ScriptRunner.h"
#include "engine/core/FixedStep.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "replay/GameEngine.h"
#include "replay/VerifyReplay.h"
#include "tests/support/TempAssets.h"

TEST(MapRouteReplayTest, ALevelEnteredFromTheMapPlaysBackToItsResult) {
    for (const std::uint64_t seed : {1u, 7u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        testing_support::TempDir data;
        orbita::app::GameHost host({.dataDir = data.Path(), .seed = seed, .fakeClock = true, .recordPlatform = true});
        ASSERT_TRUE(host.StartScene(std::nullopt, std::nullopt));
        host.GetEngine().GetLog().SetEcho(false);
        std::ostringstream out;
        orbita::app::ScriptRunner runner(host, out);
        std::istringstream route(R"({"step":"click","object":"PlayButton"}
{"step":"seconds","s":1}
{"step":"click","object":"Open1"}
{"step":"seconds","s":2}
)");
        ASSERT_TRUE(runner.Run(route)) << out.str();
        orbita::app::Autoplay bot(host, runner, seed, out);
        ASSERT_EQ(bot.Run(), 0) << out.str();
        const auto kept = host.Replays().LastPlay("Level 1");
        ASSERT_TRUE(kept) << out.str();
        const auto verdict = orbita::replay::VerifyReplay(*kept, orbita::replay::DefaultAssetsDir());
        EXPECT_TRUE(verdict.ok) << verdict.error;
        // Not only the end: every check along the way held, though the map's music played on.
        EXPECT_EQ(verdict.partedFrame, -1) << verdict.error;
        // The win just kept shows its "Repetición" on the win window.
        for (int n = 0; n < 120; ++n) host.Step(engine::FixedStep::SECONDS);
        const auto* button = host.GetEngine().FindIncludingInactive("ReplayWatchButton");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->ActiveInHierarchy(), verdict.won);
    }
}
