// Every screen the player can reach is laid out for a finger on a 360 px wide phone, where the
// 540 px wide logical screen shows at 2/3, as short as 9:16 (960) and as tall as 9:21 (1260,
// with a notch and a home bar): a button takes at least 44 CSS px each way and a text at least
// 12 CSS px of font, lies inside the safe area, and a tap at its centre reaches that very button. Each
// screen is checked as it opens and once more after each of its buttons is tapped, so the
// panels and windows that a tap opens are checked as shown.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/DrawList.h"
#include "engine/core/PointerDispatcher.h"
#include "engine/platform/FakeClock.h"
#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/DeveloperOnly.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "game/GameComponents.h"

namespace {

constexpr float PHONE_SCALE = 2.0f / 3.0f;
constexpr float MIN_TARGET = 44 / PHONE_SCALE;
constexpr float MIN_FONT = 12 / PHONE_SCALE;
constexpr double STEP = 1.0 / 60.0;
// The shortest screen, and the tallest with insets a notched phone gives.
const engine::Screen SCREENS[] = {{}, {.height = 1260, .safeTop = 90, .safeBottom = 60}};

bool IsForDevelopers(const engine::GameObject& o) {
    for (const engine::Transform* t = &o.GetTransform(); t; t = t->Parent()) {
        if (t->GetGameObject().GetComponent<engine::DeveloperOnly>()) return true;
    }
    return false;
}

bool IsWithin(const engine::GameObject& o, const engine::GameObject* root) {
    for (const engine::Transform* t = &o.GetTransform(); t; t = t->Parent()) {
        if (&t->GetGameObject() == root) return true;
    }
    return root == nullptr;
}

bool TakesPointer(const engine::GameObject& o) {
    return std::ranges::any_of(o.Components(), [](const auto& c) { return c->WantsPointer(); });
}

// What a press may land on for this button: the graphics that answer rays on its object and
// below it, down to the next object that takes pointer events itself.
std::vector<const engine::Graphic*> HitGraphics(const engine::GameObject& button) {
    std::vector<const engine::Graphic*> found;
    std::vector<const engine::GameObject*> open{&button};
    while (!open.empty()) {
        const engine::GameObject* o = open.back();
        open.pop_back();
        for (const engine::Graphic* g : o->GetComponents<engine::Graphic>()) {
            if (g->raycastTarget && g->GetRectTransform()) found.push_back(g);
        }
        for (const engine::Transform* child : o->GetTransform().Children()) {
            if (!TakesPointer(child->GetGameObject())) open.push_back(&child->GetGameObject());
        }
    }
    return found;
}

engine::Rect Bounds(const std::vector<const engine::Graphic*>& graphics) {
    float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const engine::Graphic* g : graphics) {
        const engine::Rect r = g->GetRectTransform()->ScreenRect();
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.w);
        bottom = std::max(bottom, r.y + r.h);
    }
    if (graphics.empty()) return {};
    return {left, top, right - left, bottom - top};
}

// A modal panel's dim: a graphic over the whole screen that keeps the screen below from taps.
bool IsModalDim(const engine::GameObject& o) {
    return std::ranges::any_of(o.GetComponents<engine::Graphic>(), [](const engine::Graphic* g) {
        const engine::RectTransform* rt = g->GetRectTransform();
        if (!g->raycastTarget || !rt) return false;
        const engine::Rect r = rt->ScreenRect();
        const float height = rt->GetEngine().GetInput().GetScreen().height;
        return r.x <= 0 && r.y <= 0 && r.x + r.w >= engine::Screen::WIDTH && r.y + r.h >= height;
    });
}

// Whether what a tap at a button reaches belongs to an open panel over it: a panel with a dim, or
// the dim itself, that does not hold the button.
bool IsBehindAPanel(const engine::GameObject& button, const engine::GameObject& hit) {
    for (const engine::Transform* t = &hit.GetTransform(); t; t = t->Parent()) {
        const engine::GameObject& o = t->GetGameObject();
        if (IsWithin(button, &o)) return false;
        const bool dimmed = IsModalDim(o) || std::ranges::any_of(o.GetTransform().Children(), [](const auto* c) {
                                return IsModalDim(c->GetGameObject());
                            });
        if (dimmed) return true;
    }
    return false;
}

// A label's size as drawn; a panel waiting shrunk to nothing shows its labels at their own size.
float DrawnFontSize(const engine::Text& text) {
    const float scale = std::abs(text.GetRectTransform() ? text.GetRectTransform()->ScreenScale().y : 1.0f);
    return scale > 0 ? text.fontSize * scale : text.fontSize;
}

std::vector<std::string> ScreensOfTheBuild() {
    std::ifstream in(std::string(ORBITA_ASSETS_DIR) + "/build.json");
    const auto build = nlohmann::json::parse(in);
    std::vector<std::string> screens;
    for (const char* list : {"scenes", "named"}) {
        for (const auto& name : build[list]) screens.push_back(name);
    }
    return screens;
}

class FingerSizedScreensTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { Fresh(); }
    void Fresh() {
        e.reset();
        e = std::make_unique<engine::Engine>(
            engine::EngineConfig{.assetsDir = ORBITA_ASSETS_DIR, .seed = 1, .echoLog = false});
        engine::RegisterUiComponents(e->Registry());
        orbita::RegisterGameComponents(e->Registry());
        e->GetInput().SetScreen(screen);
        store = engine::SettingsStore::OpenInMemory(storeLog);
        e->SetService<engine::SettingsStore>(store.get());
        e->SetService<engine::Clock>(&clock);
    }
    // Long enough for a screen's opening panels to pop and settle.
    void Settle() {
        for (int i = 0; i < 240; ++i) {
            clock.Advance(STEP);
            e->Step(STEP);
        }
    }
    // Checks every button and text of the loaded screens (or of `root` alone), shown or waiting
    // to show; a text that shows empty is a spacer with nothing to read.
    void CheckEveryControl(const engine::GameObject* root = nullptr) {
        for (const auto& object : e->ActiveScene().Objects()) {
            const engine::GameObject& o = *object;
            if (o.IsDestroyed() || IsForDevelopers(o) || !IsWithin(o, root)) continue;
            for (const engine::Text* text : o.GetComponents<engine::Text>()) {
                if (text->text.empty() && o.ActiveInHierarchy()) continue;
                EXPECT_GE(DrawnFontSize(*text), MIN_FONT - 0.01f) << o.Name() << " \"" << text->text << "\"";
            }
            const auto* button = o.GetComponent<engine::Button>();
            if (!button) continue;
            const auto graphics = HitGraphics(o);
            const engine::Rect area = Bounds(graphics);
            EXPECT_GE(area.w, MIN_TARGET - 0.01f) << o.Name() << " is too narrow for a finger";
            EXPECT_GE(area.h, MIN_TARGET - 0.01f) << o.Name() << " is too low for a finger";
            ExpectInsideTheSafeArea(o, area);
            if (!button->IsInteractable() || graphics.empty()) continue;
            const engine::Vec2 centre{area.x + area.w / 2, area.y + area.h / 2};
            // Rays switched off over it (a canvas group while a panel or a prize shows): not a tap now.
            if (std::ranges::none_of(graphics, [&](const engine::Graphic* g) { return g->HitTest(centre); })) continue;
            const engine::GameObject* hit = e->Pointer().UiHit(centre);
            const std::string reached = hit ? hit->Name() : std::string("nothing");
            if (hit && IsBehindAPanel(o, *hit)) continue;
            while (hit && !TakesPointer(*hit)) {
                const engine::Transform* parent = hit->GetTransform().Parent();
                hit = parent ? &parent->GetGameObject() : nullptr;
            }
            // A button of its own laid over the whole of it (a shop "+" on a spent booster) takes the tap.
            if (hit && hit != &o && IsWithin(*hit, &o)) continue;
            EXPECT_EQ(hit, &o) << "a tap at the centre of " << o.Name() << " reaches " << reached;
        }
    }

    // A button shown (not one waiting off the screen to slide in) keeps clear of the notch and
    // the home bar.
    void ExpectInsideTheSafeArea(const engine::GameObject& o, const engine::Rect& area) const {
        const engine::Screen& s = e->GetInput().GetScreen();
        // A dim that closes its window when tapped covers the whole screen by design.
        const bool shown = o.ActiveInHierarchy() && area.y + area.h > 0 && area.y < s.height && !IsModalDim(o);
        if (!shown) return;
        EXPECT_GE(area.y, s.safeTop - 0.5f) << o.Name() << " reaches under the notch";
        EXPECT_LE(area.y + area.h, s.height - s.safeBottom + 0.5f) << o.Name() << " reaches under the home bar";
        EXPECT_GE(area.x, -0.5f) << o.Name();
        EXPECT_LE(area.x + area.w, engine::Screen::WIDTH + 0.5f) << o.Name();
    }

    engine::Screen screen;
    engine::FakeClock clock{engine::Clock::UNIX_EPOCH_TICKS + 1'800'000'000LL * engine::Clock::TICKS_PER_SECOND};
    engine::Log storeLog;
    std::unique_ptr<engine::SettingsStore> store;
    std::unique_ptr<engine::Engine> e;
};

TEST_P(FingerSizedScreensTest, HasButtonsAFingerHitsAndTextsAPhoneReads) {
    for (const engine::Screen& s : SCREENS) {
        SCOPED_TRACE("a screen " + std::to_string(s.height) + " tall");
        screen = s;
        Fresh();
        ASSERT_TRUE(e->LoadSceneNow(GetParam()));
        Settle();
        CheckEveryControl();
        // The buttons a player can tap now, by their place in the scene: a fresh load lays the same.
        std::vector<size_t> tappable;
        const auto& objects = e->ActiveScene().Objects();
        for (size_t i = 0; i < objects.size(); ++i) {
            const auto* button = objects[i]->GetComponent<engine::Button>();
            if (button && button->IsInteractable() && !IsForDevelopers(*objects[i])) tappable.push_back(i);
        }
        for (size_t i : tappable) {
            Fresh();
            ASSERT_TRUE(e->LoadSceneNow(GetParam()));
            Settle();
            engine::GameObject& tapped = *e->ActiveScene().Objects().at(i);
            SCOPED_TRACE("after a tap on " + tapped.Name());
            tapped.GetComponent<engine::Button>()->Click();
            Settle();
            // A tap that leads to another screen is that screen's own case.
            if (e->ActiveScene().Name() == GetParam()) CheckEveryControl();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreenOfTheBuild, FingerSizedScreensTest, ::testing::ValuesIn(ScreensOfTheBuild()),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::erase(name, ' ');
                             return name;
                         });

// The services' own screens open over the menu.
class FingerSizedServiceScreensTest : public FingerSizedScreensTest {};

TEST_P(FingerSizedServiceScreensTest, HasButtonsAFingerHitsAndTextsAPhoneReads) {
    for (const engine::Screen& s : SCREENS) {
        SCOPED_TRACE("a screen " + std::to_string(s.height) + " tall");
        screen = s;
        Fresh();
        ASSERT_TRUE(e->LoadSceneNow("Main"));
        Settle();
        const engine::GameObject* shown = e->Instantiate(GetParam(), {});
        ASSERT_NE(shown, nullptr);
        Settle();
        CheckEveryControl(shown);
    }
}

// A phone's back closes the screen, and the menu beneath stays.
TEST_P(FingerSizedServiceScreensTest, BackClosesItOverTheMenu) {
    ASSERT_TRUE(e->LoadSceneNow("Main"));
    Settle();
    ASSERT_NE(e->Instantiate(GetParam(), {}), nullptr);
    Settle();
    e->GetInput().Queue({.type = engine::InputEvent::Type::Back, .pointer = {}});
    Settle();
    EXPECT_EQ(e->Find(GetParam()), nullptr);
    EXPECT_EQ(e->ActiveScene().Name(), "Main");
}

INSTANTIATE_TEST_SUITE_P(OverTheMenu, FingerSizedServiceScreensTest,
                         ::testing::Values("AchievementsScreen", "LeaderboardScreen"));

}  // namespace
