// The countdown display of a timed level: the clock's fill, the flashes and beeps of its last
// seconds, bonus time, and the pause and fade at the end of play.

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "game/level/GameManager.h"
#include "game/level/LevelGoal.h"
#include "game/level/Timer.h"
#include "game/level/UIManager.h"
#include "tests/game/level/LevelFixture.h"

using namespace orbita;

namespace {

// A whole timed level is launched, and its display is driven either by hand through TickTo or by
// the game manager's own countdown. TickTo writes the second to the goal and then shows it on the
// timer, keeping the two equal as bonus time needs. The timer turns a second into text, a share of
// the clock's fill and, from ten down, a flash with a beep. Beeps empties the list of started
// sounds whenever it is called, so its result covers just the time since the last call.
const std::string TIMED_LEVEL = R"(
  {"name":"GameManager","components":[{"type":"LevelGoalTimed","scoreGoals":[100,200,300],"timeLeft":60,
     "levelCounter":"Timer"},{"type":"GameManager"}]},
  {"name":"UIManager","components":[{"type":"UIManager","timer":"Timer"}]},
  {"name":"ScoreManager","components":[{"type":"ScoreManager"}]},
  {"name":"LivesManager","components":[{"type":"LivesManager"}]},
  {"name":"Sound","components":[{"type":"SoundManager"}]},
  {"name":"Timer","components":[{"type":"RectTransform"},
     {"type":"Timer","timeLeftText":"TimeLeftText","clockImage":"Clock","flashBeep":"beep"}],
   "children":[
     {"name":"Clock","components":[{"type":"RectTransform"},{"type":"Image","color":"#7CE0FF"},{"type":"ScreenFader"}]},
     {"name":"TimeLeftText","components":[{"type":"RectTransform"},{"type":"Text"},{"type":"ScreenFader"}]}]})";

}  // namespace

class TimerTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        assets.Write("sounds/test.json", R"({"beep": {"length": 0.1}})");
        Launch(TIMED_LEVEL);
        Frames(1);
        // The timer is reached through the UIManager's own link, so the fixture also depends on
        // that link being resolved.
        timer = UIManager::Instance()->timer.Get();
        goal = LevelGoal::Instance();
        // Sounds started while the level loads would otherwise be counted by the first call of
        // Beeps.
        static_cast<void>(engine->GetAudio().TakeStarted());
    }
    engine::Image& Clock() { return *engine->Find("Clock")->GetComponent<engine::Image>(); }
    int Beeps() { return static_cast<int>(engine->GetAudio().TakeStarted().size()); }
    // The countdown's tick: one second less, shown by the timer.
    void TickTo(int seconds) {
        // The goal is set as well because AddTime builds on its seconds: 8 here plus 5 must show
        // as 13.
        goal->timeLeft = seconds;
        timer->UpdateTimer(seconds);
    }

    Timer* timer = nullptr;
    LevelGoal* goal = nullptr;
};

TEST_F(TimerTest, TheClockStartsFullWithTheLevelsSecondsAndFillsFromTheTop) {
    EXPECT_EQ(Shown("TimeLeftText"), "60");
    EXPECT_EQ(Clock().fillMethod, engine::ImageFill::Radial360);
    EXPECT_EQ(timer->MaxTime(), 60);
    // Find gives null for an object that is switched off, so finding it means it is active.
    EXPECT_NE(engine->Find("Timer"), nullptr) << "shown on a timed level";
}

TEST_F(TimerTest, HalfFullAtThirtyNoFlashAtElevenFlashAndBeepFromTen) {
    TickTo(30);
    EXPECT_FLOAT_EQ(Clock().fillAmount, 0.5f);
    EXPECT_EQ(Shown("TimeLeftText"), "30");
    // Eleven is the last second without a flash, ten the first with one, which fixes the limit
    // from both sides.
    TickTo(11);
    EXPECT_FALSE(timer->IsFlashing());
    EXPECT_EQ(Beeps(), 0);
    TickTo(10);
    EXPECT_TRUE(timer->IsFlashing());
    EXPECT_EQ(Beeps(), 1);
    Frames(18);  // 0.3 s towards red
    // The flash works on a tint over the image, so the drawn colour turns red while the color
    // field keeps its value.
    const engine::Color red = Clock().TintedColor();
    EXPECT_FLOAT_EQ(red.r, 1);
    EXPECT_FLOAT_EQ(red.g, 0);
    EXPECT_EQ(Clock().color, (engine::Color{0x7C / 255.0f, 0xE0 / 255.0f, 1, 1})) << "the clock's own colour stays";
    Frames(12 + 18);  // held until 0.5 s, then 0.3 s back
    // The two are equal again only when the tint no longer changes anything.
    EXPECT_EQ(Clock().TintedColor(), Clock().color);
}

TEST_F(TimerTest, BonusTimeAboveTheLimitStopsTheFlashingAndBelowItFlashesAgain) {
    TickTo(8);
    // The beep of second 8 is taken away, so the zero below speaks for AddTime alone.
    static_cast<void>(Beeps());
    GameManager::Instance()->AddTime(5);
    EXPECT_EQ(Shown("TimeLeftText"), "13");
    EXPECT_FALSE(timer->IsFlashing());
    EXPECT_EQ(Beeps(), 0);
    // 3 + 5 = 8 is still within the last ten seconds, so the added time itself has to start a
    // flash and a beep.
    TickTo(3);
    static_cast<void>(Beeps());
    GameManager::Instance()->AddTime(5);
    EXPECT_EQ(Shown("TimeLeftText"), "8");
    EXPECT_TRUE(timer->IsFlashing());
    EXPECT_EQ(Beeps(), 1);
}

TEST_F(TimerTest, TheCountdownDrivesTheDisplayOncePlayBegins) {
    GameManager::Instance()->BeginGame();
    Frames(1 + 30 + 60);  // the press, the half-second wait, one tick
    EXPECT_EQ(Shown("TimeLeftText"), "59");
    // Comparing with the goal shows that the display follows the level's seconds and keeps no
    // count of its own.
    EXPECT_EQ(timer->Shown(), goal->timeLeft);
}

TEST_F(TimerTest, APausedTimerChangesNothingAndFadeOffFadesItsGraphics) {
    TickTo(5);
    timer->FadeOff();
    // The pause is set after FadeOff, and the fade still has to finish: it stops updates but not a
    // fade under way.
    timer->paused = true;
    // The goal goes down to 4 here while the text and the fill stay at 5, since the paused timer
    // drops the update.
    TickTo(4);
    EXPECT_EQ(Shown("TimeLeftText"), "5");
    EXPECT_FLOAT_EQ(Clock().fillAmount, 5.0f / 60);
    // One frame more than a second, so the fade has reached its end.
    Frames(61);
    EXPECT_FLOAT_EQ(Clock().CurrentFadeAlpha(), 0);
    EXPECT_FLOAT_EQ(engine->Find("TimeLeftText")->GetComponent<engine::Text>()->CurrentFadeAlpha(), 0);
}

TEST_F(TimerTest, WithoutAClockTheTextStillCountsAndALevelOfNoSecondsShowsAnEmptyClock) {
    // The flash is drawn on the clock, so without one the timer must leave it out and still write
    // the text.
    timer->clockImage = {};
    TickTo(7);
    EXPECT_EQ(Shown("TimeLeftText"), "7");
    EXPECT_FALSE(timer->IsFlashing()) << "nothing to flash";
    timer->clockImage = &Clock();
    // With a full time of 0 the share would be 0 / 0, which is not a number and would fail the
    // comparison. The clock has to come out empty instead.
    timer->InitTimer(0);
    timer->UpdateTimer(0);
    EXPECT_FLOAT_EQ(Clock().fillAmount, 0);
}
