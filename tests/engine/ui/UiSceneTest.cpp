/*
 * Loads a small menu scene and checks it from data to screen: fields set by the JSON, clicks
 * through the layers, and the draw list. The click tests share one witness, the label's text: it
 * starts as "Hola" and turns into "pulsado" when the button's onClick action runs, so an unchanged
 * text means no click. A second fixture loads broken scenes one at a time and compares the logged
 * error word for word.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace engine;
using Type = PointerEvent::Type;

namespace {

// A label above a button that renames it, and a full-screen overlay drawn on top of both.
constexpr const char* MENU = R"({"objects":[
    {"name":"Label","components":[
        {"type":"RectTransform","anchoredPosition":[0,200],"sizeDelta":[300,60]},
        {"type":"Text","text":"Hola","alignment":"Left","bold":true}]},
    {"name":"Jugar","components":[
        {"type":"RectTransform","anchoredPosition":[0,0],"sizeDelta":[200,80]},
        {"type":"Image","color":[0.2,0.4,1,1]},
        {"type":"Button","targetGraphic":"Jugar",
         "onClick":[{"target":"Label","component":"Text","action":"SetText","arg":"pulsado"}]}],
     "children":[{"name":"Caption","components":[
        {"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1]},
        {"type":"Text","text":"Jugar","raycastTarget":true}]}]},
    {"name":"Overlay","components":[
        {"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1]},
        {"type":"CanvasGroup","alpha":0.5,"blocksRaycasts":false},
        {"type":"Image","color":[0,0,0,0.5]}],
     "children":[{"name":"Faded","components":[
        {"type":"RectTransform","sizeDelta":[100,40]},
        {"type":"Text","text":"Tenue","color":[1,1,1,0.8]}]}]}]})";

// The 200 × 80 button covers x 170..370 and y 440..520 around the centre of the 540 × 960 screen;
// y grows downwards, so 700 is 180 px below it.
constexpr Vec2 ON_BUTTON{270, 480};
constexpr Vec2 OFF_BUTTON{270, 700};

class UiSceneTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        assets.Write("scenes/Ui.json", MENU);
        ASSERT_TRUE(MakeEngine().LoadSceneNow("Ui"))
            << (engine->GetLog().Entries().empty() ? "" : engine->GetLog().Entries().back().text);
        Frames(1);
        label = engine->Find("Label")->GetComponent<Text>();
        button = engine->Find("Jugar")->GetComponent<Button>();
        overlay = engine->Find("Overlay")->GetComponent<CanvasGroup>();
    }
    // Borrowed from the scene's objects: these pointers are good only while this engine and scene
    // live.
    Text* label = nullptr;
    Button* button = nullptr;
    CanvasGroup* overlay = nullptr;
};

TEST_F(UiSceneTest, SceneDataConfiguresFieldsAndKeepsCodeDefaults) {
    EXPECT_EQ(label->GetText(), "Hola");
    EXPECT_EQ(label->alignment, TextAlign::Left);
    EXPECT_TRUE(label->bold);
    // MENU gives no fontSize, so 24 is the default from the code.
    EXPECT_FLOAT_EQ(label->fontSize, 24);
    EXPECT_FALSE(label->raycastTarget) << "texts let rays through unless told";
    // The data names an object, and the field gets the component on it that fits: an Image is a
    // Graphic, as the last check confirms.
    EXPECT_EQ(button->targetGraphic.Get(), engine->Find("Jugar")->GetComponent<Image>());
    EXPECT_EQ(label->TypeName(), "Text");
    EXPECT_TRUE(engine->Registry().Get("Image").IsA("Graphic"));
}

TEST_F(UiSceneTest, ClickRunsTheOnClickActionsThenTheListeners) {
    std::vector<std::string> seen;
    // The listener notes the text it finds; it would see "Hola" if it ran before the action.
    button->AddListener([&] { seen.push_back(label->GetText()); });
    button->Click();
    EXPECT_EQ(label->GetText(), "pulsado");
    EXPECT_EQ(seen, std::vector<std::string>{"pulsado"});
}

TEST_F(UiSceneTest, PressAndReleaseOverTheButtonClicksItThroughItsChildLabel) {
    // Caption fills the whole button and takes rays, so it is what the pointer hits; the press has
    // to pass from it up to the parent's Button.
    Tap(ON_BUTTON);
    EXPECT_EQ(label->GetText(), "pulsado");
}

TEST_F(UiSceneTest, PressInsideAndReleaseOutsideDoesNotClick) {
    Tap(ON_BUTTON, OFF_BUTTON);
    EXPECT_EQ(label->GetText(), "Hola");
    Tap(OFF_BUTTON, ON_BUTTON);
    EXPECT_EQ(label->GetText(), "Hola") << "nor a press outside released inside";
}

TEST_F(UiSceneTest, AnOverlayThatBlocksRaysHidesTheButtonAndOneThatDoesNotLetsThePressThrough) {
    // Overlay is the last object in the scene, so it lies on top, and its Image covers the screen:
    // with blocking on, it takes the press.
    overlay->blocksRaycasts = true;
    Tap(ON_BUTTON);
    EXPECT_EQ(label->GetText(), "Hola");
    overlay->blocksRaycasts = false;
    Tap(ON_BUTTON);
    EXPECT_EQ(label->GetText(), "pulsado");
}

TEST_F(UiSceneTest, NonInteractableButtonsAndGroupsAndInactiveButtonsDoNotClick) {
    button->interactable = false;
    // Click() and a tap are two ways in, and both have to respect the flag.
    button->Click();
    Tap(ON_BUTTON);
    EXPECT_EQ(label->GetText(), "Hola");
    button->interactable = true;

    // The button's own flag is true again, so from here the group alone holds the click back.
    auto* group = button->GetGameObject().AddComponent<CanvasGroup>();
    group->interactable = false;
    button->Click();
    EXPECT_EQ(label->GetText(), "Hola");
    group->SetEnabled(false);  // a disabled group has no say
    EXPECT_TRUE(button->IsInteractable());
    group->SetEnabled(true);
    group->interactable = true;

    button->GetGameObject().SetActive(false);
    button->Click();
    EXPECT_EQ(label->GetText(), "Hola");
    button->GetGameObject().SetActive(true);
    // The first click to count in this test, which shows that the earlier ones failed because of
    // the switches and not because of a broken button.
    button->Click();
    EXPECT_EQ(label->GetText(), "pulsado");
}

TEST_F(UiSceneTest, DrawListFollowsTheHierarchyWithCanvasGroupAlphaApplied) {
    const DrawList list = Draw();
    // Parents come before their children, and siblings keep their scene order: Label, Jugar's
    // image, Caption, Overlay's image, Faded.
    ASSERT_EQ(list.items.size(), 5u);
    EXPECT_EQ(list.items[0].text, "Hola");
    EXPECT_EQ(list.items[0].align, TextAlign::Left);
    EXPECT_TRUE(list.items[0].bold);
    // Top left corner, then size: 270 - 150 = 120 across, and 480 - 200 - 30 = 250 down, since
    // anchoredPosition counts upwards.
    EXPECT_EQ(list.items[0].rect, (Rect{120, 250, 300, 60}));
    EXPECT_EQ(list.items[1].kind, DrawItem::Kind::Rect);
    EXPECT_EQ(list.items[1].rect, (Rect{170, 440, 200, 80}));
    EXPECT_EQ(list.items[2].text, "Jugar");
    EXPECT_EQ(list.items[2].rect, list.items[1].rect);
    EXPECT_EQ(list.items[3].kind, DrawItem::Kind::Rect);
    // The colour's 0.5 times the group's 0.5.
    EXPECT_FLOAT_EQ(list.items[3].color.a, 0.25f);
    const DrawItem& faded = list.items[4];
    EXPECT_EQ(faded.kind, DrawItem::Kind::Text);
    EXPECT_EQ(faded.text, "Tenue");
    EXPECT_FLOAT_EQ(faded.color.a, 0.4f) << "0.8 of its colour times the group's 0.5";
    EXPECT_FLOAT_EQ(faded.color.r, 1);
}

TEST_F(UiSceneTest, ChangedTextShowsInTheNextDrawList) {
    label->SetText("Adiós");
    EXPECT_EQ(Draw().items[0].text, "Adiós");
    label->SetText("");
    EXPECT_EQ(Draw().items.size(), 4u) << "an empty text draws nothing";
}

class UiSceneDataTest : public UiFixture {
protected:
    // Loads one object entry; returns the log's last line when the load fails.
    std::string LoadFails(const std::string& object) {
        assets.Write("scenes/Bad.json", R"({"objects":[)" + object + "]}");
        // A load that unexpectedly works returns an empty text, which matches none of the expected
        // messages. Each call makes a new engine, so the last log line belongs to this load.
        if (MakeEngine().LoadSceneNow("Bad")) return "";
        return engine->GetLog().Entries().back().text;
    }
};

TEST_F(UiSceneDataTest, BadUiDataFailsTheLoadNamingFileObjectAndField) {
    EXPECT_EQ(LoadFails(R"({"name":"T","components":[{"type":"Text","alignment":"Middle"}]})"),
              R"(Scene not loaded: scenes/Bad.json: object "T", field "alignment": unknown value "Middle")");
    EXPECT_EQ(LoadFails(R"({"name":"I","components":[{"type":"Image","fillMethod":"Radial90"}]})"),
              R"(Scene not loaded: scenes/Bad.json: object "I", field "fillMethod": unknown value "Radial90")");
    EXPECT_EQ(LoadFails(R"({"name":"R","components":[{"type":"RectTransform","sizeDelta":[1]}]})"),
              R"(Scene not loaded: scenes/Bad.json: object "R", field "sizeDelta": expected [x, y])");
    // A misspelt field stops the load instead of leaving the default in place.
    EXPECT_EQ(LoadFails(R"({"name":"T","components":[{"type":"Text","colour":[1,1,1]}]})"),
              R"(Scene not loaded: scenes/Bad.json: object "T", field "colour": unknown field of Text)");
    EXPECT_EQ(LoadFails(R"({"name":"B","components":[{"type":"Button","onClick":[
                  {"target":"B","component":"Text","action":"SetText","arg":"x"}]}]})"),
              R"(Scene not loaded: scenes/Bad.json: object "B", field "onClick": item 0: object "B" has no Text)");
    // L has a Text, so the check gets past the target and reaches the type of the argument.
    EXPECT_EQ(
        LoadFails(R"({"name":"L","components":[{"type":"Text"},{"type":"Button","onClick":[
                  {"target":"L","component":"Text","action":"SetText","arg":3}]}]})"),
        R"(Scene not loaded: scenes/Bad.json: object "L", field "onClick": item 0: action "SetText" takes a text)");
    EXPECT_EQ(LoadFails(R"({"name":"B","components":[{"type":"Button","targetGraphic":"B"}]})"),
              R"(Scene not loaded: scenes/Bad.json: object "B", field "targetGraphic": object "B" has no Graphic)");
}

}  // namespace
