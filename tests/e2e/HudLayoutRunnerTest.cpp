// The level HUD reads right, checked on the rectangles of the objects dump: what one part of the
// HUD must show is neither drawn under another part nor past its window's border.

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::TempDir;

namespace {

struct Rect {
    double x, y, w, h;
    bool Contains(double px, double py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

// The index of the object in the dump's drawing order, and its rectangle.
std::pair<size_t, Rect> Find(const nlohmann::json& dump, const std::string& name) {
    const auto& objects = dump["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]["name"] != name) continue;
        const auto& r = objects[i]["rect"];
        return {i, Rect{r[0], r[1], r[2], r[3]}};
    }
    ADD_FAILURE() << "no " << name << " on screen";
    return {0, Rect{}};
}

// The font size of a text of the HUD template (this file sits in tests/e2e/ of the source tree).
double FontSizeInHud(const std::string& name) {
    const auto path =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets/templates/LevelHud.json";
    std::ifstream in(path);
    const auto hud = nlohmann::json::parse(in);
    double size = 0;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
        if (o.value("name", "") == name) {
            for (const auto& c : o["components"]) {
                if (c["type"] == "Text") size = c["fontSize"];
            }
        }
        for (const auto& child : o.value("children", nlohmann::json::array())) walk(child);
    };
    walk(hud);
    return size;
}

}  // namespace

TEST(HudLayoutRunnerTest, EachBoostersCountBadgeIsDrawnOverItsPlusAndLeavesThePlusClear) {
    TempDir data;
    const auto r = RunOrbita({"--headless", "--data-dir", data.Path().string()}, R"({"step":"load","scene":"Level 13"}
{"step":"frames","n":2}
{"step":"dump","what":"objects"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 1u) << r.out;
    for (const std::string kind : {"One", "Two", "Three"}) {
        SCOPED_TRACE(kind);
        const auto [badgeOrder, badge] = Find(r.lines[0], "Booster" + kind + "CountBadge");
        const auto [plusOrder, plus] = Find(r.lines[0], "Booster" + kind + "ShopPlus");
        EXPECT_GT(badgeOrder, plusOrder) << "a badge drawn before the \"+\" lies under it";
        // The "+" glyph fills the middle third of its button.
        EXPECT_FALSE(badge.Contains(plus.x + plus.w / 2, plus.y + plus.h / 2));
        EXPECT_LE(badge.y + badge.h, plus.y + plus.h / 3 + 1) << "the badge keeps above the glyph";
    }
}

TEST(HudLayoutRunnerTest, TheOutOfTimeCaptionFitsInsideTheLoseWindow) {
    TempDir data;
    const auto r = RunOrbita({"--headless", "--data-dir", data.Path().string()}, R"({"step":"load","scene":"Level 13"}
{"step":"seconds","s":1}
{"step":"click","object":"MessageButton"}
{"step":"seconds","s":2}
{"step":"call","component":"GameManager","action":"AddTime","args":[-1000]}
{"step":"seconds","s":5}
{"step":"dump","what":"text","object":"GoalText"}
{"step":"dump","what":"objects"}
)");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_EQ(r.lines.size(), 2u) << r.out;
    const std::string caption = r.lines[0]["text"]["value"];
    ASSERT_EQ(caption, "Fuera de tiempo!");
    const Rect window = Find(r.lines[1], "BackgroundLose").second;
    const Rect text = Find(r.lines[1], "GoalText").second;
    // The window's border is drawn inside its rectangle; DejaVu Sans glyphs average well under
    // 0.6 em, so a box of that width holds the caption at any scale.
    constexpr double BORDER = 12;
    EXPECT_GE(text.x, window.x + BORDER);
    EXPECT_LE(text.x + text.w, window.x + window.w - BORDER);
    EXPECT_GE(text.w, 0.6 * FontSizeInHud("GoalText") * static_cast<double>(caption.size()));
}
