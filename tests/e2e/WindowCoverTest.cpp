// Every window over a screen hides what is behind it: a dimming layer over the whole screen that
// takes the presses, and after it an opaque panel. Read from the scene data, where the windows
// are made; every dimming layer in the data belongs to one of the windows listed here.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

namespace {

// Judges the game's windows in two ways: two tests read the scene and template JSON without
// starting the game, and a third runs the program with click scripts. For the data tests,
// ObjectsOf flattens a file's object tree into a list in draw order, IndexOf finds a window's dim
// and panel there, and CoversTheScreen and Opacity measure them. Both tests share the Windows
// table, one checking each row against the data, the other checking that each dim in the data has
// a row. The parsed files and sprite tables stay in function statics for the whole run.
const std::filesystem::path& Assets() {
    // The three parent_path steps climb from this source file to tests/e2e, to tests and to the
    // project root, so moving the file to another depth breaks the path.
    static const std::filesystem::path root =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
    return root;
}

// A missing or malformed file makes parse throw, so a test fails there instead of going on with
// empty data.
nlohmann::json Read(const std::filesystem::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// Every sprite's look, by name.
const nlohmann::json& Sprites() {
    static const nlohmann::json all = [] {
        nlohmann::json looks = nlohmann::json::object();
        // update merges top-level keys, so a sprite name should stand in one file only:
        // directory_iterator gives no fixed order that would settle a duplicate.
        for (const auto& entry : std::filesystem::directory_iterator(Assets() / "sprites")) looks.update(Read(entry.path()));
        return looks;
    }();
    return all;
}

// Returns the first component of the type, or null. The pointer leads into the object's own JSON
// and lives as long as that does.
const nlohmann::json* ComponentOf(const nlohmann::json& object, const std::string& type) {
    const auto components = object.find("components");
    if (components == object.end()) return nullptr;
    for (const auto& c : *components) {
        if (c.value("type", "") == type) return &c;
    }
    return nullptr;
}

// The opacity an Image draws with, 0 to 1: its sprite's colour alpha times its own colour's.
double Opacity(const nlohmann::json& object) {
    const nlohmann::json* image = ComponentOf(object, "Image");
    // No Image counts as fully transparent, so a window part without one fails the opacity checks.
    if (!image) return 0;
    double alpha = 1;
    if (image->contains("sprite")) {
        // A sprite name that no table holds throws here, while a sprite without a colour counts as
        // opaque white.
        const std::string color = Sprites().at(image->at("sprite").get<std::string>()).value("color", "#FFFFFF");
        // Nine characters mean #RRGGBBAA, with the alpha in the last two: "#000000CC" gives 204 /
        // 255 = 0.8. The shorter #RRGGBB keeps alpha at 1.
        if (color.size() == 9) alpha = std::stoi(color.substr(7, 2), nullptr, 16) / 255.0;
    }
    // The Image's own colour is an array with alpha at index 3; 0.5 there over a sprite at 0.8
    // gives 0.4.
    if (image->contains("color")) alpha *= image->at("color").at(3).get<double>();
    return alpha;
}

// Goes by the sprite's name alone, so another dimming sprite must be added here before the data
// test can notice its objects.
bool IsDim(const nlohmann::json& object) {
    const nlohmann::json* image = ComponentOf(object, "Image");
    if (!image || !image->contains("sprite")) return false;
    const std::string sprite = image->at("sprite").get<std::string>();
    return sprite == "dim" || sprite == "screen_dim" || sprite == "fader";
}

// Depth first, each object before its children, as the canvas draws them.
void Flatten(const nlohmann::json& object, std::vector<const nlohmann::json*>& out) {
    out.push_back(&object);
    if (const auto children = object.find("children"); children != object.end()) {
        for (const auto& child : *children) Flatten(child, out);
    }
}

std::vector<const nlohmann::json*> ObjectsOf(const std::string& file) {
    // Kept for the run: the pointers handed out outlive the call.
    static std::map<std::string, nlohmann::json> kept;
    // try_emplace adds an entry only for a file not asked for yet, and a std::map does not move
    // its entries when others are added, so earlier pointers hold.
    auto [at, added] = kept.try_emplace(file);
    if (added) at->second = Read(Assets() / file);
    std::vector<const nlohmann::json*> out;
    const nlohmann::json& held = at->second;
    // A scene lists its root objects under "objects"; a template is itself the single root.
    if (held.contains("objects")) {
        for (const auto& o : held["objects"]) Flatten(o, out);
    } else {
        Flatten(held, out);
    }
    return out;
}

// With a repeated name the one drawn first wins; -1 means there is none.
int IndexOf(const std::vector<const nlohmann::json*>& objects, const std::string& name) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->value("name", "") == name) return static_cast<int>(i);
    }
    return -1;
}

// Over the whole 540 × 960 screen: stretched to its parent's corners (a canvas-wide parent), or
// a centred rect larger than any screen.
bool CoversTheScreen(const nlohmann::json& object) {
    const nlohmann::json* rect = ComponentOf(object, "RectTransform");
    if (!rect) return false;
    // An anchor left out counts as the centre, 0.5, and so does not pass as stretched. The JSON
    // library compares 0 and 0.0 as equal.
    if (rect->value("anchorMin", nlohmann::json::array({0.5, 0.5})) == nlohmann::json::array({0, 0}) &&
        rect->value("anchorMax", nlohmann::json::array({0.5, 0.5})) == nlohmann::json::array({1, 1}))
        return true;
    // The sizes asked for are twice 540 × 960 each way. A missing sizeDelta counts as 0 × 0 and
    // fails.
    const nlohmann::json size = rect->value("sizeDelta", nlohmann::json::array({0, 0}));
    return size[0].get<double>() >= 1080 && size[1].get<double>() >= 1920;
}

// The file is relative to the assets folder, with forward slashes; dim and panel are object names
// inside it.
struct Window {
    std::string file;
    std::string dim;
    std::string panel;
};

// One dim may serve several rows, as ScreenFader does for three panels. A new window with a dim
// needs its row here.
const std::vector<Window>& Windows() {
    static const std::vector<Window> all = {
        {"scenes/Main.json", "SettingsPanel", "SettingsWindow"},
        {"templates/AchievementsScreen.json", "AchievementsScreen", "AchievementsScreenWindow"},
        {"templates/LeaderboardScreen.json", "LeaderboardScreen", "LeaderboardScreenWindow"},
        {"scenes/Shop.json", "LivesPanelDim", "LivesPanelWindow"},
        {"scenes/Shop.json", "BoostersPanelDim", "BoostersPanelWindow"},
        {"scenes/Shop.json", "CoinsPanelDim", "CoinsPanelWindow"},
        {"scenes/Shop.json", "SettingsPanelDim", "SettingsPanelWindow"},
        {"scenes/Shop.json", "ConfirmPanelDim", "ConfirmPanelWindow"},
        {"templates/LevelHud.json", "ScreenFader", "BackgroundInit"},
        {"templates/LevelHud.json", "ScreenFader", "BackgroundWin"},
        {"templates/LevelHud.json", "ScreenFader", "BackgroundLose"},
        {"templates/LevelHud.json", "BackgroundExit", "ExitPanel"},
        {"templates/LevelHud.json", "BoosterBuyDim", "BoosterBuyWindow"},
        {"templates/LevelHud.json", "CoinWindowDim", "CoinWindowPanel"},
        {"scenes/Gift.json", "PrizeMenu", "PrizeWindow"},
        {"scenes/LifeGift.json", "PrizeMenu", "PrizeWindow"},
    };
    return all;
}

}  // namespace

TEST(WindowCoverTest, EachWindowHasAnOpaquePanelOverADimThatTakesThePresses) {
    for (const Window& w : Windows()) {
        SCOPED_TRACE(w.file + ": " + w.panel);
        const auto objects = ObjectsOf(w.file);
        const int dim = IndexOf(objects, w.dim);
        const int panel = IndexOf(objects, w.panel);
        // These two must be ASSERTs: an index of -1 cast to size_t would read far outside the list
        // below.
        ASSERT_GE(dim, 0) << "no " << w.dim;
        ASSERT_GE(panel, 0) << "no " << w.panel;
        const nlohmann::json& dimObject = *objects[static_cast<std::size_t>(dim)];
        EXPECT_TRUE(CoversTheScreen(dimObject)) << w.dim << " leaves part of the screen undimmed";
        EXPECT_GE(Opacity(dimObject), 0.8) << w.dim << " hardly dims";
        // The level's fader takes the presses once it fades on (ScreenFader::catchesPresses).
        const nlohmann::json* fader = ComponentOf(dimObject, "ScreenFader");
        // Either way of taking presses is enough, and an Image that says nothing about
        // raycastTarget counts as taking them.
        EXPECT_TRUE(ComponentOf(dimObject, "Image")->value("raycastTarget", true) ||
                    (fader && fader->value("catchesPresses", false)))
            << w.dim << " lets presses through to the screen";
        // The list is in draw order, so a higher index lies on top.
        EXPECT_GT(panel, dim) << w.panel << " is drawn under its dim";
        EXPECT_DOUBLE_EQ(Opacity(*objects[static_cast<std::size_t>(panel)]), 1.0) << w.panel << " shows what is behind it";
    }
}

TEST(WindowCoverTest, EveryDimInTheDataBelongsToAListedWindow) {
    for (const char* folder : {"scenes", "templates"}) {
        for (const auto& entry : std::filesystem::directory_iterator(Assets() / folder)) {
            // Built in the same form as Window::file, since the two are compared as plain strings.
            const std::string file = std::string(folder) + "/" + entry.path().filename().string();
            for (const nlohmann::json* object : ObjectsOf(file)) {
                if (!IsDim(*object)) continue;
                const std::string name = object->value("name", "");
                bool listed = false;
                for (const Window& w : Windows()) listed = listed || (w.file == file && w.dim == name);
                EXPECT_TRUE(listed) << file << ": the dim " << name << " covers no listed window";
            }
        }
    }
}

TEST(WindowCoverTest, TheLevelsFaderTakesThePressesUnderItsWindowsButNotFromTheLevelsBackButton) {
    // Level 2 counts seconds: left to run out, it ends at its lose window.
    const std::string start = "{\"step\":\"frames\",\"n\":30}\n";
    struct Case {
        std::string script;
        int exitCode;
        std::string says;
    };
    // The first two cases expect the click on PauseButton to be refused, once after the level's
    // time has run out and once with the opening message still up. In the last, the click on
    // MapButton gets through and the scene dump names World1. The backslash in the expected text
    // is there because the printed line carries its quotes escaped.
    for (const Case& c : {
             Case{start + R"({"step":"click","object":"MessageButton"})" "\n" R"({"step":"seconds","s":70})" "\n"
                  R"({"step":"click","object":"PauseButton"})" "\n",
                  2, "lands on the UI object \\\"ScreenFader"},
             Case{start + R"({"step":"click","object":"PauseButton"})" "\n", 2,
                  "lands on the UI object \\\"ScreenFader"},
             Case{start + R"({"step":"click","object":"MapButton"})" "\n" R"({"step":"dump","what":"scene"})" "\n", 0,
                  "\"World1\""},
         }) {
        SCOPED_TRACE(c.says);
        // A new data folder for each case keeps one run's saved progress out of the next.
        testing_support::TempDir data;
        const testing_support::RunResult r = testing_support::RunOrbita(
            {"--headless", "--data-dir", data.Path().string(), "--build-index", "2", "--seed", "3"}, c.script);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}
