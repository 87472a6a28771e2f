/*
 * Checks how a slider turns a value into a share of its range and a fill width, first with objects
 * built in code, then with a scene whose bar is dragged.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

using namespace engine;

class SliderTest : public UiFixture {};

TEST_F(SliderTest, ValueIsClampedAndStretchesTheFill) {
    auto* bar = UiObject("Bar", {400, 40});
    auto* fill = UiObject("Fill", {0, 0}, {}, bar);
    fill->AddComponent<Image>();
    auto* slider = bar->AddComponent<Slider>();
    slider->fillRect = fill->GetComponent<RectTransform>();
    slider->maxValue = 4000;
    // The share is value / 4000 after clamping, and the fill takes that part of the 400 px bar:
    // 1000 gives 0.25 and 100 px. No frame is stepped, so SetValue alone must be enough.
    const std::pair<float, float> cases[] = {{0, 0}, {1000, 0.25f}, {4000, 1}, {5000, 1}, {-20, 0}};
    for (auto [value, share] : cases) {
        slider->SetValue(value);
        EXPECT_FLOAT_EQ(slider->NormalizedValue(), share) << value;
        EXPECT_FLOAT_EQ(fill->GetComponent<RectTransform>()->ScreenRect().w, 400 * share) << value;
    }
    slider->wholeNumbers = true;
    // Rounds to the nearest whole number; cutting off the fraction would give 10.
    slider->SetValue(10.6f);
    EXPECT_FLOAT_EQ(slider->Value(), 11);
}

TEST_F(SliderTest, SceneValueAppliesAtCreationAndAnInteractableSliderFollowsThePointer) {
    assets.Write("scenes/Ui.json", R"({"objects":[{"name":"Bar","components":[
        {"type":"RectTransform","sizeDelta":[200,40]},{"type":"Image"},
        {"type":"Slider","maxValue":10,"value":5,"interactable":true,"fillRect":"Fill"}],
      "children":[{"name":"Fill","components":[{"type":"RectTransform"},{"type":"Image","raycastTarget":false}]}]}]})");
    ASSERT_TRUE(E().LoadSceneNow("Ui"));
    auto* slider = E().Find("Bar")->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->Value(), 5);
    // The bar spans x 170..370 on the 540-wide screen.
    Pointer(PointerEvent::Type::Down, {220, 480});
    // (220 - 170) / 200 is 0.25 of the bar, and 0.25 of 10 is 2.5.
    EXPECT_FLOAT_EQ(slider->Value(), 2.5f);
    Pointer(PointerEvent::Type::Move, {400, 480});
    EXPECT_FLOAT_EQ(slider->Value(), 10) << "a drag past the end stops at the maximum";
    Pointer(PointerEvent::Type::Up, {400, 480});
}
