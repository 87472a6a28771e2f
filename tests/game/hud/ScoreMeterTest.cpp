// The score bar: stars placed by threshold, the fill, the stars lit after their delay, and the
// star count kept for the level end.

#include <gtest/gtest.h>

#include "engine/data/AssetLibrary.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/SettingsStore.h"
#include "game/level/LevelGoal.h"
#include "game/level/ScoreMeter.h"
#include "tests/support/GameFixture.h"

using namespace orbita;

namespace {

// A score meter is built from scene text with a real goal and sound manager, then driven with
// scores while fill, stars, sounds and stored star count are read back. SetUp loads the scene,
// runs one frame so both components have started, and hands the goal to SetupStars, which places
// the stars. Score then passes each score through the goal first and the meter second. Time moves
// on through Frames, at sixty frames to the second, so a star's delay is checked to the exact
// frame.
std::string Star(int n) {
    const std::string s = std::to_string(n);
    return R"({"name":"Star)" + s +
           R"(","components":[{"type":"RectTransform","anchoredPosition":[7,12],"sizeDelta":[30,30]},
        {"type":"ScoreStar","star":"Lit)" +
           s + R"(","starSound":"ding"}],
      "children":[{"name":"Lit)" +
           s + R"(","components":[{"type":"RectTransform"},{"type":"Image"}]}]})";
}

// The numbers are chosen for easy sums: the bar is 400 wide and the last goal is 4000, so ten
// points are one unit of width.
const std::string METER_SCENE = R"({"objects":[
  {"name":"Goal","components":[{"type":"LevelGoalScored","scoreGoals":[600,2000,4000]}]},
  {"name":"Sound","components":[{"type":"SoundManager"}]},
  {"name":"Meter","components":[{"type":"RectTransform","sizeDelta":[400,20]},{"type":"Slider"},
     {"type":"ScoreMeter","scoreStars":["Star1","Star2","Star3"]}],
   "children":[)" + Star(1) + "," +
                                Star(2) + "," + Star(3) + "]}]}";

}  // namespace

class ScoreMeterTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        assets.Write("sounds/test.json", R"({"ding": {"length": 0.1}})");
        assets.Write("scenes/First.json", METER_SCENE);
        MakeEngine();
        ASSERT_TRUE(engine->LoadSceneNow("First")) << engine->GetLog().Entries().back().text;
        Frames(1);
        meter = engine->Find("Meter")->GetComponent<ScoreMeter>();
        goal = LevelGoal::Instance();
        meter->SetupStars(goal);
        // Taking the started sounds empties the list, so each test counts from zero.
        static_cast<void>(engine->GetAudio().TakeStarted());
    }
    // Scores as the game manager does: the goal counts the stars, the meter shows them.
    void Score(int score) {
        // The goal must go first, because the next line passes on the scoreStars that this call
        // works out.
        goal->UpdateScoreStars(score);
        meter->UpdateScoreMeter(score, goal->scoreStars);
    }
    // The reference is followed without a check, so ask only for an index whose entry is set.
    ScoreStar& StarAt(int i) { return *meter->scoreStars[static_cast<std::size_t>(i)]; }
    int Lit() {
        int n = 0;
        for (int i = 0; i < 3; ++i) n += StarAt(i).IsLit() ? 1 : 0;
        return n;
    }
    float X(int i) { return StarAt(i).GetGameObject().GetComponent<engine::RectTransform>()->anchoredPosition.x; }

    ScoreMeter* meter = nullptr;
    LevelGoal* goal = nullptr;
};

TEST_F(ScoreMeterTest, StarsSitAlongTheBarAtTheirThresholdsKeepingTheirHeight) {
    // A star's x is its share of the highest goal times the width, less half the width: 600 / 4000
    // * 400 - 200 = -140.
    EXPECT_FLOAT_EQ(X(0), -140);
    EXPECT_FLOAT_EQ(X(1), 0);
    EXPECT_FLOAT_EQ(X(2), 200);
    EXPECT_FLOAT_EQ(StarAt(0).GetGameObject().GetComponent<engine::RectTransform>()->anchoredPosition.y, 12);
    EXPECT_EQ(Lit(), 0) << "every star starts dark";
}

TEST_F(ScoreMeterTest, AThousandPointsFillAQuarterAndLightOneStarAfterItsDelay) {
    Score(1000);
    EXPECT_FLOAT_EQ(meter->Fill(), 0.25f);
    EXPECT_EQ(store->GetInt("scoreStars"), 1);
    // Activated is set as soon as the goal is reached, while IsLit has to wait for the delay.
    EXPECT_TRUE(StarAt(0).activated);
    EXPECT_FALSE(StarAt(1).activated);
    EXPECT_EQ(engine->GetAudio().TakeStarted().size(), 1u) << "the star's sound plays at once";
    // Frame 29 is the last dark one, and the thirtieth completes the half second.
    Frames(29);
    EXPECT_EQ(Lit(), 0) << "still dark before its half second";
    Frames(1);
    EXPECT_EQ(Lit(), 1);
}

TEST_F(ScoreMeterTest, AJumpPastTwoThresholdsStartsBothStarsInOneFrame) {
    Score(500);
    EXPECT_FALSE(store->HasKey("scoreStars")) << "no star reached, nothing written";
    // 2100 passes 600 and 2000 in one step, so both stars start in the same call and their delays
    // end on the same frame.
    Score(2100);
    EXPECT_TRUE(StarAt(0).activated);
    EXPECT_TRUE(StarAt(1).activated);
    EXPECT_EQ(store->GetInt("scoreStars"), 2);
    EXPECT_EQ(engine->GetAudio().TakeStarted().size(), 2u);
    Frames(30);
    EXPECT_EQ(Lit(), 2) << "they light together";
}

TEST_F(ScoreMeterTest, LaterScoresLeaveActivatedStarsAloneAndTheBarStopsFull) {
    Score(1000);
    Frames(30);
    // The first star's sound is dropped here, otherwise the check after 1500 points would find it.
    static_cast<void>(engine->GetAudio().TakeStarted());
    Score(1500);
    EXPECT_TRUE(engine->GetAudio().TakeStarted().empty()) << "an activated star does not start again";
    // 5000 / 4000 would be 1.25, so the fill has to be held at 1.
    Score(5000);
    EXPECT_FLOAT_EQ(meter->Fill(), 1.0f);
    EXPECT_EQ(store->GetInt("scoreStars"), 3);
    Frames(30);
    EXPECT_EQ(Lit(), 3);
}

TEST_F(ScoreMeterTest, MissingMarkersAndThresholdsAreSkipped) {
    // The goal counts three stars for 4500 points while the list has two places, so the meter must
    // check both the list's length and each entry.
    meter->scoreStars = {meter->scoreStars[0], {}};  // three thresholds, two entries, one empty
    Score(4500);
    EXPECT_TRUE(StarAt(0).activated);
    EXPECT_EQ(store->GetInt("scoreStars"), 3) << "written for the star that is there";

    goal->scoreGoals = {};
    meter->SetupStars(goal);
    EXPECT_EQ(meter->MaxScore(), 0) << "no thresholds: nothing to place";
    goal->scoreGoals = {0};
    meter->SetupStars(goal);
    // The star count is passed by hand, so this call does not depend on what the goal would count
    // for a score of 0.
    meter->UpdateScoreMeter(0, 1);
    EXPECT_FLOAT_EQ(meter->Fill(), 1.0f) << "a highest threshold of 0 is reached at once, without a division";
}
