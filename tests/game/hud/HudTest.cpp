// The message window, the window mover and the screen fader of a level.

#include <gtest/gtest.h>

#include <climits>

#include "game/level/MessageWindow.h"
#include "game/level/RectXformMover.h"
#include "game/level/ScreenFader.h"
#include "game/level/UIManager.h"
#include "game/lives/LivesManager.h"
#include "engine/data/AssetLibrary.h"
#include "tests/support/GameFixture.h"

using namespace orbita;

namespace {

// The window and the fader start inactive and depend on the UIManager to switch them on. The
// window's path runs from y 1000 through 0 to -1000, so its height alone tells which slide it has
// finished.
const char* HUD_SCENE = R"({"objects":[
  {"name":"UIManager","components":[{"type":"UIManager","messageWindow":"MessageWindow","screenFader":"ScreenFader",
     "movesCounter":"MovesCounter"}]},
  {"name":"MovesCounter"},
  {"name":"ScreenFader","active":false,"components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1]},
     {"type":"Image","color":"#000000","raycastTarget":false},{"type":"ScreenFader","timeToFade":1}]},
  {"name":"MessageWindow","active":false,"components":[{"type":"RectTransform","sizeDelta":[400,500]},
     {"type":"RectXformMover","startPosition":[0,1000,0],"onscreenPosition":[0,0,0],"endPosition":[0,-1000,0],
      "liveHeart":"LiveHeart","Letter":"Letter"},
     {"type":"MessageWindow","messageText":"MessageText","buttonText":"ButtonText","goalText":"GoalText",
      "goalImage":"GoalImage","messageImage":"MessageImage","starScored":"StarScored","GiftCoin":"GiftCoin",
      "backgroundInit":"BackgroundInit","goalIcon":"goal","winIcon":"win","loseIcon":"lose","timerIcon":"timer",
      "movesIcon":"moves"}],
   "children":[
     {"name":"MessageText","components":[{"type":"RectTransform"},{"type":"Text"}]},
     {"name":"ButtonText","components":[{"type":"RectTransform"},{"type":"Text"}]},
     {"name":"GoalText","components":[{"type":"RectTransform"},{"type":"Text","text":"goal"}]},
     {"name":"GoalImage","components":[{"type":"RectTransform"},{"type":"Image"}]},
     {"name":"MessageImage","components":[{"type":"RectTransform"},{"type":"Image"}]},
     {"name":"BackgroundInit","active":false,"components":[{"type":"RectTransform"},{"type":"Image"}]},
     {"name":"StarScored","active":false},
     {"name":"GiftCoin"},
     {"name":"Letter","components":[{"type":"RectTransform"},{"type":"Image"}]},
     {"name":"LiveHeart","active":false,"components":[{"type":"RectTransform"},{"type":"Image"}]}]}]})";

// Each icon field of the window has its own sprite, so comparing sprites tells which icon was
// chosen.
const char* SPRITES = R"({"goal":{"shape":"circle"},"win":{"shape":"star"},"lose":{"shape":"rect"},
  "timer":{"shape":"ring"},"moves":{"shape":"diamond"}})";

}  // namespace

class HudTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        assets.Write("sprites/hud.json", SPRITES);
        assets.Write("scenes/First.json", HUD_SCENE);
    }
    // Find returns nothing for an inactive object, so this and the helpers below work only after
    // Load, once the UIManager has switched the window on.
    MessageWindow& Window() { return *engine->Find("MessageWindow")->GetComponent<MessageWindow>(); }
    RectXformMover& Mover() { return *engine->Find("MessageWindow")->GetComponent<RectXformMover>(); }
    std::string TextOf(const char* name) { return engine->Find(name)->GetComponent<engine::Text>()->GetText(); }
    engine::SpriteRef Sprite(const char* name) { return engine->Assets().FindSprite(name); }
    float WindowY() { return engine->Find("MessageWindow")->GetComponent<engine::RectTransform>()->anchoredPosition.y; }
    // A lives store with `lives` lives, the next one far enough away not to come during a test.
    void SeedLives(int lives) {
        // Has to run before Load in the tests that use it, so that the values are in the store
        // when the level starts.
        store->SetInt("lm_first_time", 1);
        store->SetInt("lm_current_lives", lives);
        store->SetInt("lm_extra_slots", 0);
        store->SetString("lm_reset_timestamp", "1800001000");
        store->SetString("lm_unlimited_timestamp", "0");
    }
    void Load() {
        MakeEngine();
        // The log entry is read only if the load fails. A failed ASSERT leaves this helper alone;
        // the calling test carries on.
        ASSERT_TRUE(engine->LoadSceneNow("First")) << engine->GetLog().Entries().back().text;
        Frames(1);
    }
};

TEST_F(HudTest, UiManagerSwitchesOnTheWindowAndTheFaderWhenCreated) {
    Load();
    EXPECT_NE(engine->Find("MessageWindow"), nullptr);
    EXPECT_NE(engine->Find("ScreenFader"), nullptr);
    UIManager::Instance()->EnableMovesCounter(false);
    // A switched-off object is not found, so null here means hidden and not destroyed.
    EXPECT_EQ(engine->Find("MovesCounter"), nullptr);
}

// The messages follow one another on the same window without a reload, so what one call sets
// remains for the next unless that call changes it.
TEST_F(HudTest, GoalWinAndLoseWindows) {
    Load();
    auto& w = Window();
    w.ShowScoreMessage(4000);
    EXPECT_EQ(TextOf("MessageText"), "Marcador 4000");
    EXPECT_EQ(TextOf("ButtonText"), "start");
    EXPECT_NE(engine->Find("BackgroundInit"), nullptr);
    EXPECT_EQ(engine->Find("MessageImage")->GetComponent<engine::Image>()->sprite, Sprite("goal"));

    w.ShowTimedGoal(60);
    EXPECT_EQ(TextOf("GoalText"), "60 seconds");
    EXPECT_EQ(engine->Find("GoalImage")->GetComponent<engine::Image>()->sprite, Sprite("timer"));
    w.ShowMovesGoal(30);
    EXPECT_EQ(TextOf("GoalText"), "60 seconds") << "only the icon changes";
    EXPECT_EQ(engine->Find("GoalImage")->GetComponent<engine::Image>()->sprite, Sprite("moves"));
    w.ShowGoalImage({});
    EXPECT_EQ(engine->Find("GoalImage"), nullptr) << "no icon hides the goal image";

    w.ShowWinMessage();
    EXPECT_EQ(TextOf("MessageText"), "Nivel Superado");
    EXPECT_EQ(TextOf("ButtonText"), "ok");
    EXPECT_NE(engine->Find("StarScored"), nullptr);

    store->SetInt("Life", 3);
    w.ShowLoseMessage();
    EXPECT_EQ(TextOf("MessageText"), "Nivel Fallido");
    EXPECT_EQ(store->GetInt("Life"), 2);
    // Taking one from INT_MIN would overflow a signed int, so the counter has to stay where it is.
    store->SetInt("Life", INT_MIN);
    w.ShowLoseMessage();
    EXPECT_EQ(store->GetInt("Life"), INT_MIN) << "the heart counter stops at the bottom";
}

TEST_F(HudTest, CoinMarkShowsOnlyUntilTheLevelIsWon) {
    Load();
    EXPECT_NE(engine->Find("GiftCoin"), nullptr);
    // The store outlives the engine of the first load, so the second load sees this value when the
    // window starts.
    store->SetInt("Firstwin", 1);
    Load();
    EXPECT_EQ(engine->Find("GiftCoin"), nullptr);
}

TEST_F(HudTest, MoveFollowsTheSmootherStepAndIgnoresAMoveWhileMoving) {
    Load();
    auto& rect = *engine->Find("MessageWindow")->GetComponent<engine::RectTransform>();
    auto& mover = Mover();
    mover.MoveOn();
    EXPECT_TRUE(mover.IsMoving());
    const float t = 1.0f / 60;
    const float s = t * t * t * (t * (6 * t - 15) + 10);
    // MoveOn takes its first step before it returns. With t = 1/60, s is about 0.000045, which
    // puts the window near 999.955 rather than at 1000.
    EXPECT_NEAR(rect.anchoredPosition.y, 1000 * (1 - s), 1e-3) << "the first step moves by this frame's time";
    // The step inside MoveOn and these 29 make 30 of 60, so t is 0.5, where the curve is also 0.5.
    Frames(29);
    EXPECT_NEAR(rect.anchoredPosition.y, 500, 1) << "half way at 0.5 s";
    mover.MoveOn();  // dropped: the window is still moving
    // That makes 61 steps: the 60th arrives and the 61st clears the moving flag. Had the second
    // MoveOn restarted the slide, the window would still be on its way.
    Frames(31);
    EXPECT_FLOAT_EQ(rect.anchoredPosition.y, 0);
    EXPECT_FALSE(mover.IsMoving()) << "ends one frame after arriving";
}

TEST_F(HudTest, AMoveOffWhileTheWindowSlidesInRunsOnceItIsInPlace) {
    // The middle case separates the moment of the press from the moment the slide-out begins. Its
    // window still leaves, so the lives must be checked at the press.
    enum class Lives { Kept, LostAfterThePress, None };
    struct Case {
        const char* name;
        Lives lives;
        float endY;
        bool heart;
    };
    for (const Case c : {Case{"with lives", Lives::Kept, -1000, false},
                         Case{"the last life lost after the press", Lives::LostAfterThePress, -1000, false},
                         Case{"without lives", Lives::None, 0, true}}) {
        SCOPED_TRACE(c.name);
        // A new store for each case keeps the lives of the previous one from carrying over.
        store = engine::SettingsStore::OpenInMemory(storeLog);
        SeedLives(c.lives == Lives::None ? 0 : 1);
        Load();
        auto& mover = Mover();
        mover.MoveOn();
        Frames(10);
        mover.MoveOff();
        if (c.lives == Lives::LostAfterThePress) LivesManager::Instance()->looseOneLife();
        // The step inside MoveOn, the 10 before the press and these 49 add up to 60, the full
        // second of the slide-in.
        Frames(49);
        EXPECT_NEAR(WindowY(), 0, 0.01) << "the slide-in ends first";
        // Long enough for a waiting slide-out to begin and finish. Without lives the window has to
        // stay at 0 for the whole time.
        Frames(200);
        EXPECT_FLOAT_EQ(WindowY(), c.endY);
        EXPECT_FALSE(mover.IsMoving());
        EXPECT_EQ(engine->Find("LiveHeart") != nullptr, c.heart);
        // Letter and heart exclude each other: the letter is hidden exactly when the heart shows.
        EXPECT_EQ(engine->Find("Letter") == nullptr, c.heart);
    }
}

TEST_F(HudTest, WhileTheWindowSlidesOutEveryOtherMoveIsDropped) {
    for (const char* second : {"MoveOn", "MoveOff"}) {
        SCOPED_TRACE(second);
        store = engine::SettingsStore::OpenInMemory(storeLog);
        SeedLives(5);
        Load();
        auto& mover = Mover();
        mover.MoveOn();
        // 70 frames are more than the 61 steps a slide needs, so the slide-out starts from rest
        // and not from the waiting state.
        Frames(70);
        mover.MoveOff();
        Frames(10);
        second == std::string("MoveOn") ? mover.MoveOn() : mover.MoveOff();
        // With the step inside MoveOff and the 10 before, this makes 62 steps, just past the 61 of
        // one slide. A second move kept for later would still be running here.
        Frames(51);
        EXPECT_FLOAT_EQ(WindowY(), -1000);
        EXPECT_FALSE(mover.IsMoving()) << "one slide-out, nothing after it";
    }
}

TEST_F(HudTest, FaderCrossFadesInRealTimeAfterItsDelay) {
    Load();
    auto* fader = engine->Find("ScreenFader")->GetComponent<ScreenFader>();
    auto* image = engine->Find("ScreenFader")->GetComponent<engine::Image>();
    fader->delay = 0.5f;
    fader->FadeOff();
    Frames(30);
    EXPECT_FLOAT_EQ(image->CurrentFadeAlpha(), 1) << "still waiting out its delay";
    // The scale changes only once the delay has passed, so it can affect nothing but the fade.
    // After 30 frames a one-second fade in real time stands at 0.5; in scaled time it would stand
    // at 0.75. The tolerance of 0.02 covers one frame, which is about 0.017.
    engine->GetTime().SetTimeScale(0.5f);
    Frames(30);
    EXPECT_NEAR(image->CurrentFadeAlpha(), 0.5f, 0.02f) << "the fade itself runs in real time";
    Frames(30);
    EXPECT_FLOAT_EQ(image->CurrentFadeAlpha(), 0);
}
