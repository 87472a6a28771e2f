// The runner for checks from outside: the objects dump shows what a scene holds, and a call may
// name only the component when one active object carries it.

#include <gtest/gtest.h>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

// No scene is named, so a script that loads none runs on the Start screen. No seed is given
// either, so checks built on this should not depend on chance.
RunResult RunScript(const std::string& script) {
    TempDir data;
    return RunOrbita({"--headless", "--data-dir", data.Path().string()}, script);
}

// Returns the first object of that name, or nullptr when the dump has none, which is how the tests
// check for absence. The pointer leads into `objects`, so the parsed result must stay alive while
// it is used.
const nlohmann::json* Named(const nlohmann::json& objects, const std::string& name) {
    for (const auto& o : objects) {
        if (o["name"] == name) return &o;
    }
    return nullptr;
}

}  // namespace

TEST(ObjectsRunnerTest, TheObjectsDumpListsEveryObjectAfterItsParentOnOneLine) {
    const RunResult r = RunScript(R"({"step":"dump","what":"objects"})"
                                  "\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 1u);
    // Compares the raw output, because nlohmann::json sorts an object's keys when parsing and the
    // order of the members would be lost. rfind with position 0 makes this a check of how the
    // output begins.
    EXPECT_EQ(r.out.rfind(R"({"objects":[{"name":"Main Camera","tag":"MainCamera","scene":"Start","depth":0,)"
                          R"("parent":null,"position":[0.0,0.0,-10.0],"rect":null,"components":["Camera"]},)",
                          0),
              0u)
        << "members in the documented order: " << r.out;

    const nlohmann::json& objects = r.lines[0]["objects"];
    // Each object's parent is the nearest object before it one level up.
    std::vector<std::string> path;
    for (const auto& o : objects) {
        SCOPED_TRACE(o.dump());
        const auto depth = o["depth"].get<std::size_t>();
        // `path` holds the names from the root down to the previous object. A depth beyond its
        // size would mean a skipped level, and the resize below would then fill the gap with empty
        // names.
        ASSERT_LE(depth, path.size()) << "a child comes right after its parent's subtree begins";
        // Drops the previous object's branch down to the new depth, which leaves the parent at the
        // back. For depths 0, 1, 2, 1 the fourth object cuts the path from three names to one, so
        // its parent is the first object. At depth 0 the path is empty, and back() is not called.
        path.resize(depth);
        EXPECT_EQ(o["parent"], depth == 0 ? nlohmann::json() : nlohmann::json(path.back()));
        path.push_back(o["name"]);
    }

    const nlohmann::json* button = Named(objects, "PlayButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ((*button)["components"], nlohmann::json::parse(R"(["RectTransform","Image","Button"])"));
    ASSERT_EQ((*button)["rect"].size(), 4u) << "a UI element shows its rectangle on screen";
    EXPECT_GT((*button)["rect"][2].get<double>(), 0);
    EXPECT_GT((*button)["rect"][3].get<double>(), 0);
    const nlohmann::json* label = Named(objects, "PlayText");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ((*label)["parent"], "PlayButton");
    EXPECT_EQ((*label)["depth"], (*button)["depth"].get<int>() + 1);
}

TEST(ObjectsRunnerTest, SwitchedOffObjectsAndTheirChildrenAreLeftOutAndKeptObjectsComeLast) {
    // A level won before hides the coin mark of its goal window.
    const RunResult r = RunScript(R"({"step":"setInt","key":"Level 1win","value":1}
{"step":"load","scene":"Level 1"}
{"step":"frames","n":1}
{"step":"dump","what":"objects"}
{"step":"dump","what":"object","object":"GiftCoin"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const nlohmann::json& objects = r.lines.at(0)["objects"];
    // Asking for the object by name still finds it and reports it inactive. This shows that it is
    // missing from the list because it is switched off, not because the scene lacks it.
    ASSERT_EQ(r.lines.at(1)["object"]["active"], false);
    EXPECT_EQ(Named(objects, "GiftCoin"), nullptr);
    // The text is checked as well as its parent, since switching off an object must take its
    // children out of the list. GoalText below shows that the rest of the window is still listed.
    EXPECT_EQ(Named(objects, "GiftCoinText"), nullptr);
    EXPECT_NE(Named(objects, "GoalText"), nullptr);
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(objects.front()["scene"], "Level 1");
    EXPECT_EQ(objects.back()["name"], "BackgroundMusic");
    EXPECT_EQ(objects.back()["scene"], "DontDestroyOnLoad");
}

// The call works when exactly one active object carries the component. Both other outcomes are
// covered: several candidates and none, each refused with the count in the message.
TEST(ObjectsRunnerTest, ACallWithoutAnObjectActsOnTheOneActiveObjectWithTheComponent) {
    const RunResult one = RunScript(R"({"step":"load","scene":"Level 1"}
{"step":"frames","n":1}
{"step":"call","component":"MessageWindow","action":"ShowScoreMessage","args":[1234]}
{"step":"dump","what":"text","object":"MessageText"}
)");
    ASSERT_EQ(one.exitCode, 0) << one.out << one.err;
    EXPECT_EQ(one.lines.at(0)["text"]["value"], "Marcador 1234");

    struct Case {
        const char* script;
        const char* error;
    };
    // Both scripts run on the Start screen, so the "found 3" depends on how many active Text
    // objects it holds; adding or removing one there changes the expected message. It has no
    // Board, hence the 0.
    const Case cases[] = {
        {R"({"step":"call","component":"Text","action":"SetText","args":["x"]})",
         R"(line 1: a call without "object" needs one active object with a Text, found 3)"},
        {R"({"step":"call","component":"Board","action":"SetupBoard"})",
         R"(line 1: a call without "object" needs one active object with a Board, found 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const RunResult r = RunScript(std::string(c.script) + "\n");
        EXPECT_EQ(r.exitCode, 2);
        ASSERT_EQ(r.lines.size(), 1u) << r.out;
        EXPECT_EQ(r.lines[0], nlohmann::json({{"error", c.error}}));
    }
}
