// Damaged data files, as a corrupted install or a careless edit leaves them: each one is a load
// error that names the file, the object and the field. The runner says so in one JSON line and
// exits with 2, the desktop game on standard error and exits with 1; neither ever aborts.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/engine/platform/ScopedEnv.h"
#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::TempDir;

namespace {

// A scene that uses a field of every kind, a board that copies three piece templates, a sprite
// and a clip. It loads as it stands; each case damages one thing.
void WriteSoundAssets(const TempDir& assets) {
    // The runs below name no scene, so they load build index 0, which is this entry. The build
    // order cases depend on that.
    assets.Write("build.json", R"({"scenes":["Start"]})");
    // The three pieces and the Dot object share this sprite, so a damaged sprite may be met
    // through any of them. The sprite cases therefore expect only the field and not an object's
    // name.
    assets.Write("sprites/test.json", R"({"dot":{"shape":"circle","size":[1,1]}})");
    // Only the Sound object uses this clip, which lets the clip cases name the object exactly.
    assets.Write("sounds/test.json", R"({"beep":{"synth":"blip","freq":880,"length":0.1}})");
    assets.Write(
        "templates/Tile.json",
        R"({"name":"Tile","components":[{"type":"SpriteRenderer"},{"type":"BoxCollider2D"},{"type":"Tile"}]})");
    // The templates differ only in name and matchValue. Their order gives the item number in an
    // error: PieceA is item 0, PieceC item 2. GamePiece is component 1 in each, which is where the
    // matchValue case points.
    for (const char* kind : {"A", "B", "C"}) {
        assets.Write(
            std::string("templates/Piece") + kind + ".json",
            std::string(R"({"name":"Piece)") + kind +
                R"(","components":[{"type":"SpriteRenderer","sprite":"dot"},{"type":"GamePiece","matchValue":")" +
                kind + R"("}]})");
    }
    // Nothing in the undamaged scene refers to this template. One case puts it in the piece list
    // to show what happens when an entry has no GamePiece.
    assets.Write("templates/Plain.json", R"({"name":"Plain","components":[{"type":"SpriteRenderer"}]})");
    // The cases address this scene by position: object 0 is the camera, 1 the board, 2 the sound
    // and 3 the dot, whose components are the sprite, the collider and the link. Adding or moving
    // an entry here shifts those paths, so they have to be changed together.
    assets.Write("scenes/Start.json", R"({"objects":[
        {"name":"Main Camera","tag":"MainCamera","position":[0,0,-10],
         "components":[{"type":"Camera","orthographicSize":5,"backgroundColor":"#000000"}]},
        {"name":"Board","components":[{"type":"Board","width":3,"height":3,"tileNormalTemplate":"Tile",
         "gamePieceTemplates":["PieceA","PieceB","PieceC"]}]},
        {"name":"Sound","components":[{"type":"AudioSource","clip":"beep","volume":0.5,"loop":false}]},
        {"name":"Dot","id":"dot","active":true,"scale":[1,1],"rotation":0,
         "components":[{"type":"SpriteRenderer","sprite":"dot","color":[1,1,1,1],"sortingOrder":1},
                       {"type":"BoxCollider2D","size":[1,1]},{"type":"SceneLink","sceneName":"Start"}],
         "children":[{"name":"Press","components":[{"type":"Button",
                      "onClick":[{"target":"dot","component":"SceneLink","action":"Load"}]}]}]}
    ]})");
}

// Sets the member at `pointer` of a file's JSON to `value` (JSON text).
void Set(const TempDir& assets, const std::string& file, const std::string& pointer, const std::string& value) {
    std::ifstream in(assets.Path() / file);
    nlohmann::json j = nlohmann::json::parse(in);
    // A text value needs quotes of its own: "1" sets a number, R"("1")" a text. A member the
    // pointer names but the file lacks is created, so a misspelt path adds a new field instead of
    // failing here.
    j[nlohmann::json::json_pointer(pointer)] = nlohmann::json::parse(value);
    assets.Write(file, j.dump());
}

void MakeFolder(const TempDir& assets, const std::string& file) {
    // The file has to go first, because a folder cannot be created over it. The inner folder is
    // made in the same call, so the result is not empty.
    std::filesystem::remove(assets.Path() / file);
    std::filesystem::create_directories(assets.Path() / file / "inside");
}

// Whether `text` holds the parts of `expected` between its "…", in order.
bool Holds(const std::string& text, const std::string& expected) {
    // The mark takes three bytes in UTF-8, so steps over it use its size and not 1.
    constexpr std::string_view GAP = "…";
    std::size_t at = 0;
    // With "a…b" and the text "xaxb", the first part "a" is found at 1 and the search goes on from
    // 2. Then from becomes 1 + 3 = 4, the last part is "b", found at 3, and the answer is true.
    // Text before the first part and after the last is allowed.
    for (std::size_t from = 0;; from += GAP.size()) {
        // When no mark is left, find gives npos; the minimum turns that into the end of the text,
        // so the last part is the rest.
        const std::size_t gap = std::min(expected.find(GAP, from), expected.size());
        const std::string part = expected.substr(from, gap - from);
        // Taking the earliest match is enough, since it leaves the most text for the parts still
        // to come.
        at = text.find(part, at);
        if (at == std::string::npos) return false;
        if (gap == expected.size()) return true;
        at += part.size();
        from = gap;
    }
}

// Nested(2) is "[[]]": well-formed JSON, so only its depth can be at fault.
std::string Nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// One row of the table below. The name also becomes part of the test's name, so it must be unique
// and made of letters, digits or underscores.
struct Damage {
    const char* name;
    // The rows give generic lambdas; called through this type, their parameter becomes a const
    // TempDir.
    std::function<void(const TempDir&)> apply;
    // What the error line holds, from the file on; "…" stands for any text.
    std::string error;

    // GoogleTest finds this by argument lookup and prints the name for a failed case instead of
    // the struct's raw bytes.
    friend void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }
};

// Several values sit just past a limit: 2147483648 is one more than the largest 32-bit int, 1e39
// fits a double but not a float, and 17 << 20 is 17825792 bytes against a limit of 16 MB. A fault
// inside a template is reported as a chain: the scene, object and field that asked for it, then
// the template's own file, object and field.
const Damage DAMAGES[] = {
    {"ObjectNameNotText", [](auto& a) { Set(a, "scenes/Start.json", "/objects/2/name", "1"); },
     R"(scenes/Start.json: object "?", field "name": expected a text)"},
    {"ObjectIdNull", [](auto& a) { Set(a, "scenes/Start.json", "/objects/3/id", "null"); },
     R"(scenes/Start.json: object "Dot", field "id": expected a text)"},
    {"TagNotText", [](auto& a) { Set(a, "scenes/Start.json", "/objects/0/tag", "7"); },
     R"(scenes/Start.json: object "Main Camera", field "tag": expected a text)"},
    {"ActiveNotBool", [](auto& a) { Set(a, "scenes/Start.json", "/objects/3/active", R"("yes")"); },
     R"(scenes/Start.json: object "Dot", field "active": expected true or false)"},
    {"PositionNotNumbers", [](auto& a) { Set(a, "scenes/Start.json", "/objects/0/position/1", R"("up")"); },
     R"(scenes/Start.json: object "Main Camera", field "position": expected [x, y] or [x, y, z]: item 1: expected a number)"},
    {"ScalePastFloat", [](auto& a) { Set(a, "scenes/Start.json", "/objects/3/scale/0", "1e300"); },
     R"(scenes/Start.json: object "Dot", field "scale": expected [x, y] or [x, y, z]: item 0: 1e+300 is too large for a float)"},
    {"RotationNotNumber", [](auto& a) { Set(a, "scenes/Start.json", "/objects/3/rotation", "[]"); },
     R"(scenes/Start.json: object "Dot", field "rotation": expected a number)"},
    {"ChildrenNotList", [](auto& a) { Set(a, "scenes/Start.json", "/objects/3/children", "7"); },
     R"(scenes/Start.json: object "Dot", field "children": expected an array)"},
    {"ComponentsNotList", [](auto& a) { Set(a, "scenes/Start.json", "/objects/2/components", "3"); },
     R"(scenes/Start.json: object "Sound", field "components": expected an array)"},
    {"IntFieldText", [](auto& a) { Set(a, "scenes/Start.json", "/objects/3/components/0/sortingOrder", R"("1")"); },
     R"(scenes/Start.json: object "Dot", field "sortingOrder": expected an integer)"},
    {"IntFieldPastInt",
     [](auto& a) { Set(a, "scenes/Start.json", "/objects/3/components/0/sortingOrder", "2147483648"); },
     R"(scenes/Start.json: object "Dot", field "sortingOrder": 2147483648 is outside the integer range)"},
    {"FloatFieldText", [](auto& a) { Set(a, "scenes/Start.json", "/objects/2/components/0/volume", R"("loud")"); },
     R"(scenes/Start.json: object "Sound", field "volume": expected a number)"},
    {"BoolFieldNumber", [](auto& a) { Set(a, "scenes/Start.json", "/objects/2/components/0/loop", "0"); },
     R"(scenes/Start.json: object "Sound", field "loop": expected true or false)"},
    {"TextFieldNumber", [](auto& a) { Set(a, "scenes/Start.json", "/objects/3/components/2/sceneName", "7"); },
     R"(scenes/Start.json: object "Dot", field "sceneName": expected a text)"},
    {"EnumFieldNumber", [](auto& a) { Set(a, "templates/PieceB.json", "/components/1/matchValue", "2"); },
     R"(scenes/Start.json: object "Board", field "gamePieceTemplates": item 1: template "PieceB" cannot be copied: templates/PieceB.json: object "PieceB", field "matchValue": expected the name of a value)"},
    {"ColourFieldPastFloat",
     [](auto& a) { Set(a, "scenes/Start.json", "/objects/3/components/0/color", "[1,1,-1e39]"); },
     R"(scenes/Start.json: object "Dot", field "color": expected a colour: [r, g, b, a] from 0 to 1 or "#RRGGBB": item 2: -1e+39 is too large for a float)"},
    {"VectorFieldText", [](auto& a) { Set(a, "scenes/Start.json", "/objects/3/components/1/size", R"("big")"); },
     R"(scenes/Start.json: object "Dot", field "size": expected [x, y])"},
    {"SpriteFieldNumber", [](auto& a) { Set(a, "scenes/Start.json", "/objects/3/components/0/sprite", "5"); },
     R"(scenes/Start.json: object "Dot", field "sprite": expected a sprite name)"},
    {"ClipFieldObject", [](auto& a) { Set(a, "scenes/Start.json", "/objects/2/components/0/clip", "{}"); },
     R"(scenes/Start.json: object "Sound", field "clip": expected a clip name)"},
    {"TemplateFieldNumber",
     [](auto& a) { Set(a, "scenes/Start.json", "/objects/1/components/0/tileNormalTemplate", "1"); },
     R"(scenes/Start.json: object "Board", field "tileNormalTemplate": expected a template name)"},
    {"TemplateListText",
     [](auto& a) { Set(a, "scenes/Start.json", "/objects/1/components/0/gamePieceTemplates", R"("PieceA")"); },
     R"(scenes/Start.json: object "Board", field "gamePieceTemplates": expected an array)"},
    {"ReferenceNumber",
     [](auto& a) { Set(a, "scenes/Start.json", "/objects/3/children/0/components/0/onClick/0/target", "5"); },
     R"(scenes/Start.json: object "Press", field "onClick": item 0: expected the id of an object)"},
    {"ActionNotText",
     [](auto& a) { Set(a, "scenes/Start.json", "/objects/3/children/0/components/0/onClick/0/action", "true"); },
     R"(scenes/Start.json: object "Press", field "onClick": item 0: "action": expected a text)"},
    {"ComponentNameNotText",
     [](auto& a) {
         // The right name, but wrapped in a list: a list of one text must not pass for a text.
         Set(a, "scenes/Start.json", "/objects/3/children/0/components/0/onClick/0/component", R"(["SceneLink"])");
     },
     R"(scenes/Start.json: object "Press", field "onClick": item 0: "component": expected a text)"},
    {"TemplateObjectNameNumber", [](auto& a) { Set(a, "templates/PieceA.json", "/name", "1"); },
     R"(scenes/Start.json: object "Board", field "gamePieceTemplates": item 0: template "PieceA" cannot be copied: templates/PieceA.json: object "?", field "name": expected a text)"},
    {"SpriteEntryNotObject", [](auto& a) { a.Write("sprites/test.json", R"({"dot":0})"); },
     R"(field "sprite": unknown sprite "dot" (sprites/test.json: sprite "dot": expected an object))"},
    {"SpriteSizeText", [](auto& a) { Set(a, "sprites/test.json", "/dot/size", R"("big")"); },
     R"(field "sprite": unknown sprite "dot" (sprites/test.json: sprite "dot", field "size": expected [x, y]))"},
    {"ClipEntryNotObject", [](auto& a) { a.Write("sounds/test.json", R"({"beep":2147483648})"); },
     R"(scenes/Start.json: object "Sound", field "clip": unknown clip "beep" (sounds/test.json: clip "beep": expected an object))"},
    {"ClipLengthText", [](auto& a) { Set(a, "sounds/test.json", "/beep/length", R"("short")"); },
     R"(scenes/Start.json: object "Sound", field "clip": unknown clip "beep" (sounds/test.json: clip "beep", field "length": expected a number))"},
    {"PieceListEntryWithoutPiece",
     [](auto& a) { Set(a, "scenes/Start.json", "/objects/1/components/0/gamePieceTemplates/2", R"("Plain")"); },
     R"(scenes/Start.json: object "Board", field "gamePieceTemplates": item 2: template "Plain" has no GamePiece)"},
    {"SceneIsAFolder", [](auto& a) { MakeFolder(a, "scenes/Start.json"); },
     "scenes/Start.json: not a plain file (a folder)"},
    {"SceneIsAFifo",
     [](auto& a) {
         // mkfifo fails when the path exists, so the file is removed first. Opening a fifo for
         // reading normally waits for a writer, so a loader that opened it before checking its
         // kind would hang instead of giving an error.
         std::filesystem::remove(a.Path() / "scenes/Start.json");
         // A failed ASSERT returns from this lambda only; the test that called it goes on.
         ASSERT_EQ(mkfifo((a.Path() / "scenes/Start.json").c_str(), 0644), 0);
     },
     "scenes/Start.json: not a plain file (a fifo)"},
    // Paths of files that could not be read are shown whole, so the folder is found.
    {"TemplateIsAFolder", [](auto& a) { MakeFolder(a, "templates/PieceC.json"); },
     R"(scenes/Start.json: object "Board", field "gamePieceTemplates": item 2: unknown template "PieceC" (…/templates/PieceC.json: not a plain file (a folder)))"},
    {"BuildOrderIsAFolder", [](auto& a) { MakeFolder(a, "build.json"); },
     "No scene at build index 0 (no build order: …/build.json: not a plain file (a folder))"},
    {"BuildOrderEntryNotText", [](auto& a) { a.Write("build.json", R"({"scenes":[0]})"); },
     R"(No scene at build index 0 (no build order: build.json: field "scenes": item 0: expected a text))"},
    {"SceneDeeplyNested", [](auto& a) { a.Write("scenes/Start.json", R"({"objects":)" + Nested(1000000) + "}"); },
     "scenes/Start.json: nested more than 100 levels deep"},
    {"TemplateDeeplyNested",
     [](auto& a) { a.Write("templates/PieceA.json", R"({"name":"PieceA","children":)" + Nested(100000) + "}"); },
     "templates/PieceA.json: nested more than 100 levels deep"},
    {"SceneNotUtf8",
     [](auto& a) {
         // Set can write only valid text, as dump throws on bytes that are not UTF-8. So a word
         // that is easy to find goes in first, and the raw bytes replace it afterwards.
         Set(a, "scenes/Start.json", "/objects/2/name", R"("Sound mark")");
         std::ifstream in(a.Path() / "scenes/Start.json");
         std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
         // Neither 0xFF nor 0xFE can occur anywhere in UTF-8.
         text.replace(text.find("mark"), 4, "\xFF\xFE");
         a.Write("scenes/Start.json", text);
     },
     "scenes/Start.json: not valid JSON at line 1, column "},
    {"SceneHuge",
     [](auto& a) { std::filesystem::resize_file(a.Path() / "scenes/Start.json", std::uintmax_t{17} << 20); },
     "scenes/Start.json: 17825792 bytes, more than the 16 MB a data file may hold"},
};

// GoogleTest builds a new fixture for each case, so every damage is done to its own fresh copy of
// the files and none adds to another. The runner and the desktop game of one case share both
// folders.
class DamagedAssetsTest : public testing::TestWithParam<Damage> {
protected:
    // Runs before the test body, so there is a complete set of files for the damage to change.
    void SetUp() override { WriteSoundAssets(assets); }

    TempDir assets;
    TempDir data;
};

}  // namespace

// The control for the damage cases: if the files were faulty to begin with, an error there would
// not prove that the damage caused it.
TEST(DamagedAssetsFixtureTest, TheUndamagedFilesLoadWithoutAWarning) {
    TempDir assets;
    TempDir data;
    WriteSoundAssets(assets);
    // Has to be set before the run starts, since this is how the run is pointed at the temporary
    // files.
    engine::test::ScopedEnv env("ORBITA_ASSETS", assets.Path().c_str());
    auto r = RunOrbita({"--headless", "--data-dir", data.Path().string()}, R"({"step":"dump","what":"log"})");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 1u) << r.out;
    // A load with warnings still exits with 0, so the log is searched as well. Lines of other
    // levels are allowed.
    for (const auto& line : r.lines[0]["log"]) EXPECT_NE(line["level"], "warning") << line;
}

TEST_P(DamagedAssetsTest, IsALoadErrorNamingTheFileTheObjectAndTheField) {
    const Damage& damage = GetParam();
    // The damage comes after SetUp has written the files and before either program starts, so both
    // meet the same fault.
    damage.apply(assets);
    engine::test::ScopedEnv env("ORBITA_ASSETS", assets.Path().c_str());

    // No script is given, so the load error is the only line to expect.
    auto runner = RunOrbita({"--headless", "--data-dir", data.Path().string()});
    EXPECT_EQ(runner.exitCode, 2) << runner.err;
    ASSERT_EQ(runner.lines.size(), 1u) << runner.out;
    // Checked first because value() throws on json that is not an object.
    ASSERT_TRUE(runner.lines[0].is_object()) << "not JSON: " << runner.out;
    const std::string error = runner.lines[0].value("error", "");
    // The fixed opening is checked apart from the damage's own text, which starts only at the file
    // or field at fault.
    EXPECT_TRUE(error.starts_with("start scene not loaded: ")) << error;
    EXPECT_TRUE(Holds(error, damage.error)) << error;

    // The desktop game reads the same data; it needs a window, which SDL can open off screen.
    // The drivers SDL loads at run time leave allocations the leak checker cannot place, as in
    // scripts/e2e-desktop; an abort still shows.
    engine::test::ScopedEnv video("SDL_VIDEODRIVER", "offscreen");
    engine::test::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    // The variable may be unset, and a std::string must not be built from null, so an empty text
    // stands in. The option is added behind a colon, which keeps the ones already set. This comes
    // after the runner's run, so a leak check there is not switched off.
    const char* asan = std::getenv("ASAN_OPTIONS");
    engine::test::ScopedEnv leaks("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str());
    // Leaving out --headless starts the desktop game. The limit of one frame ends the run even if
    // the damaged scene should load after all.
    auto desktop = RunOrbita({"--data-dir", data.Path().string(), "--frames", "1"});
    EXPECT_EQ(desktop.exitCode, 1) << desktop.err;
    // The desktop game words its opening differently from the runner, but the part that names the
    // damage must be the same.
    EXPECT_NE(desktop.err.find("orbita: the start scene could not be loaded: "), std::string::npos) << desktop.err;
    EXPECT_TRUE(Holds(desktop.err, damage.error)) << desktop.err;
}

// The row's name replaces the default number, so a failing case shows which damage it was.
INSTANTIATE_TEST_SUITE_P(EachDamage, DamagedAssetsTest, testing::ValuesIn(DAMAGES),
                         [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST(DamagedAssetsUnreadableTest, AFileThatCannotBeReadIsALoadErrorNamingIt) {
    // Permission bits do not stop root, so the file would load and the test would fail without
    // cause.
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    TempDir assets;
    TempDir data;
    WriteSoundAssets(assets);
    // The file still exists and is still a plain file; only opening it fails. That sets this error
    // apart from the cases with a folder or a fifo.
    std::filesystem::permissions(assets.Path() / "scenes/Start.json", std::filesystem::perms::none);
    engine::test::ScopedEnv env("ORBITA_ASSETS", assets.Path().c_str());
    auto runner = RunOrbita({"--headless", "--data-dir", data.Path().string()});
    EXPECT_EQ(runner.exitCode, 2);
    ASSERT_EQ(runner.lines.size(), 1u) << runner.out;
    // Only the part from the file name to the cause is fixed; the text around it is left open.
    EXPECT_NE(runner.lines[0].value("error", "").find("scenes/Start.json: cannot be read"), std::string::npos)
        << runner.out;
}
