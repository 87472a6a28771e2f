// The shipped levels as a whole: each loads by build index and by name, the closing scene follows
// the last, the set holds every element of play, and a level with collectibles lets each one
// reach the bottom row. Then a smoke run of the level checker (the full run is scripts/levelcheck).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

// Build indices 1 to LEVELS are the levels and LEVELS + 1 is the closing scene. The tests over the
// whole set loop up to this number, so a level added to the assets is not looked at until it is
// raised.
constexpr int LEVELS = 50;

std::filesystem::path Assets() {
    // Three steps up from this source file: tests/e2e, tests, then the root that holds "assets".
    // Moving the file to another depth breaks the path.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
}

// Parsing is told not to throw: a missing or malformed file gives a discarded value, which is not
// an object, and a caller can test for that with is_object().
nlohmann::json LevelData(int n) {
    std::ifstream in(Assets() / "scenes" / ("Level " + std::to_string(n) + ".json"));
    return nlohmann::json::parse(in, nullptr, false);
}

// Finds the first component, in file order, whose type begins with the prefix: "LevelGoal" finds
// LevelGoalScored, LevelGoalTimed and LevelGoalCollected alike. The answer points into `scene`, so
// the scene must outlive it; nullptr when there is none.
const nlohmann::json* ComponentOf(const nlohmann::json& scene, const std::string& prefix) {
    for (const auto& o : scene["objects"]) {
        if (!o.contains("components")) continue;
        for (const auto& c : o["components"]) {
            if (c["type"].get<std::string>().rfind(prefix, 0) == 0) return &c;
        }
    }
    return nullptr;
}

}  // namespace

TEST(LevelsTest, EachLevelLoadsByBuildIndexAndByNameAndTheClosingSceneFollows) {
    std::string script;
    for (int n = 1; n <= LEVELS; ++n) {
        script += R"({"step":"load","buildIndex":)" + std::to_string(n) + "}\n" + R"({"step":"dump","what":"scene"})" +
                  "\n" + R"({"step":"load","scene":"Level )" + std::to_string(n) + "\"}\n" +
                  R"({"step":"dump","what":"scene"})" + "\n";
    }
    script += R"({"step":"load","buildIndex":)" + std::to_string(LEVELS + 1) + "}\n" +
              R"({"step":"frames","n":2})"
              "\n"
              R"({"step":"dump","what":"scene"})"
              "\n"
              R"({"step":"dump","what":"text","object":"TitleText"})"
              "\n"
              R"({"step":"click","object":"HomeButton"})"
              "\n"
              R"({"step":"frames","n":2})"
              "\n"
              R"({"step":"dump","what":"scene"})"
              "\n";
    TempDir data;
    const RunResult r = RunOrbita({"--headless", "--data-dir", data.Path().string()}, script);
    // Only the first 2000 characters are shown, since the output of a hundred loads would bury the
    // message.
    ASSERT_EQ(r.exitCode, 0) << r.out.substr(0, 2000) << r.err.substr(0, 2000);
    ASSERT_EQ(r.lines.size(), static_cast<std::size_t>(2 * LEVELS + 3)) << r.out;
    for (int n = 1; n <= LEVELS; ++n) {
        SCOPED_TRACE("Level " + std::to_string(n));
        for (int i : {0, 1}) {
            // i is 0 for the load by build index and 1 for the load by name; both must give the
            // same name and the same index.
            const auto& scene = r.lines[static_cast<std::size_t>(2 * (n - 1) + i)]["scene"];
            EXPECT_EQ(scene["name"], "Level " + std::to_string(n));
            EXPECT_EQ(scene["buildIndex"], n);
        }
    }
    EXPECT_EQ(r.lines[2 * LEVELS]["scene"]["buildIndex"], LEVELS + 1);
    EXPECT_EQ(r.lines[2 * LEVELS]["scene"]["name"], "Final");
    EXPECT_EQ(r.lines[2 * LEVELS + 1]["text"]["value"], "¡Misión cumplida!");
    EXPECT_EQ(r.lines[2 * LEVELS + 2]["scene"]["name"], "World1") << "its button leads back to the map";
}

// The loop only gathers what the levels use; the demands come after it and are on the set as a
// whole, so no single level has to hold any one element.
TEST(LevelsTest, TheLevelsHoldEveryElementOfPlay) {
    std::set<std::string> goals;
    std::set<std::string> tiles;
    std::set<std::string> collectibles;
    std::set<std::pair<int, int>> sizes;
    std::set<int> colourCounts;
    int shaped = 0;
    for (int n = 1; n <= LEVELS; ++n) {
        SCOPED_TRACE("Level " + std::to_string(n));
        const nlohmann::json scene = LevelData(n);
        ASSERT_TRUE(scene.is_object());
        const nlohmann::json* goal = ComponentOf(scene, "LevelGoal");
        const nlohmann::json* board = ComponentOf(scene, "Board");
        ASSERT_TRUE(goal && board);
        // Joins the goal's type and its counter into one key, such as "LevelGoalTimed Timer". A
        // goal that names no counter is taken to count moves.
        goals.insert(goal->at("type").get<std::string>() + " " + goal->value("levelCounter", "Moves"));
        sizes.insert({board->at("width").get<int>(), board->at("height").get<int>()});
        // The number of piece templates on a board stands for its number of colours.
        colourCounts.insert(static_cast<int>(board->at("gamePieceTemplates").size()));
        bool hasObstacle = false;
        for (const auto& t : board->value("startingTiles", nlohmann::json::array())) {
            tiles.insert(t["template"].get<std::string>());
            hasObstacle |= t["template"] == "TileObstacle";
        }
        // Counts levels, not obstacles: a board with ten obstacle tiles adds 1.
        shaped += hasObstacle ? 1 : 0;
        // Each piece placed at the start goes into the set whatever its kind. Other names do no
        // harm, because the check below only asks that two certain names are present.
        for (const auto& p : board->value("startingGamePieces", nlohmann::json::array())) {
            collectibles.insert(p["template"].get<std::string>());
        }
        // Templates count only where the board lets collectibles appear; a list left on a board
        // with a maximum of 0 would not show that the element is in play.
        if (board->value("maxCollectibles", 0) > 0) {
            for (const auto& c : board->at("collectibleTemplates")) collectibles.insert(c.get<std::string>());
        }
    }
    // Fails for each missing combination by name. A scored goal on a timer is not demanded.
    for (const char* kind :
         {"LevelGoalScored Moves", "LevelGoalTimed Timer", "LevelGoalCollected Moves", "LevelGoalCollected Timer"}) {
        EXPECT_TRUE(goals.contains(kind)) << kind;
    }
    for (const char* tile : {"TileObstacle", "TileBreakable1", "TileBreakable2"})
        EXPECT_TRUE(tiles.contains(tile)) << tile;
    // The rocket is the collectible a bomb cannot clear, the star the one it can.
    for (const char* c : {"CollectibleRocket", "CollectibleStar"}) EXPECT_TRUE(collectibles.contains(c)) << c;
    EXPECT_GE(sizes.size(), 5u) << "boards of several sizes";
    EXPECT_GE(shaped, 10) << "not every level the full rectangle";
    EXPECT_GE(colourCounts.size(), 3u) << "four, five and six kinds of piece";
}

// A collectible is collected only in row 0: an obstacle at the foot of a column that still has
// open cells above would hold a collectible there for good.
TEST(LevelsTest, OnALevelWithCollectiblesEveryOpenColumnReachesTheBottomRow) {
    for (int n = 1; n <= LEVELS; ++n) {
        SCOPED_TRACE("Level " + std::to_string(n));
        const nlohmann::json scene = LevelData(n);
        const nlohmann::json* board = ComponentOf(scene, "Board");
        ASSERT_NE(board, nullptr);
        const bool spawns = board->value("maxCollectibles", 0) > 0;
        const bool placed = !board->value("startingGamePieces", nlohmann::json::array()).empty();
        // Collectibles can come in two ways, spawned in play or placed at the start, and either
        // one puts the level under the rule. A level with neither may have any layout.
        if (!spawns && !placed) continue;
        const int width = board->at("width");
        const int height = board->at("height");
        std::map<std::pair<int, int>, std::string> layout;
        for (const auto& t : board->value("startingTiles", nlohmann::json::array())) {
            // Keyed by (x, y) with y = 0 as the bottom row. Should a cell be listed twice, the
            // later entry wins.
            layout[{t["x"].get<int>(), t["y"].get<int>()}] = t["template"].get<std::string>();
        }
        for (int x = 0; x < width; ++x) {
            // Indexing the map adds an empty text for a cell that the level does not list, so a
            // plain cell compares as "not an obstacle". A column open at row 0 passes at once;
            // what stands higher in it is not looked at.
            if (layout[std::pair{x, 0}] != "TileObstacle") continue;
            for (int y = 1; y < height; ++y) {
                const std::pair<int, int> cell{x, y};
                // With an obstacle at the foot, the whole column must be closed. If row 0 is an
                // obstacle and row 3 is open, the message names that column and row 3.
                EXPECT_EQ(layout[cell], "TileObstacle") << "column " << x << ", row " << y;
            }
        }
    }
}

// Two seeds on levels 4 and 5 keep this short. Two jobs may finish in either order, yet the report
// must be one line with the levels in ascending order, hence the check on 4 + i below.
TEST(LevelsTest, TheCheckerPlaysTheLevelsNamedAndPrintsOneJsonLine) {
    const RunResult r = RunProgram(LEVELCHECK_BINARY, {"--seeds", "2", "--levels", "4-5", "--json", "--jobs", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 1u) << r.out;
    const auto& levels = r.lines[0]["levels"];
    ASSERT_EQ(levels.size(), 2u) << r.out;
    for (int i = 0; i < 2; ++i) {
        const auto& level = levels[static_cast<std::size_t>(i)];
        EXPECT_EQ(level["level"], 4 + i);
        EXPECT_EQ(level["seeds"], 2);
        const double winRate = level["winRate"];
        // The bounds hold however the bot plays, so retuning a level does not break the test. Out
        // of two seeds there can be at most two wins with three stars.
        EXPECT_GE(winRate, 0.0);
        EXPECT_LE(winRate, 1.0);
        EXPECT_GT(level["meanScore"].get<double>(), 0.0);
        EXPECT_TRUE(level["meanStars"].is_number());
        EXPECT_LE(level["threeStarWins"].get<int>(), 2);
        EXPECT_EQ(level["failures"], 0);
    }
}

TEST(LevelsTest, TheCheckerRefusesBadOptions) {
    // In turn: a count of zero, a range that runs backwards, an unknown bot, an option without its
    // value and an unknown option. Each must end with exit code 2 and a message on the error
    // stream.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--seeds", "0"}, {"--levels", "5-4"}, {"--bot", "clever"}, {"--seeds"}, {"--frobnicate", "1"}}) {
        const RunResult r = RunProgram(LEVELCHECK_BINARY, args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_NE(r.err.find("levelcheck:"), std::string::npos) << r.err;
    }
}
