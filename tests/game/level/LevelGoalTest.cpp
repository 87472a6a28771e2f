// The scored and timed goals: stars, the threshold check, the end and win tests, the countdown,
// bonus time and bonus moves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/ComponentRegistry.h"
#include "game/level/LevelGoal.h"
#include "game/level/LevelGoalScored.h"
#include "game/level/LevelGoalTimed.h"
#include "game/level/ScoreManager.h"
#include "game/level/UIManager.h"
#include "tests/game/level/LevelFixture.h"

using orbita::LevelCounter;
using orbita::LevelGoal;
using orbita::ScoreManager;

namespace {

// Each test loads a small scene and reads the goal back through LevelGoal::Instance(). Started
// loads it and runs one frame, so the scene starts are over before a test overwrites a count or
// adds points. Tests that need their own object order, or that look at something before that
// frame, call Launch directly. Table rows launch anew, so what one row changes on its goal does
// not reach the next. Points go through ScoreManager, which the end and win tests follow, while
// UpdateScoreStars is handed its score.
const std::string OUT_OF_ORDER = "LEVELGOAL Setup score goals in increasing order!";

// Does with the goal what the game loop does at its own scene start: one move added, then one
// spent on a moves level. Records what it saw, whichever scene start runs first.
class LoopStartProbe : public engine::Component {
public:
    LevelCounter seenCounter = LevelCounter::Timer;
    // No case expects -1, so a probe whose Start never ran fails on the moves count.
    int seenMoves = -1;
    void Start() override {
        // This may run before the goal's own Start, so the goal must already answer with its final
        // counter here.
        LevelGoal* goal = LevelGoal::Instance();
        goal->movesLeft += 1;
        // The counter is read at this moment. With 25 configured moves, a moves level goes to 26
        // and back to 25, while a timed level stays at 26.
        if (goal->levelCounter == LevelCounter::Moves) goal->movesLeft -= 1;
        seenCounter = goal->levelCounter;
        seenMoves = goal->movesLeft;
    }
};

// A goal component of `type` on the object "GameManager", with extra fields as JSON members.
std::string GoalObject(const std::string& type, const std::string& fields = "") {
    // The comma is written only when there are fields, so a goal without any still gives valid
    // JSON.
    return R"({"name":"GameManager","components":[{"type":")" + type + "\"" + (fields.empty() ? "" : "," + fields) +
           "}]}";
}

// Writes the thresholds as a JSON array for the scene: 600 and 500 give [600,500], and an empty
// list gives [].
std::string Ints(const std::vector<int>& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + std::to_string(values[i]);
    return out + "]";
}

}  // namespace

// A goal returned by Started belongs to the scene just launched, so take a new reference after
// every launch.
class LevelGoalTest : public LevelFixture {
protected:
    // Launch calls this after making the engine and before loading the scene, so the type name is
    // known when the scene JSON uses it.
    void RegisterTestComponents(engine::ComponentRegistry& registry) override {
        registry.Add<LoopStartProbe>("LoopStartProbe");
    }
    // A level with this goal, after the frame of its scene start.
    LevelGoal& Started(const std::string& type, const std::string& fields = "", const std::string& more = "") {
        // Further objects follow the goal in the scene list, and the joining comma is left out
        // when there are none.
        Launch(GoalObject(type, fields) + (more.empty() ? "" : "," + more));
        Frames(1);
        return *LevelGoal::Instance();
    }
    // AddScore takes a difference, so the current score is subtracted first. From 0, ScoreTo(599)
    // adds 599.
    static void ScoreTo(int points) { ScoreManager::Instance()->AddScore(points - ScoreManager::Instance()->CurrentScore()); }
};

// With 600, 500, 4000 a score of 550 earns nothing, although it is above 500, because 600 comes
// first. At 600 both are passed and 4000 stops the count at 2.
TEST_F(LevelGoalTest, StarsCountTheThresholdsReachedUpToTheFirstOneAbove) {
    const struct {
        std::vector<int> goals;
        int score;
        int stars;
    } cases[] = {
        {{600, 2000, 4000}, 0, 0},    {{600, 2000, 4000}, 599, 0},  {{600, 2000, 4000}, 600, 1},
        {{600, 2000, 4000}, 1999, 1}, {{600, 2000, 4000}, 2000, 2}, {{600, 2000, 4000}, 4000, 3},
        {{600, 2000, 4000}, 99999, 3},
        // Out of order: the walk stops at the first threshold above the score.
        {{600, 500, 4000}, 550, 0},   {{600, 500, 4000}, 600, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.goals) + " at " + std::to_string(c.score));
        LevelGoal& goal = Started("LevelGoalScored", R"("scoreGoals":)" + Ints(c.goals));
        goal.UpdateScoreStars(c.score);
        EXPECT_EQ(goal.scoreStars, c.stars);
    }
}

// A pair counts only when the second value is lower: 100, 50, 40, 30 has three such pairs, while
// 600, 600 has none and a single threshold has no pair.
TEST_F(LevelGoalTest, ThresholdsOutOfOrderWarnOncePerPairAtSceneStart) {
    const struct {
        std::vector<int> goals;
        int warnings;
    } cases[] = {
        {{600, 2000, 4000}, 0}, {{600, 600, 2000}, 0}, {{600, 500, 4000}, 1},
        {{4000, 2000, 600}, 2}, {{100, 50, 40, 30}, 3}, {{600}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.goals));
        LevelGoal& goal = Started("LevelGoalScored", R"("scoreGoals":)" + Ints(c.goals));
        // Ten more frames would add warnings if the check ran again after the scene start.
        Frames(10);
        EXPECT_EQ(WarningsEqualTo(OUT_OF_ORDER), c.warnings);
        EXPECT_EQ(goal.scoreGoals, c.goals) << "nothing is corrected";
    }
}

// The goals keep their default thresholds 600, 2000 and 4000. Reaching the first wins, and
// reaching the last also ends the level. Each type watches only its own count, so a scored level
// with time 0 goes on, as does a timed one with 0 moves.
TEST_F(LevelGoalTest, ScoredAndTimedLevelsEndAtTheLastThresholdOrWhenTheirCountRunsOut) {
    const struct {
        const char* type;
        int movesLeft;
        int timeLeft;
        int score;
        bool over;
        bool won;
    } cases[] = {
        // One move left at 599; the last move spent, lost at 599 and won at 600.
        {"LevelGoalScored", 1, 60, 599, false, false},
        {"LevelGoalScored", 0, 60, 599, true, false},
        {"LevelGoalScored", 0, 60, 600, true, true},
        // Won midway, but only the last threshold ends it early.
        {"LevelGoalScored", 12, 60, 3999, false, true},
        {"LevelGoalScored", 12, 60, 4000, true, true},
        {"LevelGoalScored", 12, 0, 100, false, false},
        // A count configured below 0 ends the level instead of running for ever.
        {"LevelGoalScored", -2, 60, 0, true, false},
        {"LevelGoalTimed", 30, 1, 599, false, false},
        {"LevelGoalTimed", 30, 0, 599, true, false},
        {"LevelGoalTimed", 30, 0, 600, true, true},
        {"LevelGoalTimed", 30, 25, 4500, true, true},
        {"LevelGoalTimed", 0, 25, 100, false, false},
        {"LevelGoalTimed", 30, -1, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " moves " + std::to_string(c.movesLeft) + " time " +
                     std::to_string(c.timeLeft) + " score " + std::to_string(c.score));
        LevelGoal& goal = Started(c.type);
        // Both counts are set for both types, so a goal that looked at the wrong one would fail a
        // row.
        goal.movesLeft = c.movesLeft;
        goal.timeLeft = c.timeLeft;
        ScoreTo(c.score);
        EXPECT_EQ(goal.IsGameOver(), c.over);
        EXPECT_EQ(goal.IsWinner(), c.won);
    }
}

// The fixture runs 60 frames to a second, so the first second is taken at frame 60 and not at 59.
TEST_F(LevelGoalTest, TheCountdownTakesOneSecondPerSecondOfGameTimeAndStopsAtZero) {
    LevelGoal& goal = Started("LevelGoalTimed", R"("timeLeft":3)");
    goal.StartCountdown();
    const struct {
        int frame;
        int timeLeft;
    } checkpoints[] = {{59, 3}, {60, 2}, {119, 2}, {120, 1}, {180, 0}, {600, 0}};
    int frame = 0;
    for (const auto& c : checkpoints) {
        // Frames takes a number of frames to run, not a frame to reach, so only the gap since the
        // last checkpoint is run: 59, then 1, then 59.
        Frames(c.frame - frame);
        frame = c.frame;
        EXPECT_EQ(goal.timeLeft, c.timeLeft) << "at frame " << c.frame;
    }
    // At zero the routine ends by itself and does not stay on idle.
    EXPECT_EQ(engine->Routines().RunningCount(), 0u);
}

// Nothing stops a second StartCountdown, so both run side by side: 3 falls to 1 after one second.
// In the next, one takes the last second and the other must not reach -1.
TEST_F(LevelGoalTest, TwoCountdownsTakeTwoSecondsPerSecondButNeverGoBelowZero) {
    LevelGoal& goal = Started("LevelGoalTimed", R"("timeLeft":3)");
    goal.StartCountdown();
    goal.StartCountdown();
    Frames(60);
    EXPECT_EQ(goal.timeLeft, 1);
    Frames(60);
    EXPECT_EQ(goal.timeLeft, 0);
    Frames(60);
    EXPECT_EQ(goal.timeLeft, 0);
    EXPECT_EQ(engine->Routines().RunningCount(), 0u);
}

// 58 + 5 would be 63 and is held at 60, and 3 - 10 would be -7 and is held at 0.
TEST_F(LevelGoalTest, BonusTimeStaysBetweenZeroAndTheStartingSeconds) {
    const struct {
        int before;
        int bonus;
        int after;
    } cases[] = {{58, 5, 60}, {20, 5, 25}, {60, 1, 60}, {3, -10, 0}, {0, 5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " + " + std::to_string(c.bonus));
        LevelGoal& goal = Started("LevelGoalTimed", R"("timeLeft":60)");
        // The rows rely on this cap, which comes from the configured timeLeft. Setting timeLeft
        // afterwards leaves it alone, so 0 + 5 gives 5.
        ASSERT_EQ(goal.MaxTime(), 60);
        goal.timeLeft = c.before;
        goal.AddTime(c.bonus);
        EXPECT_EQ(goal.timeLeft, c.after);
    }
}

// 3 - 5 is held at 0, but there is no upper limit: 30 + 100 gives 130.
TEST_F(LevelGoalTest, ExtraMovesNeverGoBelowZeroAndTakeOverTheHudMovesText) {
    const std::string hud = R"({"name":"UIManager","components":[{"type":"UIManager","movesLeftText":"HudMoves"}]},)" +
                            TextObject("HudMoves") + "," + TextObject("GoalMoves");
    const struct {
        int before;
        int extra;
        std::string shown;
    } cases[] = {{3, 2, "5"}, {3, -5, "0"}, {30, 100, "130"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " + " + std::to_string(c.extra));
        LevelGoal& goal = Started("LevelGoalScored", R"("moveText":"GoalMoves")", hud);
        goal.movesLeft = c.before;
        goal.AddMove(c.extra);
        EXPECT_EQ(Shown("GoalMoves"), c.shown);
        EXPECT_EQ(std::to_string(goal.movesLeft), c.shown);
        // After AddMove the HUD's reference points at the goal's own text, so later writes through
        // UIManager land there.
        EXPECT_EQ(orbita::UIManager::Instance()->movesLeftText.Get(), engine->Find("GoalMoves")->GetComponent<engine::Text>());
    }

    // This launch leaves out moveText and movesLeft, so the goal starts from its default 30 moves
    // and 2 more make 32.
    LevelGoal& withoutText = Started("LevelGoalScored", "", hud);
    withoutText.AddMove(2);
    EXPECT_EQ(withoutText.movesLeft, 32);
    EXPECT_EQ(orbita::UIManager::Instance()->movesLeftText.Get(), engine->Find("HudMoves")->GetComponent<engine::Text>())
        << "a goal without a moves text leaves the HUD's in place";
}

// A scored goal is a moves level even when its JSON asks for "Timer", whereas the collected goal
// follows the JSON.
TEST_F(LevelGoalTest, TheGameLoopSeesTheGoalsCounterWhicheverSceneStartRunsFirst) {
    const struct {
        const char* type;
        const char* fields;
        bool probeFirst;
        LevelCounter counter;
        int moves;
        int maxTime;
    } cases[] = {
        // A moves level shows its configured moves; a timed one keeps one move above them.
        {"LevelGoalScored", R"("movesLeft":25)", true, LevelCounter::Moves, 25, 0},
        {"LevelGoalScored", R"("movesLeft":25)", false, LevelCounter::Moves, 25, 0},
        {"LevelGoalScored", R"("movesLeft":25,"levelCounter":"Timer")", true, LevelCounter::Moves, 25, 0},
        {"LevelGoalTimed", R"("movesLeft":25,"timeLeft":45)", true, LevelCounter::Timer, 26, 45},
        {"LevelGoalTimed", R"("movesLeft":25,"timeLeft":45)", false, LevelCounter::Timer, 26, 45},
        // The collected goal keeps the counter it is given.
        {"LevelGoalCollected", R"("movesLeft":25)", true, LevelCounter::Moves, 25, 0},
        {"LevelGoalCollected", R"("movesLeft":25,"timeLeft":45,"levelCounter":"Timer")", true, LevelCounter::Timer,
         26, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.fields + (c.probeFirst ? ", loop first" : ", goal first"));
        const std::string probe = R"({"name":"Loop","components":[{"type":"LoopStartProbe"}]})";
        const std::string goal = GoalObject(c.type, c.fields);
        // The place in the object list decides which Start comes first, so the goal types are
        // tried on either side of the probe where the table says so.
        Launch(c.probeFirst ? probe + "," + goal : goal + "," + probe);
        Frames(1);
        const auto* seen = engine->Find("Loop")->GetComponent<LoopStartProbe>();
        EXPECT_EQ(seen->seenCounter, c.counter);
        EXPECT_EQ(seen->seenMoves, c.moves);
        // The starting seconds are kept only on a timed level; a moves level reports 0.
        EXPECT_EQ(LevelGoal::Instance()->MaxTime(), c.maxTime);
    }
}

TEST_F(LevelGoalTest, TheGoalClassesShareOneSlot) {
    Launch(GoalObject("LevelGoalScored", R"("movesLeft":12)") + "," +
           R"({"name":"Second","components":[{"type":"LevelGoalTimed"}]})");
    // The reference is taken before the frame, while the object still exists. It turns false once
    // the object is gone, where a plain pointer would dangle.
    engine::Ref<engine::GameObject> second(engine->Find("Second"));
    Frames(1);
    EXPECT_FALSE(second) << "a timed goal beside a scored one removes its own object";
    // 12 is the scored goal's configured count, so the first object kept the slot.
    EXPECT_EQ(LevelGoal::Instance()->movesLeft, 12);
}

TEST_F(LevelGoalTest, WithoutAGoalInTheSceneABareScoredGoalIsMade) {
    Launch("");
    // No object in the scene holds a goal, so this call itself creates one, complete with its
    // default thresholds and moves.
    LevelGoal* goal = LevelGoal::Instance();
    ASSERT_NE(goal, nullptr);
    EXPECT_NE(dynamic_cast<orbita::LevelGoalScored*>(goal), nullptr);
    EXPECT_EQ(goal->GetGameObject().Name(), "LevelGoal");
    EXPECT_EQ(goal->scoreGoals, (std::vector<int>{600, 2000, 4000}));
    EXPECT_EQ(goal->movesLeft, 30);
    // A second call must find the same goal and not make another, and so must a call after the new
    // goal's own scene start.
    EXPECT_EQ(LevelGoal::Instance(), goal);
    Frames(1);
    EXPECT_EQ(LevelGoal::Instance(), goal);
}

TEST_F(LevelGoalTest, AGoalWithoutThresholdsSaysSoAndEndsOnlyByItsCount) {
    // An empty array replaces the default thresholds; leaving the field out would keep them.
    LevelGoal& goal = Started("LevelGoalScored", R"("scoreGoals":[],"movesLeft":3)");
    EXPECT_EQ(WarningsEqualTo(
                  "LEVELGOAL \"GameManager\" has no score goals: no score wins the level or ends it early"),
              1);
    ScoreTo(100000);
    goal.UpdateScoreStars(100000);
    EXPECT_EQ(goal.scoreStars, 0);
    EXPECT_FALSE(goal.IsWinner());
    EXPECT_FALSE(goal.IsGameOver());
    // With no threshold to reach, the end comes from the moves alone, and it is a loss whatever
    // the score.
    goal.movesLeft = 0;
    EXPECT_TRUE(goal.IsGameOver());
    EXPECT_FALSE(goal.IsWinner());
}
