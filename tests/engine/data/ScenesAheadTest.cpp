// Scenes readied ahead of their loads: parsed once and kept while their file stays as it was,
// the sprites they name noted first, and nothing woken, drawn or changed for the frames to come.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/data/AssetLibrary.h"
#include "tests/engine/core/CoreFixture.h"

using namespace engine;

// Tests readying scenes ahead of their loads, on a small set of assets written anew for each test.
// PrepareAhead does one step per call and returns false once nothing is left; what it readies
// shows in KeepsScene for the parsed files and in SpritesAhead for the order of the sprites.
// SceneData is the way to a single parsed scene, and comparing the pointers it returns shows
// whether a file was parsed again. The later tests compare runs with and without readying, and
// then break a scene to see its load fail.
class ScenesAheadTest : public CoreFixture {
protected:
    // The base SetUp goes first; the files are then in place before a test calls MakeEngine.
    void SetUp() override {
        CoreFixture::SetUp();
        // No scene names the third sprite, so it shows where sprites from the tables alone end up
        // in the order.
        assets.Write("sprites/look.json", R"({"dot":{"shape":"circle"},"ring":{"shape":"ring"},"unused":{}})");
        assets.Write("build.json", R"({"scenes":["First","Second"],"named":["Menu"]})");
        assets.Write("scenes/Menu.json", Scene("Menu", "ring"));
        assets.Write("scenes/First.json", Scene("A", "dot"));
        assets.Write("scenes/Second.json", Scene("B", "ring"));
    }
    // Builds a scene of one object whose Probe carries the sprite's name as its label. Both
    // strings go into the JSON unescaped, so they must not hold quotes or backslashes.
    static std::string Scene(const std::string& name, const std::string& sprite) {
        return R"({"objects":[{"name":")" + name + R"(","components":[{"type":"Probe","label":")" + sprite + R"("}]}]})";
    }
    // Every scene readied; how many steps that took.
    static int PrepareAll(Engine& e) {
        // The last call, which returns false, is not counted.
        int steps = 0;
        while (e.PrepareAhead()) ++steps;
        return steps;
    }
    std::vector<std::string> SpriteNames(const Engine& e) {
        std::vector<std::string> names;
        // The names are looked up through the fixture's own engine, so e has to be that one.
        for (const SpriteRef s : e.SpritesAhead()) names.push_back(engine->Assets().Sprite(s)->name);
        return names;
    }
};

TEST_F(ScenesAheadTest, ASceneIsParsedOnceAndReadAgainOnlyWhenItsFileChanges) {
    Engine& e = MakeEngine();
    std::string error;
    const nlohmann::json* first = e.Assets().SceneData("First", error);
    ASSERT_NE(first, nullptr) << error;
    EXPECT_TRUE(e.Assets().KeepsScene("First"));
    EXPECT_EQ(e.Assets().SceneData("First", error), first) << "kept, not parsed again";
    struct Case {
        const char* what;
        std::string text;
        const char* name;
    };
    for (const Case& c : {Case{"a longer file", Scene("Longer name", "dot"), "Longer name"},
                          Case{"the same size, written later", Scene("Longer nama", "dot"), "Longer nama"}}) {
        SCOPED_TRACE(c.what);
        const auto before = std::filesystem::last_write_time(assets.Path() / "scenes/First.json");
        assets.Write("scenes/First.json", c.text);
        // Two writes in quick succession could get the same time stamp, so it is set a full second
        // ahead. The second case needs this: "Longer name" and "Longer nama" have the same length,
        // and only the time tells the files apart.
        std::filesystem::last_write_time(assets.Path() / "scenes/First.json", before + std::chrono::seconds(1));
        const nlohmann::json* again = e.Assets().SceneData("First", error);
        ASSERT_NE(again, nullptr) << error;
        EXPECT_EQ((*again)["objects"][0]["name"], c.name);
    }
}

TEST_F(ScenesAheadTest, ASceneThatDoesNotReadIsNotKept) {
    Engine& e = MakeEngine();
    std::string error;
    // Puts First among the kept scenes, so its broken file below must also push out a good copy
    // that was already there.
    ASSERT_NE(e.Assets().SceneData("First", error), nullptr);
    struct Case {
        const char* name;
        const char* text;
        const char* says;
    };
    for (const Case& c : {Case{"First", "{\"objects\":[", "not valid JSON"}, Case{"Gone", nullptr, "Gone.json"},
                          Case{"../First", nullptr, "is not a scene name"}}) {
        SCOPED_TRACE(c.name);
        // Cases without a text write no file: one scene is missing, and the other is refused for
        // its name.
        if (c.text) assets.Write(std::string("scenes/") + c.name + ".json", c.text);
        error.clear();
        EXPECT_EQ(e.Assets().SceneData(c.name, error), nullptr);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_FALSE(e.Assets().KeepsScene(c.name));
    }
    // Mended, it reads again.
    assets.Write("scenes/First.json", Scene("Mended", "dot"));
    EXPECT_TRUE(e.LoadSceneNow("First"));
    EXPECT_NE(e.Find("Mended"), nullptr);
}

TEST_F(ScenesAheadTest, TheNamedScenesComeFirstAndTheirSpritesLeadTheOrder) {
    Engine& e = MakeEngine();
    // Nothing is noted until the first step is taken.
    EXPECT_TRUE(e.SpritesAhead().empty());
    ASSERT_TRUE(e.PrepareAhead());
    EXPECT_TRUE(e.Assets().KeepsScene("Menu"));
    EXPECT_FALSE(e.Assets().KeepsScene("First"));
    EXPECT_EQ(SpriteNames(e), (std::vector<std::string>{"ring"}));
    // Menu took the first step, which leaves one each for First and Second.
    EXPECT_EQ(PrepareAll(e), 2);
    EXPECT_TRUE(e.Assets().KeepsScene("First"));
    EXPECT_TRUE(e.Assets().KeepsScene("Second"));
    // Then every other sprite of the tables, once each.
    EXPECT_EQ(SpriteNames(e), (std::vector<std::string>{"ring", "dot", "unused"}));
    EXPECT_FALSE(e.PrepareAhead());
}

TEST_F(ScenesAheadTest, ReadyingAheadWakesNothingAndChangesNoFrame) {
    // Two runs of the same frames, one with every scene readied before its loads.
    std::vector<std::vector<std::string>> journals;
    std::vector<int> draws;
    for (const bool ahead : {false, true}) {
        Engine& e = MakeEngine();
        ASSERT_TRUE(e.LoadSceneNow("First"));
        Frames(2);
        // Clears what loading First wrote, so that anything in the journal after PrepareAll would
        // come from the readying.
        Journal().clear();
        if (ahead) PrepareAll(e);
        EXPECT_TRUE(Journal().empty()) << "a scene built ahead is taken apart unwoken";
        EXPECT_EQ(e.ActiveScene().Name(), "First");
        e.LoadScene("Second");
        Frames(3);
        journals.push_back(Journal());
        // A draw at the end of each run compares the random sources: if readying had used up a
        // number, the two would very likely differ.
        draws.push_back(e.GetRandom().Range(0, 1 << 30));
    }
    EXPECT_EQ(journals[0], journals[1]);
    EXPECT_EQ(draws[0], draws[1]) << "the random source is where it was";
}

TEST_F(ScenesAheadTest, ABadSceneReadiedAheadFailsItsLoadAsBefore) {
    // This is valid JSON, so it can be parsed, but the component type is unknown and the scene
    // cannot be built.
    assets.Write("scenes/Second.json", R"({"objects":[{"name":"B","components":[{"type":"Nope"}]}]})");
    Engine& e = MakeEngine();
    ASSERT_TRUE(e.LoadSceneNow("First"));
    // The loop must come to an end although one of the scenes cannot be built.
    while (e.PrepareAhead()) {
    }
    EXPECT_FALSE(e.LoadSceneNow("Second"));
    EXPECT_NE(e.GetLog().Entries().back().text.find("unknown component type \"Nope\""), std::string::npos);
    // The failed load leaves the scene that was running in place.
    EXPECT_EQ(e.ActiveScene().Name(), "First");
}
