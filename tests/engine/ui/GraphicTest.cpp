/*
 * Checks what Image and Text draw, how their fades run and which points they answer to. The
 * fixture puts a 100 × 100 icon in the middle of a 540 × 960 screen, so it covers x 220..320 and y
 * 430..530, and it is the first item drawn. Fades advance with Frames(), at 60 frames to the
 * second, whereas layout, drawn colour and hit tests follow a changed field without a frame in
 * between. Expected values are worked out from these numbers.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/data/AssetLibrary.h"
#include "engine/core/PointerDispatcher.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

class GraphicTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        MakeEngine();
        image = UiObject("Icon", {100, 100})->AddComponent<Image>();
        Frames(1);  // started, so that its Update runs
    }
    Image* image = nullptr;
};

TEST_F(GraphicTest, CrossFadeReachesItsTargetAfterItsDurationInFrames) {
    image->CrossFadeAlpha(0, 0.5f, false);
    // 0.5 s is 30 frames, so 15 are half the way.
    Frames(15);
    EXPECT_NEAR(image->CurrentFadeAlpha(), 0.5f, 1e-4);
    EXPECT_NEAR(Draw().items[0].color.a, 0.5f, 1e-4);
    // After 29 frames 1/30 of the alpha should be left; the 30th frame must land on exactly 0.
    Frames(14);
    EXPECT_GT(image->CurrentFadeAlpha(), 0);
    Frames(1);
    EXPECT_EQ(image->CurrentFadeAlpha(), 0);
    image->CrossFadeAlpha(1, 0.5f, false);
    Frames(30);
    EXPECT_EQ(image->CurrentFadeAlpha(), 1) << "and back up again";
}

TEST_F(GraphicTest, CrossFadeOfZeroSecondsSetsAtOnceAndANewFadeStartsFromWhereTheOldStood) {
    image->CrossFadeAlpha(0.25f, 0, false);
    EXPECT_EQ(image->CurrentFadeAlpha(), 0.25f);
    image->CrossFadeAlpha(1, 1, false);
    Frames(30);
    // Half of the way from 0.25 to 1: 0.25 + 0.75 * 0.5 = 0.625.
    EXPECT_NEAR(image->CurrentFadeAlpha(), 0.625f, 1e-4);
    image->CrossFadeAlpha(0, 0.5f, false);
    Frames(15);
    // The new fade starts at 0.625, not at 1, and half of that is 0.3125.
    EXPECT_NEAR(image->CurrentFadeAlpha(), 0.3125f, 1e-4);
}

TEST_F(GraphicTest, WithTheGamePausedOnlyARealTimeFadeRuns) {
    engine->GetTime().SetTimeScale(0);
    image->CrossFadeAlpha(0, 0.5f, false);
    Frames(30);
    EXPECT_EQ(image->CurrentFadeAlpha(), 1);
    // The last argument makes the fade count real time, which goes on at time scale 0.
    image->CrossFadeAlpha(0, 0.5f, true);
    Frames(30);
    EXPECT_EQ(image->CurrentFadeAlpha(), 0);
}

TEST_F(GraphicTest, FadeWaitsWhileItsObjectIsInactive) {
    image->CrossFadeAlpha(0, 0.5f, false);
    image->GetGameObject().SetActive(false);
    Frames(30);
    EXPECT_EQ(image->CurrentFadeAlpha(), 1);
    image->GetGameObject().SetActive(true);
    // The time spent inactive doesn't count, so the fade still needs its full 30 frames.
    Frames(30);
    EXPECT_EQ(image->CurrentFadeAlpha(), 0);
}

TEST_F(GraphicTest, DrawnAlphaIsColourTimesFadeTimesEveryGroupAbove) {
    auto* root = UiObject("Root", {540, 960});
    root->AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* panel = UiObject("Panel", {200, 200}, {}, root);
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* dot = UiObject("Dot", {10, 10}, {}, panel)->AddComponent<Image>();
    dot->color = {1, 0, 0, 0.8f};
    dot->CrossFadeAlpha(0.5f, 0, false);
    // 0.8 of the colour, 0.5 of the fade and 0.5 for each of two groups: 0.8 * 0.5 * 0.5 * 0.5 =
    // 0.1. The groups leave red, green and blue alone.
    EXPECT_FLOAT_EQ(dot->DrawColor().a, 0.1f);
    EXPECT_EQ(dot->DrawColor().r, 1);
    // A disabled group drops out of the product, which doubles the result.
    panel->GetComponent<CanvasGroup>()->SetEnabled(false);
    EXPECT_FLOAT_EQ(dot->DrawColor().a, 0.2f);
}

TEST_F(GraphicTest, HitTestNeedsATargetAnActiveObjectTheRectAndNoGroupLettingRaysThrough) {
    EXPECT_TRUE(image->HitTest({270, 480}));
    EXPECT_TRUE(image->HitTest({220, 430})) << "edges count";
    EXPECT_FALSE(image->HitTest({219, 480}));
    image->raycastTarget = false;
    EXPECT_FALSE(image->HitTest({270, 480}));
    image->raycastTarget = true;
    image->SetEnabled(false);
    EXPECT_FALSE(image->HitTest({270, 480}));
    image->SetEnabled(true);
    // A group on the graphic's own object counts as well as one on a parent.
    image->GetGameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_FALSE(image->HitTest({270, 480}));
    EXPECT_EQ(engine->Pointer().UiHit({270, 480}), nullptr);
}

TEST_F(GraphicTest, WithoutARectTransformAGraphicDrawsAndAnswersNothing) {
    auto* bare = E().CreateObject("Bare")->AddComponent<Image>();
    EXPECT_FALSE(bare->HitTest({270, 480}));
    EXPECT_EQ(Draw().items.size(), 1u) << "only the icon";
}

TEST_F(GraphicTest, TopmostHitIsTheGraphicDrawnLast) {
    auto* later = UiObject("Later", {50, 50})->AddComponent<Image>();
    EXPECT_EQ(engine->Pointer().UiHit({270, 480}), &later->GetGameObject());
    // The later graphic covers only x 245..295, so this point falls through to the icon.
    EXPECT_EQ(engine->Pointer().UiHit({225, 480}), &image->GetGameObject());
}

TEST_F(GraphicTest, ImageDrawsItsSpriteOrAPlainRectAndARadialFillOnlyWhenAsked) {
    image->fillAmount = 0.3f;
    DrawItem item = Draw().items[0];
    EXPECT_EQ(item.kind, DrawItem::Kind::Rect);
    EXPECT_EQ(item.radialFill, 1) << "a simple fill ignores the amount";
    image->fillMethod = ImageFill::Radial360;
    EXPECT_FLOAT_EQ(Draw().items[0].radialFill, 0.3f);
    // Amounts outside 0..1 are clamped when drawn.
    image->fillAmount = 1.5f;
    EXPECT_EQ(Draw().items[0].radialFill, 1);
    image->fillAmount = -1;
    EXPECT_EQ(Draw().items[0].radialFill, 0);

    image->sprite = engine->Assets().FindSprite("wide");
    item = Draw().items[0];
    EXPECT_EQ(item.kind, DrawItem::Kind::Sprite);
    EXPECT_EQ(item.sprite, image->sprite);
    EXPECT_EQ(item.rect, (Rect{220, 430, 100, 100})) << "stretched unless the aspect is kept";
}

TEST_F(GraphicTest, PreserveAspectFitsTheSpriteAlignedByThePivot) {
    image->preserveAspect = true;
    image->sprite = engine->Assets().FindSprite("wide");  // 2:1
    // At 2:1 the width of 100 allows a height of 50. The spare 50 is split by the pivot's 0.5, so
    // y is 430 + 25 = 455.
    EXPECT_EQ(Draw().items[0].rect, (Rect{220, 455, 100, 50}));
    image->sprite = engine->Assets().FindSprite("tall");  // 1:4
    // At 1:4 the width is 25, and half of the spare 75 puts x at 220 + 37.5.
    EXPECT_EQ(Draw().items[0].rect, (Rect{257.5f, 430, 25, 100}));
    auto* rt = image->GetGameObject().GetComponent<RectTransform>();
    rt->pivot = {0, 1};  // top-left: the sprite hugs that corner
    // The position makes up for the moved pivot: the corner goes to (270 - 50, 480 - 50), so the
    // rect is the same as before and only the alignment changes.
    rt->anchoredPosition = {-50, 50};
    EXPECT_EQ(Draw().items[0].rect, (Rect{220, 430, 25, 100}));
    image->sprite = engine->Assets().FindSprite("wide");
    EXPECT_EQ(Draw().items[0].rect, (Rect{220, 430, 100, 50}));
}

TEST_F(GraphicTest, TextFontGrowsWithTheScaleOfItsRect) {
    auto* label = UiObject("Label", {200, 40})->AddComponent<Text>();
    label->text = "¡Nivel completado!";
    label->fontSize = 30;
    label->GetGameObject().GetTransform().SetLocalScale({1.5f, 1.5f, 1});
    // Item 0 is the fixture's icon.
    const DrawItem item = Draw().items[1];
    EXPECT_EQ(item.kind, DrawItem::Kind::Text);
    EXPECT_FLOAT_EQ(item.fontSize, 45);
    // The 200 × 40 rect grows 1.5 times about its centre to 300 × 60, so it starts at 270 - 150
    // and 480 - 30.
    EXPECT_EQ(item.rect, (Rect{120, 450, 300, 60}));
}

}  // namespace

TEST_F(GraphicTest, ColourCrossFadeTintsWhatIsDrawnAndEndsOnTheGraphicsOwnColour) {
    image->color = {0.5f, 1, 1, 1};
    image->CrossFadeColor({1, 0, 0, 1}, 0.3f, false);
    // 0.3 s is 18 frames, so 9 bring green from 1 to 0.5.
    Frames(9);
    EXPECT_NEAR(Draw().items[0].color.g, 0.5f, 1e-4) << "half way";
    EXPECT_EQ(image->color, (Color{0.5f, 1, 1, 1})) << "the colour itself stays";
    Frames(9);
    EXPECT_EQ(Draw().items[0].color, (Color{1, 0, 0, 1}));
    image->CrossFadeColor(image->color, 0.3f, false);
    Frames(9);
    // A second fade in the middle of the first starts from the colour drawn now.
    image->CrossFadeColor({1, 0, 0, 1}, 0.3f, false);
    // No frame has run since the new fade began. Red was half way from 1 to 0.5, which is 0.75.
    EXPECT_NEAR(image->TintedColor().r, 0.75f, 1e-4);
    // A fade of no length to the own colour ends the tint, so the colour set next is drawn as it
    // is.
    image->CrossFadeColor(image->color, 0, false);
    image->color = {0, 0, 1, 1};
    EXPECT_EQ(Draw().items[0].color, (Color{0, 0, 1, 1})) << "back on its own colour, the tint is over";
}
