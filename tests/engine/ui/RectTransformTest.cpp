/*
 * Checks where rects land on the screen, against values worked out by hand. Layout runs up from
 * the bottom-left corner while screen rects run down from the top-left, so the expected y is the
 * screen height minus the layout y of the rect's top edge. Two tables of cases share
 * ExpectLaidOut, the second on a tall screen with covered strips at the top and bottom. The tests
 * after them cover header bars, scale about the pivot, SetSize and the way from a screen point to
 * the world.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "UiFixture.h"
#include "engine/core/Camera.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

// Screen: the layout parent is the 540 × 960 screen. Panel: a 200 × 200 rect centred on the
// screen (layout x 170..370, y 380..580), reached through an object without a rect.
enum class Parent { Screen, Panel };

// The size is the anchor span times the parent's size plus sizeDelta, and the pivot sits at the
// matching point between the anchors plus anchoredPosition. For the top bar: width 540 - 20 = 520
// and height 0 + 80; the pivot, on the top edge, is at x 270 and layout y 960 - 10 = 950. That
// gives screen x 270 - 260 = 10 and y 10.
struct LayoutCase {
    const char* name;
    Parent parent;
    Vec2 anchorMin;
    Vec2 anchorMax;
    Vec2 pivot;
    Vec2 anchoredPosition;
    Vec2 sizeDelta;
    Rect expected;  // screen space, y down
};

// One case per line reads as a table.
// clang-format off
const LayoutCase CASES[] = {
    {"centre anchor is a fixed size about the screen centre", Parent::Screen,
     {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},     {100, 50},   {220, 455, 100, 50}},
    {"anchored position moves up in layout, so up on screen", Parent::Screen,
     {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20},   {100, 50},   {230, 435, 100, 50}},
    {"stretched anchors with negative size delta leave margins", Parent::Screen,
     {0, 0},       {1, 1},       {0.5f, 0.5f}, {0, 0},     {-40, -100}, {20, 50, 500, 860}},
    {"top bar: stretched across, pivot on its top edge", Parent::Screen,
     {0, 1},       {1, 1},       {0.5f, 1},    {0, -10},   {-20, 80},   {10, 10, 520, 80}},
    {"bottom-left pivot at the bottom-left anchor", Parent::Screen,
     {0, 0},       {0, 0},       {0, 0},       {30, 40},   {100, 60},   {30, 860, 100, 60}},
    {"top-right pivot at the top-right anchor", Parent::Screen,
     {1, 1},       {1, 1},       {1, 1},       {-10, -10}, {50, 50},    {480, 10, 50, 50}},
    {"nested: stretched along the parent's bottom edge", Parent::Panel,
     {0, 0},       {1, 0},       {0.5f, 0},    {0, 5},     {-20, 30},   {180, 545, 180, 30}},
    {"nested: the parent's full rect", Parent::Panel,
     {0, 0},       {1, 1},       {0.5f, 0.5f}, {0, 0},     {0, 0},      {170, 380, 200, 200}},
};
// clang-format on

class RectTransformTest : public UiFixture, public ::testing::WithParamInterface<LayoutCase> {
protected:
    // Builds the object for one case and compares its rect. Without a panel both parents are null,
    // the item has no rect above it, and it is laid out against the screen.
    void ExpectLaidOut(const LayoutCase& c) {
        GameObject* parent = c.parent == Parent::Panel ? UiObject("Panel", {200, 200}) : nullptr;
        // An object without a rect in between is skipped: the layout parent is the nearest rect.
        GameObject* middle = parent ? E().CreateObject("Plain", parent) : nullptr;
        auto* o = E().CreateObject("Item", middle);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.anchoredPosition;
        rt->sizeDelta = c.sizeDelta;
        const Rect r = rt->ScreenRect();
        EXPECT_FLOAT_EQ(r.x, c.expected.x);
        EXPECT_FLOAT_EQ(r.y, c.expected.y);
        EXPECT_FLOAT_EQ(r.w, c.expected.w);
        EXPECT_FLOAT_EQ(r.h, c.expected.h);
        // The centre is checked against the rect just measured, so the cases need no extra column
        // for it.
        EXPECT_EQ(rt->ScreenCentre(), (Vec2{r.x + r.w / 2, r.y + r.h / 2}));
    }
};

TEST_P(RectTransformTest, LaysOutAgainstItsParentRect) { ExpectLaidOut(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Layouts, RectTransformTest, ::testing::ValuesIn(CASES), [](const auto& info) {
    // GoogleTest takes only letters, digits and underscores in these names, so "top bar:
    // stretched" becomes "top_bar__stretched". Two cases must not end up with the same name.
    std::string name = info.param.name;
    for (char& ch : name) {
        // The cast matters because isalnum is undefined for a negative char.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
});

// A 9:21 phone with a notch and a home bar: 540 × 1260, the top 90 and the bottom 60 covered.
// clang-format off
const LayoutCase TALL_CASES[] = {
    {"a header pinned to the top stays below the notch", Parent::Screen,
     {0, 1},       {1, 1},       {0.5f, 1},    {0, -10},   {-20, 80},   {10, 100, 520, 80}},
    {"a bar pinned to the bottom stays above the home bar", Parent::Screen,
     {0, 0},       {0, 0},       {0, 0},       {30, 40},   {100, 60},   {30, 1100, 100, 60}},
    {"a window stays in the middle of the safe area", Parent::Screen,
     {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},     {100, 50},   {220, 620, 100, 50}},
    {"a background stretches over the whole screen", Parent::Screen,
     {0, 0},       {1, 1},       {0.5f, 0.5f}, {0, 0},     {0, 0},      {0, 0, 540, 1260}},
    {"a scroll view below a 112 px header fills the safe area under it", Parent::Screen,
     {0, 0},       {1, 1},       {0.5f, 0.5f}, {0, -56},   {0, -112},   {0, 202, 540, 998}},
    {"inside a panel the layout is the panel's alone", Parent::Panel,
     {0, 0},       {1, 0},       {0.5f, 0},    {0, 5},     {-20, 30},   {180, 710, 180, 30}},
};
// clang-format on

class TallScreenLayoutTest : public RectTransformTest {};

TEST_P(TallScreenLayoutTest, LaysOutAgainstItsParentRect) {
    // The safe area is 1260 - 90 - 60 = 1110 high, from layout y 60 to 1170, with its middle at
    // 615. A 50 high window there starts at screen y 1260 - 615 - 25 = 620. The background,
    // stretched both ways with no size delta, takes the whole screen instead.
    E().GetInput().SetScreen({.height = 1260, .safeTop = 90, .safeBottom = 60});
    ExpectLaidOut(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Layouts, TallScreenLayoutTest, ::testing::ValuesIn(TALL_CASES), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
});

// A map's header pinned below the notch draws over it as well, its children where they were.
class CoverInsetsTest : public UiFixture {};

TEST_F(CoverInsetsTest, ABarReachesTheScreensEdgeAndLeavesItsChildren) {
    E().GetInput().SetScreen({.height = 1260, .safeTop = 90, .safeBottom = 60});
    for (const bool cover : {false, true}) {
        auto* bar = E().CreateObject("Header");
        auto* rt = bar->AddComponent<RectTransform>();
        rt->anchorMin = {0, 1};
        rt->anchorMax = {1, 1};
        rt->pivot = {0.5f, 1};
        rt->sizeDelta = {0, 112};
        rt->coverInsets = cover;
        auto* child = E().CreateObject("Title", bar)->AddComponent<RectTransform>();
        child->sizeDelta = {100, 40};
        // Covering moves the top edge from 90 up to 0 and leaves the bottom edge at 202, so the
        // height grows from 112 to 202.
        EXPECT_EQ(rt->ScreenRect(), cover ? (Rect{0, 0, 540, 202}) : (Rect{0, 90, 540, 112}));
        // The title stays centred in the uncovered bar: 90 + 56 - 20 = 126 both times. Laid out
        // against the grown rect, it would move up.
        EXPECT_EQ(child->ScreenRect(), (Rect{220, 126, 100, 40}));
    }
}

class RectTransformScaleTest : public UiFixture {};

TEST_F(RectTransformScaleTest, LocalScaleGrowsTheRectAboutItsPivot) {
    auto* o = UiObject("Pop", {100, 50});
    o->GetTransform().SetLocalScale({2, 2, 1});
    // The centre stays at (270, 480) while the size doubles, so the corner moves out by half the
    // old size, from (220, 455) to (170, 430).
    EXPECT_EQ(o->GetComponent<RectTransform>()->ScreenRect(), (Rect{170, 430, 200, 100}));

    o->GetComponent<RectTransform>()->pivot = {0, 1};  // top-left stays put
    o->GetTransform().SetLocalScale({1, 1, 1});
    // Measured again at scale 1, because the new pivot has itself moved the rect.
    const Rect unscaled = o->GetComponent<RectTransform>()->ScreenRect();
    o->GetTransform().SetLocalScale({2, 2, 1});
    const Rect scaled = o->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_EQ((Vec2{scaled.x, scaled.y}), (Vec2{unscaled.x, unscaled.y}));
    EXPECT_EQ((Vec2{scaled.w, scaled.h}), (Vec2{200, 100}));
}

TEST_F(RectTransformScaleTest, ParentScaleShrinksChildrenTowardTheParentPivot) {
    auto* panel = UiObject("Panel", {200, 200});
    auto* corner = E().CreateObject("Corner", panel);
    auto* rt = corner->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
    rt->sizeDelta = {20, 20};
    panel->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    EXPECT_EQ(panel->GetComponent<RectTransform>()->ScreenRect(), (Rect{220, 430, 100, 100}));
    // The panel's right edge is now at 320 and its top at 430. The corner's 20 pixels shrink to
    // 10, which puts its left edge at 310.
    EXPECT_EQ(rt->ScreenRect(), (Rect{310, 430, 10, 10})) << "still in the parent's top-right corner";
    EXPECT_EQ(rt->ScreenScale(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(rt->Size(), (Vec2{20, 20})) << "the size is the unscaled one";
}

TEST_F(RectTransformScaleTest, ZeroScaleCollapsesToThePivotPoint) {
    auto* o = UiObject("Hidden", {100, 50}, {10, 0});
    o->GetTransform().SetLocalScale({0, 0, 1});
    // The point is the pivot, the screen centre moved 10 to the right, and not a corner of the
    // unscaled rect.
    EXPECT_EQ(o->GetComponent<RectTransform>()->ScreenRect(), (Rect{280, 480, 0, 0}));
}

TEST_F(RectTransformScaleTest, SetSizeKeepsTheAnchorsAndAdjustsSizeDelta) {
    auto* o = UiObject("Stretched", {0, 0});
    auto* rt = o->GetComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 0.5f};
    EXPECT_EQ(rt->Size(), (Vec2{540, 480}));
    rt->SetSize({100, 80});
    EXPECT_EQ(rt->Size(), (Vec2{100, 80}));
    // The anchors alone span 540 × 480, so sizeDelta must make up the difference: 100 - 540 = -440
    // and 80 - 480 = -400.
    EXPECT_EQ(rt->sizeDelta, (Vec2{-440, -400}));
    EXPECT_EQ(rt->anchorMax, (Vec2{1, 0.5f}));
}

TEST_F(RectTransformScaleTest, ScreenPointToWorldGoesThroughTheMainCamera) {
    auto* o = UiObject("Target", {10, 10});
    auto* rt = o->GetComponent<RectTransform>();
    EXPECT_EQ(rt->ScreenPointToWorld({12, 34}), (Vec3{12, 34, 0})) << "no camera: unchanged";
    auto* cam = E().CreateObject("Camera")->AddComponent<Camera>();
    // The orthographic size is half the view's height: 10 units over 960 pixels.
    cam->orthographicSize = 5;  // 96 pixels per unit
    cam->GetGameObject().GetTransform().SetPosition({3, 4, -10});
    // The screen centre maps to the camera's x and y, with z at 0 and not at the camera's -10.
    EXPECT_EQ(rt->ScreenPointToWorld({270, 480}), (Vec3{3, 4, 0}));
    // 96 pixels to the right is one unit, and 192 pixels up the screen is two units of rising y.
    EXPECT_EQ(rt->ScreenPointToWorld({366, 288}), (Vec3{4, 6, 0}));
}

}  // namespace
