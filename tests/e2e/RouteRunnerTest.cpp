// The route through the game from outside: the start screen, the map, a level won, and the map
// again with the rocket on its way to the next level.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::TempDir;

namespace {

// The data folder comes from the caller, and a new `TempDir` means a player with nothing stored.
// The list is returned by value, so a test can append its own flags, such as `--scene`.
std::vector<std::string> Headless(const TempDir& data) {
    return {"--headless", "--data-dir", data.Path().string(), "--seed", "5"};
}

// The centre of a named object's rectangle in an objects dump.
std::pair<double, double> Centre(const nlohmann::json& dump, const std::string& name) {
    for (const auto& o : dump["objects"]) {
        // An object without a rectangle is skipped, even if its name fits, and the search goes on
        // to the next one of that name.
        if (o["name"] == name && o["rect"].is_array()) {
            const auto& r = o["rect"];
            // The rectangle is x, y, width, height: [100, 200, 40, 60] has its centre at (120,
            // 230).
            return {r[0].get<double>() + r[2].get<double>() / 2, r[1].get<double>() + r[3].get<double>() / 2};
        }
    }
    // A failure that does not stop the test: the caller goes on with (0, 0), so distances reported
    // after this one mean nothing.
    ADD_FAILURE() << name << " is not in the dump";
    return {0, 0};
}

double Distance(std::pair<double, double> a, std::pair<double, double> b) {
    return std::hypot(a.first - b.first, a.second - b.second);
}

bool Has(const nlohmann::json& dump, const std::string& name) {
    for (const auto& o : dump["objects"]) {
        if (o["name"] == name) return true;
    }
    return false;
}

// Whether the object drawn under `name` is faded by a canvas group of its own.
bool IsFaded(const nlohmann::json& dump, const std::string& name) {
    // Looks at the object's own components, not at those of its parents. A name that is not in the
    // dump also gives false, so a false answer says something only where the object is known to be
    // there; for `Rocket`, `Centre` fails if it is not.
    for (const auto& o : dump["objects"]) {
        if (o["name"] != name) continue;
        for (const auto& c : o["components"]) {
            if (c == "CanvasGroup") return true;
        }
    }
    return false;
}

}  // namespace

TEST(RouteRunnerTest, StartToMapToAWonLevelAndBackToTheMapWhereTheRocketFliesOn) {
    TempDir data;
    // The level is won by adding 5000 points through a call, so the route does not hang on how a
    // play goes. The steps are one run of one game, and each dump depends on all the steps before
    // it.
    auto r = RunOrbita(Headless(data), R"({"step":"click","object":"PlayButton"}
{"step":"frames","n":2}
{"step":"dump","what":"scene"}
{"step":"dump","what":"objects"}
{"step":"click","object":"Open1"}
{"step":"seconds","s":1}
{"step":"dump","what":"scene"}
{"step":"click","object":"MessageButton"}
{"step":"seconds","s":1}
{"step":"call","component":"ScoreManager","action":"AddScore","args":[5000]}
{"step":"seconds","s":6}
{"step":"dump","what":"text","object":"MessageText"}
{"step":"click","object":"MapButton"}
{"step":"frames","n":2}
{"step":"dump","what":"scene"}
{"step":"dump","what":"objects"}
{"step":"seconds","s":2}
{"step":"dump","what":"objects"}
{"step":"seconds","s":3}
{"step":"dump","what":"settings"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // One line for each dump, in script order: scene, objects, scene, text, scene, objects,
    // objects, settings. The indexes below follow that order, so a dump added in the middle moves
    // all those after it.
    ASSERT_EQ(r.lines.size(), 8u) << r.out;
    EXPECT_EQ(r.lines[0]["scene"]["name"], "World1") << "a new player's map";
    const auto& fresh = r.lines[1];
    EXPECT_TRUE(Has(fresh, "Open1"));
    EXPECT_FALSE(Has(fresh, "Open2"));
    EXPECT_TRUE(Has(fresh, "Locked2"));
    EXPECT_EQ(r.lines[2]["scene"]["name"], "Level 1");
    EXPECT_EQ(r.lines[3]["text"]["value"], "Nivel Superado");
    EXPECT_EQ(r.lines[4]["scene"]["name"], "World1");

    const auto& back = r.lines[5];
    EXPECT_TRUE(Has(back, "Open2")) << "level 2 is open after the first win of level 1";
    EXPECT_TRUE(Has(back, "Score1"));
    // The rocket set out from level 1's stop, where a copy of it stays, toward level 2's.
    const auto copyStop = Centre(back, "WayPoint1");
    // Measured two frames after the map button is clicked, and again after two more seconds. From
    // 200 units away, the rocket would have to be less than 100 away by then.
    const double early = Distance(Centre(back, "Rocket"), Centre(back, "WayPoint2"));
    const double later = Distance(Centre(r.lines[6], "Rocket"), Centre(r.lines[6], "WayPoint2"));
    EXPECT_LT(later, early * 0.5) << "the rocket closes in on level 2";
    // The two stops must lie well apart, or the rocket's closing in would show little.
    EXPECT_GT(Distance(copyStop, Centre(back, "WayPoint2")), 100.0);
    // The copy is faint, a trace of where the rocket was, so one rocket reads as the rocket.
    EXPECT_TRUE(IsFaded(back, "MapRocket")) << "the copy left at level 1";
    EXPECT_FALSE(IsFaded(back, "Rocket")) << "the map's own rocket";

    const auto& settings = r.lines[7]["settings"];
    // Stored by the win: the run began with an empty folder and never set this key itself.
    EXPECT_EQ(settings["LevelIndex"]["int"], 2);
    EXPECT_TRUE(settings.contains("pointNavigationScrollBar")) << "the map stored where it scrolled to";
}

TEST(RouteRunnerTest, APlayerPastTheLastMapIsTakenFromTheStartScreenToTheLastMap) {
    // One index just past the levels of the last map, and the largest 32-bit int, where adding
    // even 1 would overflow.
    for (int levelIndex : {51, 2147483647}) {
        SCOPED_TRACE(levelIndex);
        TempDir data;
        auto args = Headless(data);
        args.insert(args.end(), {"--scene", "Start"});
        // The number is joined in between two raw strings; for 51 the first step reads
        // {"step":"setInt","key":"LevelIndex","value":51}. It must come before the click, which is
        // what picks the map.
        auto r = RunOrbita(args, R"({"step":"setInt","key":"LevelIndex","value":)" + std::to_string(levelIndex) +
                                     R"(}
{"step":"click","object":"PlayButton"}
{"step":"frames","n":2}
{"step":"dump","what":"scene"}
)");
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        ASSERT_EQ(r.lines.size(), 1u) << r.out;
        EXPECT_EQ(r.lines[0]["scene"]["name"], "World2") << "\"Cargando…\" leads to a map";
    }
}

TEST(RouteRunnerTest, EveryMenuSceneHasAWayBack) {
    struct Case {
        const char* scene;
        const char* button;
        // The scene expected after the click. Besides the ways back, the table holds the ways
        // between the two maps and from the menu to the credits.
        const char* to;
    } cases[] = {{"Main", "BackButton", "Start"},      {"Credit", "BackButton", "Main"},
                 {"WorldVerbs", "BackButton", "Main"}, {"World1", "MenuButton", "Main"},
                 {"World2", "MenuButton", "Main"},     {"World1", "World2Button", "World2"},
                 {"World2", "World1Button", "World1"}, {"Main", "CreditsButton", "Credit"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.button);
        // A new folder for each row, so no row starts with what an earlier one stored.
        TempDir data;
        auto args = Headless(data);
        args.insert(args.end(), {"--scene", c.scene});
        // Each row is a run of its own that starts right in the scene, so a broken button fails
        // its own row and no other. Two frames pass between the click and the dump.
        auto r = RunOrbita(args, std::string(R"({"step":"click","object":")") + c.button + R"("}
{"step":"frames","n":2}
{"step":"dump","what":"scene"}
)");
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        ASSERT_EQ(r.lines.size(), 1u) << r.out;
        EXPECT_EQ(r.lines[0]["scene"]["name"], c.to);
    }
}

TEST(RouteRunnerTest, TheShopButtonOfTheMenuLeavesTheMenuInPlaceWhileThereIsNoShop) {
    TempDir data;
    auto args = Headless(data);
    args.insert(args.end(), {"--scene", "Main"});
    auto r = RunOrbita(args, R"({"step":"click","object":"ShopButton"}
{"step":"frames","n":2}
{"step":"dump","what":"scene"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // With the shop in the build this is the shop; without it the menu stays.
    const std::string scene = r.lines.at(0)["scene"]["name"];
    // Either scene passes, but a click that led anywhere else, or a run that stopped with an
    // error, would fail.
    EXPECT_TRUE(scene == "Shop" || scene == "Main") << scene;
}
