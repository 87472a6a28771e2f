// The screen a viewport gets: 540 wide always, as tall as the viewport's aspect from 9:16 to
// 9:21, its insets in logical pixels; how large it shows in the viewport.

#include <gtest/gtest.h>

#include "engine/core/Screen.h"

using engine::Screen;

namespace {

struct ViewportCase {
    const char* what;
    double width, height, insetTop, insetBottom;
    Screen expected;
    double shown;  // viewport units per logical pixel
};

// clang-format off
const ViewportCase CASES[] = {
    {"a 9:16 phone",                       360,  640,  0,  0,  {960, 0, 0},                 360.0 / 540},
    {"a 390 × 844 phone with its notch",   390,  844,  47, 34, {540.0f * 844 / 390, 47 * 540.0f / 390, 34 * 540.0f / 390}, 390.0 / 540},
    {"a 412 × 915 phone",                  412,  915,  0,  0,  {540.0f * 915 / 412, 0, 0},  412.0 / 540},
    {"9:21 exactly",                       540,  1260, 0,  0,  {1260, 0, 0},                1},
    {"taller than 9:21: bars above and below", 360, 900, 0, 0, {1260, 0, 0},                360.0 / 540},
    {"a 3:4 tablet: bars at the sides",    768,  1024, 0,  0,  {960, 0, 0},                 1024.0 / 960},
    {"insets that leave less than 960 shrink alike", 360, 660, 20, 10, {990, 20, 10},       360.0 / 540},
};
// clang-format on

TEST(ScreenTest, FollowsTheViewportsAspectWithinNineBySixteenToTwentyOne) {
    for (const ViewportCase& c : CASES) {
        SCOPED_TRACE(c.what);
        const Screen s = Screen::ForViewport(c.width, c.height, c.insetTop, c.insetBottom);
        EXPECT_NEAR(s.height, c.expected.height, 0.01);
        EXPECT_NEAR(s.safeTop, c.expected.safeTop, 0.01);
        EXPECT_NEAR(s.safeBottom, c.expected.safeBottom, 0.01);
        EXPECT_TRUE(s.ValidInsets());
        EXPECT_NEAR(1 / Screen::ScaleIn(s, c.width, c.height), c.shown, 1e-6);
    }
}

}  // namespace
