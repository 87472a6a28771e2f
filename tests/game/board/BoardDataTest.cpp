// The board's scene data is checked at load: a size the grids can hold, enough piece kinds for
// the fill to avoid ready-made matches, starting pieces on open cells of their own, and piece
// templates that can really be copied. Each fault refuses the level with a line naming it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "tests/game/board/BoardFixture.h"

using namespace orbita;

class BoardDataTest : public BoardFixture {
protected:
    // Loads an 8 × 8 board whose fields are patched by `patch` (a null member removes one);
    // the refusal's log line, or "" when the scene loaded.
    std::string LoadPatched(const std::string& patch) {
        nlohmann::json board = {{"type", "Board"},
                                {"width", 8},
                                {"height", 8},
                                {"tileNormalTemplate", "Tile"},
                                {"gamePieceTemplates", {"A", "B", "C"}},
                                {"startingTiles", {{{"template", "Obstacle"}, {"x", 1}, {"y", 1}}}}};
        const nlohmann::json changes = nlohmann::json::parse(patch);
        for (const auto& [key, value] : changes.items()) {
            if (value.is_null()) {
                board.erase(key);
            } else {
                board[key] = value;
            }
        }
        const nlohmann::json scene = {{"objects", {{{"name", "Board"}, {"components", {board}}}}}};
        assets.Write("scenes/Second.json", scene.dump());
        MakeEngine();
        if (engine->LoadSceneNow("Second")) return "";
        return engine->GetLog().Entries().back().text;
    }
};

TEST_F(BoardDataTest, BadBoardDataIsRefusedAtLoadNamingTheFieldAndTheEntry) {
    assets.Write("templates/AlsoA.json", R"({"name":"AlsoA","components":[{"type":"GamePiece","matchValue":"A"}]})");
    assets.Write("templates/Broken.json",
                 R"({"name":"Broken","components":[{"type":"GamePiece","matchValue":"Nothing"}]})");
    assets.Write(
        "templates/Cracked.json",
        R"({"name":"Cracked","components":[{"type":"Tile","tileType":"Breakable","breakableValue":-2147483648}]})");
    assets.Write("templates/Plain.json", R"({"name":"Plain","components":[{"type":"SpriteRenderer"}]})");
    struct Case {
        const char* patch;
        const char* error;
    };
    const Case cases[] = {
        {R"({"width":0})", R"(field "width": 0 is outside 1 to 64)"},
        {R"({"width":-3})", R"(field "width": -3 is outside 1 to 64)"},
        {R"({"height":65})", R"(field "height": 65 is outside 1 to 64)"},
        {R"({"width":100000})", R"(field "width": 100000 is outside 1 to 64)"},
        {R"({"height":1000000000000})", R"(field "height": 1000000000000 is outside the integer range)"},
        {R"({"width":1e12})", R"(field "width": expected an integer)"},
        {R"({"height":null})", R"(field "height": 0 is outside 1 to 64 (the default))"},
        {R"({"fillYOffset":2147483647})", R"(field "fillYOffset": 2147483647 is outside 0 to 1000)"},
        {R"({"fillYOffset":-1})", R"(field "fillYOffset": -1 is outside 0 to 1000)"},
        {R"({"startingTiles":[{"template":"Cracked","x":0,"y":0}]})",
         R"(field "startingTiles": item 0: template: template "Cracked" cannot be copied: templates/Cracked.json: object "Cracked", field "breakableValue": -2147483648 is outside 0 to 2147483647)"},
        {R"({"gamePieceTemplates":["A","B"]})",
         R"(field "gamePieceTemplates": pieces of 2 kinds (distinct matchValue); the fill needs at least 3)"},
        {R"({"gamePieceTemplates":["A","B","AlsoA"]})", R"(field "gamePieceTemplates": pieces of 2 kinds)"},
        {R"({"gamePieceTemplates":["A","B",null]})", R"(field "gamePieceTemplates": pieces of 2 kinds)"},
        {R"({"gamePieceTemplates":["A","B","Plain","C"]})",
         R"(field "gamePieceTemplates": item 2: template "Plain" has no GamePiece)"},
        {R"({"gamePieceTemplates":[]})", R"(field "gamePieceTemplates": pieces of 0 kinds)"},
        {R"({"gamePieceTemplates":["A","B","Broken"]})",
         R"(field "gamePieceTemplates": item 2: template "Broken" cannot be copied: templates/Broken.json: object "Broken", field "matchValue": unknown value "Nothing")"},
        {R"({"startingGamePieces":[{"template":"Broken","x":0,"y":0}]})",
         R"(field "startingGamePieces": item 0: template: template "Broken" cannot be copied: templates/Broken.json)"},
        {R"({"startingGamePieces":[{"template":"B","x":2,"y":2},{"template":"B","x":8,"y":2}]})",
         R"(field "startingGamePieces": item 1: "B" at (8,2) is off the board of 8 x 8)"},
        {R"({"startingGamePieces":[{"template":"Gem","x":3,"y":-1}]})",
         R"(field "startingGamePieces": item 0: "Gem" at (3,-1) is off the board of 8 x 8)"},
        {R"({"startingGamePieces":[{"template":"C","x":0,"y":0},{"template":"B","x":1,"y":1}]})",
         R"(field "startingGamePieces": item 1: "B" at (1,1) is on an obstacle)"},
        {R"({"startingGamePieces":[{"template":"C","x":2,"y":0},{"template":"D","x":4,"y":4},{"template":"Gem","x":2,"y":0}]})",
         R"(field "startingGamePieces": item 2: "Gem" at (2,0) is in the cell of item 0)"},
    };
    for (const Case& c : cases) {
        const std::string line = LoadPatched(c.patch);
        EXPECT_NE(line.find(std::string("scenes/Second.json: object \"Board\", ") + c.error), std::string::npos)
            << c.patch << "\n"
            << line;
    }
}

TEST_F(BoardDataTest, LayoutsTheBoardCanTakeLoad) {
    const char* patches[] = {
        R"({"width":1,"height":64,"startingTiles":[]})",
        R"({"width":64,"height":1,"startingTiles":[]})",
        // Three kinds of six templates, empty entries aside.
        R"({"gamePieceTemplates":["A","B",null,"C","A","B"]})",
        // The layout's later tile for the cell is the one it keeps: no obstacle there.
        R"({"startingTiles":[{"template":"Obstacle","x":1,"y":1},{"template":"Tile","x":1,"y":1}],
            "startingGamePieces":[{"template":"B","x":1,"y":1}]})",
        // An entry without a template is skipped, wherever it points.
        R"({"startingGamePieces":[{"x":1,"y":1},{"x":-5,"y":90},{"x":1,"y":1},{"template":"B","x":7,"y":7}]})",
        // An obstacle off the board creates nothing, so it blocks nothing either.
        R"({"startingTiles":[{"template":"Obstacle","x":9,"y":0}],"startingGamePieces":[{"template":"B","x":1,"y":1}]})",
    };
    for (const char* patch : patches) EXPECT_EQ(LoadPatched(patch), "") << patch;
}

namespace {
// Templates that scenes place as objects of their own, and the templates those place in turn: their
// references reach into the scene around them, so they load with it and are never copied alone.
void CollectPlacedTemplates(const nlohmann::json& objects, std::set<std::string>& out) {
    for (const auto& entry : objects) {
        if (entry.contains("template") && out.insert(entry["template"].get<std::string>()).second) {
            std::ifstream in(std::filesystem::path(ORBITA_ASSETS_DIR) / "templates" /
                             (entry["template"].get<std::string>() + ".json"));
            const auto placed = nlohmann::json::parse(in);
            if (placed.contains("children")) CollectPlacedTemplates(placed["children"], out);
        }
        if (entry.contains("children")) CollectPlacedTemplates(entry["children"], out);
    }
}
}  // namespace

TEST(ShippedBoardDataTest, EveryShippedSceneAndEveryTemplateCopiedAloneLoads) {
    engine::Engine e{{.assetsDir = ORBITA_ASSETS_DIR, .seed = 1, .echoLog = false}};
    engine::RegisterUiComponents(e.Registry());
    RegisterGameComponents(e.Registry());
    auto store = engine::SettingsStore::OpenInMemory(e.GetLog());
    e.SetService<engine::SettingsStore>(store.get());
    const std::filesystem::path root = ORBITA_ASSETS_DIR;
    std::set<std::string> placed;
    int scenes = 0;
    for (const auto& file : std::filesystem::directory_iterator(root / "scenes")) {
        const std::string name = file.path().stem().string();
        EXPECT_TRUE(e.LoadSceneNow(name)) << name << ": " << e.GetLog().Entries().back().text;
        std::ifstream in(file.path());
        CollectPlacedTemplates(nlohmann::json::parse(in)["objects"], placed);
        ++scenes;
    }
    EXPECT_GE(scenes, 6);
    int copied = 0;
    for (const auto& file : std::filesystem::directory_iterator(root / "templates")) {
        const std::string name = file.path().stem().string();
        if (placed.contains(name)) continue;
        EXPECT_NE(e.Instantiate(name, {}), nullptr) << name << ": " << e.GetLog().Entries().back().text;
        ++copied;
    }
    EXPECT_GE(copied, 30);
}
