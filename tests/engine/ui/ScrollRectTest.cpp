/*
 * Moves a scroll view by its bar, by a pointer drag and by the wheel, and checks that each way
 * ends in the same two numbers: the bar's value and the height of the content's bottom edge. The
 * scene puts the view and its bar on one object and a button in the content. Changes are followed
 * by a stepped frame before anything is read back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"

using namespace engine;

// A full-screen view (540 × 960) onto content 1960 px tall: 1000 px of travel.
class ScrollRectTest : public UiFixture {
protected:
    void SetUp() override {
        // The base writes an empty scenes/Ui.json, so it runs first; the other way round it would
        // wipe out this scene.
        UiFixture::SetUp();
        assets.Write("scenes/Ui.json", R"({"objects":[{"name":"View","components":[
            {"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1]},{"type":"Scrollbar","value":0.5},
            {"type":"ScrollRect","content":"Content","verticalScrollbar":"View"}],
          "children":[{"name":"Content","components":[{"type":"RectTransform","sizeDelta":[0,1960]}],
            "children":[{"name":"Button","components":[{"type":"RectTransform","sizeDelta":[200,200]},
              {"type":"Image"},{"type":"Button"}]}]}]}]})");
        ASSERT_TRUE(E().LoadSceneNow("Ui"));
        Frames(1);
    }
    Scrollbar& Bar() { return *E().Find("View")->GetComponent<Scrollbar>(); }
    float ContentBottom() { return E().Find("Content")->GetComponent<RectTransform>()->LayoutRect().y; }
    void Wheel(float notches) {
        InputEvent e;
        e.type = InputEvent::Type::Wheel;
        e.wheel = notches;
        E().GetInput().Queue(e);
        Frames(1);
    }
};

TEST_F(ScrollRectTest, TheBarValuePlacesTheContentFromBottomToTop) {
    // The bottom edge is at -1000 × value, with the value held to 0..1: 0.5 gives -500, 2 counts
    // as 1, and NaN counts as 0.
    const std::pair<float, float> cases[] = {{0, 0},     {0.5f, -500}, {1, -1000},
                                             {2, -1000}, {-1, 0},      {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (auto [value, bottom] : cases) {
        SCOPED_TRACE(value);
        Bar().SetValue(value);
        Frames(1);
        EXPECT_FLOAT_EQ(ContentBottom(), bottom);
    }
}

TEST_F(ScrollRectTest, ADragPullsTheContentAndDoesNotClickTheButtonItStartedOn) {
    int clicks = 0;
    E().Find("Button")->GetComponent<Button>()->AddListener([&] { ++clicks; });
    const float start = Bar().Value();
    // The button sits at the content's centre, which at 0.5 is the screen's centre.
    Pointer(PointerEvent::Type::Down, {270, 480});
    Pointer(PointerEvent::Type::Move, {270, 580});
    // The content has followed by 100 px, so the button now covers y 480..680 and the release is
    // over it: only the drag rules the click out.
    Pointer(PointerEvent::Type::Up, {270, 580});
    EXPECT_NEAR(Bar().Value(), start + 0.1f, 1e-4f) << "pulling down 100 px shows what lies above";
    EXPECT_EQ(clicks, 0);
    Tap({270, 480});
    EXPECT_EQ(clicks, 1) << "a tap still clicks";
}

TEST_F(ScrollRectTest, TheWheelScrollsByItsStep) {
    E().Find("View")->GetComponent<ScrollRect>()->wheelStep = 100;
    // The wheel event carries no position, so the pointer is first put over the view. One notch is
    // 100 px of the 1000 px travel, 0.1 on the bar.
    Pointer(PointerEvent::Type::Move, {270, 480});
    Wheel(1);
    EXPECT_NEAR(Bar().Value(), 0.6f, 1e-5f);
    Wheel(-3);
    EXPECT_NEAR(Bar().Value(), 0.3f, 1e-5f);
    Frames(1);
    EXPECT_NEAR(Bar().Value(), 0.3f, 1e-5f) << "a notch counts in its own frame only";
}

TEST_F(ScrollRectTest, ContentShorterThanTheViewDoesNotMove) {
    // 500 px in a 960 px view leaves no travel, so the bar keeps 0.5 and the content rests on the
    // view's bottom edge instead of floating at the centre.
    E().Find("Content")->GetComponent<RectTransform>()->sizeDelta = {0, 500};
    Pointer(PointerEvent::Type::Down, {270, 480});
    Pointer(PointerEvent::Type::Move, {270, 700});
    Pointer(PointerEvent::Type::Up, {270, 700});
    Wheel(2);
    EXPECT_FLOAT_EQ(Bar().Value(), 0.5f);
    EXPECT_FLOAT_EQ(ContentBottom(), 0);
}
