// The runner's sounds dump from outside: the game's own clip table, a scene with a sound
// manager, and what each dump says started since the one before.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/engine/platform/ScopedEnv.h"
#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::TempDir;

// Two scenes hold the same SoundManager, and three sounds dumps split the run: after the start,
// after a lose sound, and after the change of scene. What one dump has listed must not come back
// in the next.
TEST(SoundsRunnerTest, EachDumpListsTheSourcesStartedSinceTheLastInTheirDocumentedOrder) {
    TempDir assets;
    TempDir data;
    // copy_file does not create missing directories, so the target's parent must exist first.
    std::filesystem::create_directories(assets.Path() / "sounds");
    // This file sits in tests/e2e/ of the source tree.
    const auto game = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
    std::filesystem::copy_file(game / "sounds/game.json", assets.Path() / "sounds/game.json");
    assets.Write("build.json", R"({"scenes":["Menu","Next"]})");
    const std::string scene = R"({"objects":[{"name":"Sound","components":[{"type":"SoundManager",
        "musicClips":["music1"],"loseClips":["lose1"],"fxVolume":0.8}]}]})";
    assets.Write("scenes/Menu.json", scene);
    assets.Write("scenes/Next.json", scene);
    // The variable has to be set before the run, and env has to stay in scope until the run is
    // over: Menu and Next exist only in this temporary directory.
    engine::test::ScopedEnv env("ORBITA_ASSETS", assets.Path().c_str());

    auto r = RunOrbita({"--headless", "--scene", "Menu", "--data-dir", data.Path().string()},
                       R"({"step":"frames","n":2}
{"step":"dump","what":"sounds"}
{"step":"call","object":"Sound","component":"SoundManager","action":"PlayLoseSound"}
{"step":"frames","n":1}
{"step":"dump","what":"sounds"}
{"step":"load","scene":"Next"}
{"step":"frames","n":2}
{"step":"dump","what":"sounds"}
{"step":"dump","what":"log"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 4u) << r.out;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              R"({"sounds":[{"clip":"music1","volume":0.5,"pitch":1.0,"loop":true,"muted":false}]})");
    const auto& lose = r.lines[1]["sounds"];
    // The music began before the first dump, so it must not be listed again beside the lose sound.
    ASSERT_EQ(lose.size(), 1u);
    EXPECT_EQ(lose[0]["clip"], "lose1");
    // Half of the scene's fxVolume of 0.8. The equality is between doubles, so the dump must print
    // 0.4 itself; a float widened to double would read about 0.400000006 and fail.
    EXPECT_EQ(lose[0]["volume"], 0.4);
    // The pitch is held to a range, 5% either side of 1.0, not to one value.
    EXPECT_GE(lose[0]["pitch"].get<double>(), 0.95);
    EXPECT_LE(lose[0]["pitch"].get<double>(), 1.05);
    EXPECT_EQ(lose[0]["loop"], false);
    // Next brings a SoundManager with the same music clip, so a restart of the music on loading
    // would show up here as an entry.
    EXPECT_EQ(r.lines[2]["sounds"], nlohmann::json::array()) << "the music played on; nothing new started";
    EXPECT_EQ(r.lines[3]["log"], nlohmann::json::array()) << "the game's clip table reads without a warning";
}
