// Every text fits its box, on every scene, as the runner's objects dump gives them: the text's
// drawn width (the font's advances, as the backends draw it) within its own rect; within the
// panel it sits on (the nearest ancestor with an image, or a backdrop image filling an
// ancestor) when it stands inside that panel's height; and, on a scrolled map, within the
// map's content.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

constexpr double SLACK = 1;  // pixels of rounding

struct Box {
    double x0, y0, x1, y1;
};

Box BoxOf(const nlohmann::json& rect) {
    const double x = rect[0].get<double>();
    const double y = rect[1].get<double>();
    return {x, y, x + rect[2].get<double>(), y + rect[3].get<double>()};
}

bool HasComponent(const nlohmann::json& object, const char* type) {
    for (const auto& c : object["components"]) {
        if (c == type) return true;
    }
    return false;
}

bool SameBox(const Box& a, const Box& b) {
    return std::abs(a.x0 - b.x0) < SLACK && std::abs(a.x1 - b.x1) < SLACK && std::abs(a.y0 - b.y0) < SLACK &&
           std::abs(a.y1 - b.y1) < SLACK;
}

class TextCheck {
public:
    explicit TextCheck(const nlohmann::json& objects) : m_objects(objects) {}

    // Every fault of the scene's texts, one line each.
    std::vector<std::string> Faults() {
        std::vector<std::string> faults;
        for (std::size_t i = 0; i < m_objects.size(); ++i) {
            const nlohmann::json& o = m_objects[i];
            m_path.resize(o["depth"].get<std::size_t>());
            m_path.push_back(i);
            if (!o.contains("textWidth") || o["textWidth"].get<double>() <= 0 || o["rect"].is_null()) continue;
            Check(o, faults);
        }
        return faults;
    }

private:
    void Check(const nlohmann::json& o, std::vector<std::string>& faults) const {
        const std::string name = o["name"].get<std::string>();
        const Box own = BoxOf(o["rect"]);
        const double width = o["textWidth"].get<double>();
        if (width > own.x1 - own.x0 + SLACK) {
            faults.push_back(name + " is " + std::to_string(width) + " px wide in a box of " + std::to_string(own.x1 - own.x0));
        }
        const std::string align = o["textAlign"].get<std::string>();
        const double x0 = align == "Left" ? own.x0 : align == "Right" ? own.x1 - width : (own.x0 + own.x1 - width) / 2;
        const double mid = (own.y0 + own.y1) / 2;
        if (const Box* panel = PanelOf(); panel && mid > panel->y0 && mid < panel->y1) {
            if (x0 < panel->x0 - SLACK || x0 + width > panel->x1 + SLACK) faults.push_back(name + " crosses the edge of its panel");
        }
        if (const Box* content = ScrolledContent(); content && (own.y0 < content->y0 - SLACK || own.y1 > content->y1 + SLACK)) {
            faults.push_back(name + " runs off the end of the map");
        }
    }

    // The nearest ancestor with an image, or whose first child is an image filling it.
    const Box* PanelOf() const {
        for (std::size_t d = m_path.size() - 1; d-- > 0;) {
            const nlohmann::json& a = m_objects[m_path[d]];
            if (a["rect"].is_null()) continue;
            m_box = BoxOf(a["rect"]);
            if (HasComponent(a, "Image") && m_box.x1 - m_box.x0 < 540 - SLACK) return &m_box;
            const std::size_t next = m_path[d] + 1;
            if (next < m_objects.size() && m_objects[next]["depth"] == a["depth"].get<int>() + 1 &&
                HasComponent(m_objects[next], "Image") && !m_objects[next]["rect"].is_null() &&
                SameBox(BoxOf(m_objects[next]["rect"]), m_box) && m_path[d + 1] != next)
                return &m_box;
        }
        return nullptr;
    }

    // The content of the scroll view the text is in: the view's first child.
    const Box* ScrolledContent() const {
        for (std::size_t d = 0; d + 1 < m_path.size(); ++d) {
            if (HasComponent(m_objects[m_path[d]], "ScrollRect")) {
                m_box = BoxOf(m_objects[m_path[d + 1]]["rect"]);
                return &m_box;
            }
        }
        return nullptr;
    }

    const nlohmann::json& m_objects;
    std::vector<std::size_t> m_path;  // the indices of the object's ancestors and itself
    mutable Box m_box{};
};

std::vector<std::string> Scenes() {
    std::vector<std::string> scenes = {"Start", "Main", "Shop", "Credit", "WorldVerbs", "World1",
                                       "World2", "Gift", "LifeGift", "Final"};
    for (int n = 1; n <= 50; ++n) scenes.push_back("Level " + std::to_string(n));
    return scenes;
}

}  // namespace

TEST(TextFitRunnerTest, EveryTextFitsItsBoxOnEveryScene) {
    for (const std::string& scene : Scenes()) {
        SCOPED_TRACE(scene);
        TempDir data;
        std::string script = R"({"step":"load","scene":")" + scene + R"("})" "\n" R"({"step":"seconds","s":2})" "\n"
                             R"({"step":"dump","what":"objects"})" "\n";
        // A level again in play, with its HUD's clock or moves counting.
        if (scene.starts_with("Level ")) {
            script += R"({"step":"click","object":"MessageButton"})" "\n" R"({"step":"seconds","s":3})" "\n"
                      R"({"step":"dump","what":"objects"})" "\n";
        }
        const RunResult r = RunOrbita({"--headless", "--data-dir", data.Path().string()}, script);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        for (const auto& line : r.lines) {
            for (const std::string& fault : TextCheck(line["objects"]).Faults()) ADD_FAILURE() << fault;
        }
    }
}

TEST(TextFitRunnerTest, TheObjectsDumpGivesATextsDrawnWidthAndAlignment) {
    TempDir data;
    const RunResult r = RunOrbita({"--headless", "--data-dir", data.Path().string()},
                                  R"({"step":"load","scene":"Start"})" "\n" R"({"step":"dump","what":"objects"})" "\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    bool seen = false;
    for (const auto& o : r.lines.at(0)["objects"]) {
        if (o["name"] != "PlayText") continue;
        seen = true;
        // "Jugar" in DejaVu Sans Bold at 40 px: its advances sum to 2.97 em.
        EXPECT_NEAR(o["textWidth"].get<double>(), 118.7, 0.5) << o;
        EXPECT_EQ(o["textAlign"], "Center");
    }
    EXPECT_TRUE(seen) << r.out;
}
