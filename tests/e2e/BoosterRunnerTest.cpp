// Boosters and the shop through the runner: uses bought in the Shop scene, a booster dragged onto
// Level 1's board as a finger would, and the drag step's errors.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/platform/ScopedEnv.h"
#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

// The game's own assets with booster one under Level 1's board, until the level HUD has its
// boosters.
class BoosterLevelAssets {
public:
    BoosterLevelAssets() {
        // This file sits in tests/e2e/ of the source tree.
        const auto game = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
        std::filesystem::copy(game, dir.Path(), std::filesystem::copy_options::recursive);
        const auto levelFile = dir.Path() / "scenes" / "Level 1.json";
        auto level = nlohmann::json::parse(std::ifstream(levelFile));
        level["objects"].push_back(nlohmann::json::parse(R"({"name":"BoosterBar","components":[{"type":"RectTransform",
            "anchorMin":[0.5,0],"anchorMax":[0.5,0],"anchoredPosition":[0,110],"sizeDelta":[400,120]}],
            "children":[{"name":"BoosterOne","template":"BoosterOne"}]})"));
        std::ofstream(levelFile) << level.dump();
    }
    TempDir dir;
};

RunResult RunWithBooster(const std::string& script) {
    BoosterLevelAssets assets;
    TempDir data;
    engine::test::ScopedEnv env("ORBITA_ASSETS", assets.dir.Path().c_str());
    return RunOrbita({"--headless", "--data-dir", data.Path().string(), "--seed", "3"}, script);
}

int Setting(const nlohmann::json& dump, const std::string& key) {
    const auto& settings = dump["settings"];
    return settings.contains(key) ? settings[key]["int"].get<int>() : -1;
}

constexpr const char* BUY_AND_START = R"({"step":"load","scene":"Shop"}
{"step":"setInt","key":"coinValue","value":100}
{"step":"frames","n":2}
{"step":"click","object":"BoostersCard"}
{"step":"click","object":"BuyBoosterOne"}
{"step":"dump","what":"text","object":"CoinText"}
{"step":"load","scene":"Level 1"}
{"step":"seconds","s":1}
{"step":"click","object":"MessageButton"}
{"step":"until","what":"still","timeout":5}
{"step":"seconds","s":1}
{"step":"dump","what":"text","object":"BoosterOneCount"}
)";

}  // namespace

TEST(BoosterRunnerTest, UsesBoughtInTheShopClearAPieceOfLevelOneAndCountDown) {
    const RunResult r = RunWithBooster(std::string(BUY_AND_START) + R"({"step":"click","object":"BoosterOne"}
{"step":"drag","object":"BoosterOne","to":"off"}
{"step":"dump","what":"settings"}
{"step":"drag","object":"BoosterOne","to":[3,4]}
{"step":"seconds","s":0.3}
{"step":"dump","what":"board"}
{"step":"until","what":"still","timeout":10}
{"step":"seconds","s":2}
{"step":"dump","what":"text","object":"BoosterOneCount"}
{"step":"dump","what":"text","object":"ScoreText"}
{"step":"dump","what":"settings"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 7u) << r.out;
    EXPECT_EQ(r.lines[0]["text"]["value"], "25") << "the shop shows what is left";
    EXPECT_EQ(r.lines[1]["text"]["value"], "3");
    EXPECT_EQ(Setting(r.lines[2], "boosterOneValue"), 3) << "a drag off the board uses nothing";
    EXPECT_TRUE(r.lines[3]["board"]["cells"][4][3]["piece"].is_null()) << "the piece is gone before the column falls";
    EXPECT_EQ(r.lines[4]["text"]["value"], "2");
    EXPECT_NE(r.lines[5]["text"]["value"], "0") << "the cleared piece scored";
    EXPECT_EQ(Setting(r.lines[6], "boosterOneValue"), 2);
}

TEST(BoosterRunnerTest, ABadDragIsAnErrorThatNamesItsCause) {
    struct Case {
        const char* what;
        const char* step;
        const char* error;
    } cases[] = {
        {"no such object", R"({"step":"drag","object":"Nobody","to":[0,0]})", "no active UI object \"Nobody\""},
        {"a cell off the board", R"({"step":"drag","object":"BoosterOne","to":[40,0]})", "no tile at (40,0)"},
        {"a bad target", R"({"step":"drag","object":"BoosterOne","to":"up"})", "\"to\" must be a cell"},
        {"an object that takes no press", R"({"step":"drag","object":"BoosterOneCount","to":[0,0]})",
         "lands on the UI object \"BoosterOne\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = RunWithBooster(std::string(BUY_AND_START) + c.step + "\n");
        EXPECT_EQ(r.exitCode, 2);
        ASSERT_FALSE(r.lines.empty());
        EXPECT_NE(r.lines.back().value("error", std::string()).find(c.error), std::string::npos) << r.lines.back();
    }
}
