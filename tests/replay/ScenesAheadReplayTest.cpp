// The page readies scenes ahead in the time its frames leave over; a level reached with every
// scene readied plays the same game as one reached without, and its replay verifies on a fresh
// engine that readied nothing.

#include <gtest/gtest.h>

#include <sstream>

#include "app/Autoplay.h"
#include "app/GameHost.h"
#include "app/ScriptRunner.h"
#include "engine/runtime/Engine.h"
#include "replay/GameEngine.h"
#include "replay/VerifyReplay.h"
#include "tests/support/TempAssets.h"

namespace {

// The bot's report after the route from the start screen, without its wall time.
std::string PlayedReport(std::uint64_t seed, bool ahead, std::optional<std::string>& kept) {
    testing_support::TempDir data;
    orbita::app::GameHost host({.dataDir = data.Path(), .seed = seed, .fakeClock = true, .recordPlatform = true});
    EXPECT_TRUE(host.StartScene(std::nullopt, std::nullopt));
    host.GetEngine().GetLog().SetEcho(false);
    std::ostringstream out;
    orbita::app::ScriptRunner runner(host, out);
    // Readied between frames, as the page does, on the start screen and again on the map.
    const auto ready = [&] {
        while (ahead && host.GetEngine().PrepareAhead()) {
        }
    };
    ready();
    std::istringstream toMap(R"({"step":"click","object":"PlayButton"}
{"step":"seconds","s":1}
)");
    EXPECT_TRUE(runner.Run(toMap)) << out.str();
    ready();
    std::istringstream toLevel(R"({"step":"click","object":"Open1"}
{"step":"seconds","s":2}
)");
    EXPECT_TRUE(runner.Run(toLevel)) << out.str();
    orbita::app::Autoplay bot(host, runner, seed, out);
    EXPECT_EQ(bot.Run(), 0) << out.str();
    kept = host.Replays().LastPlay("Level 1");
    std::string report = out.str();
    return report.substr(0, report.find(",\"wallSeconds\""));
}

}  // namespace

TEST(ScenesAheadReplayTest, ALevelReachedWithScenesReadiedPlaysTheSameAndReplays) {
    for (const std::uint64_t seed : {1u, 7u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::optional<std::string> plain;
        std::optional<std::string> readied;
        const std::string without = PlayedReport(seed, false, plain);
        const std::string with = PlayedReport(seed, true, readied);
        EXPECT_EQ(with, without);
        ASSERT_TRUE(readied);
        const auto verdict = orbita::replay::VerifyReplay(*readied, orbita::replay::DefaultAssetsDir());
        EXPECT_TRUE(verdict.ok) << verdict.error;
        EXPECT_EQ(verdict.partedFrame, -1) << verdict.error;
    }
}
