// The level's loop: start, play, settle and end phases, and the board's calls into it.

#include <gtest/gtest.h>

#include <climits>

#include "engine/platform/LocalGameServices.h"
#include "engine/platform/RecordingGameServices.h"
#include "engine/ui/Image.h"
#include "game/board/GamePiece.h"
#include "game/level/GameManager.h"
#include "game/level/LevelGoal.h"
#include "game/level/ScoreManager.h"
#include "game/services/GPGSIds.h"
#include "tests/game/level/LevelFixture.h"

using namespace orbita;

namespace {

// Levels are launched from text, and the manager is driven by the calls that a board and the
// buttons make: BeginGame, UpdateMoves, ScorePoints, ReloadScene and ReturnGame. Phases change as
// frames run, from Start through Play and Settle to End, so nearly every step is followed by
// enough frames for the next wait to pass. The scenes have no board, which leaves the fixed waits
// as the time a phase takes. Results are read from the goal, the score manager and the store,
// where a won level leaves its keys under the scene's name.
std::string Level(const std::string& goal) {
    return R"({"name":"GameManager","components":[)" + goal + R"(,{"type":"GameManager"}]},
      {"name":"UIManager","components":[{"type":"UIManager","movesLeftText":"MovesLeftText","movesCounter":"MovesCounter",
         "levelNameText":"LevelNameText"}]},
      {"name":"MovesCounter","children":[)" +
           TextObject("MovesLeftText") + "]}," + TextObject("LevelNameText") + "," +
           R"({"name":"ScoreManager","components":[{"type":"ScoreManager"}]},
      {"name":"LivesManager","components":[{"type":"LivesManager"}]})";
}

// The level with a screen fader, which the end phase fades on.
std::string LevelWithFader(const std::string& goal) {
    std::string level = Level(goal);
    const std::string names = R"("levelNameText":"LevelNameText")";
    // The fader link is put in behind a piece of text that Level writes. If that text changes
    // there, find returns npos and replace throws, so the two must be kept in step.
    level.replace(level.find(names), names.size(), names + R"(,"screenFader":"Fader")");
    return level +
           R"(,{"name":"Fader","components":[{"type":"RectTransform"},{"type":"Image"},{"type":"ScreenFader"}]})";
}

const std::string MOVES_GOAL = R"({"type":"LevelGoalScored","scoreGoals":[100,200,300],"movesLeft":30})";
const std::string TIMED_GOAL =
    R"({"type":"LevelGoalTimed","scoreGoals":[100,200,300],"timeLeft":60,"levelCounter":"Timer"})";

}  // namespace

class GameManagerTest : public LevelFixture {
protected:
    // The manager is fetched anew on each call, because loading a scene replaces it and a kept
    // reference would point at the old one.
    GameManager& Manager() { return *GameManager::Instance(); }
    GamePiece* Piece(int scoreValue) {
        // The piece needs no sprite and no board, since scoring reads its scoreValue.
        auto* piece = engine->CreateObject("Piece")->AddComponent<GamePiece>();
        piece->scoreValue = scoreValue;
        return piece;
    }
    void Begin() {
        // The frame after the call lets the waiting start phase see the press.
        Manager().BeginGame();
        Frames(1);
    }
    // From a level's first frame to its play phase: the press, the fade and the half-second wait.
    void IntoPlay() {
        // The scene's start has to run before the press, so this frame comes first.
        Frames(1);
        Begin();
        // Thirty frames for the half second and one more to step into play.
        Frames(31);
    }
};

TEST_F(GameManagerTest, MovesLevelShowsItsMovesAndSpendsOnePerMatchingSwap) {
    Launch(Level(MOVES_GOAL));
    Frames(1);
    // The scene start adds a move and takes it back with its first update, so 30 is shown as 30.
    EXPECT_EQ(Shown("MovesLeftText"), "30");
    EXPECT_EQ(Shown("LevelNameText"), "First");
    Manager().UpdateMoves();
    EXPECT_EQ(Shown("MovesLeftText"), "29");
    EXPECT_EQ(LevelGoal::Instance()->movesLeft, 29);
}

TEST_F(GameManagerTest, TimedLevelHidesTheMovesCounterAndKeepsMovesOneAbove) {
    Launch(Level(TIMED_GOAL));
    Frames(1);
    // Find passes over inactive objects, so null means the counter was switched off.
    EXPECT_EQ(engine->Find("MovesCounter"), nullptr);
    // The goal's text gives no movesLeft, so this is the default with the start's extra move still
    // in it. A timed level does not take that one back.
    EXPECT_EQ(LevelGoal::Instance()->movesLeft, 31);
    Manager().AddMove(3);
    EXPECT_EQ(LevelGoal::Instance()->movesLeft, 31) << "AddMove does nothing on a timed level";
    Manager().UpdateMovesBooster();
    EXPECT_EQ(LevelGoal::Instance()->movesLeft, 36) << "the booster adds 5 on any level";
}

TEST_F(GameManagerTest, BeginWithoutLivesLogsAnErrorAndStaysInTheStartPhase) {
    // The lives are stored before Launch, so the LivesManager finds them when it starts. None are
    // left, and the next is due long after the single second that this test runs.
    store->SetInt("lm_first_time", 1);
    store->SetInt("lm_current_lives", 0);
    store->SetString("lm_reset_timestamp", "1800000600");  // the next life in ten minutes
    store->SetString("lm_unlimited_timestamp", "0");
    store->SetInt("lm_extra_slots", 0);
    Launch(Level(MOVES_GOAL));
    Frames(1);
    Manager().BeginGame();
    // Twice the half-second wait, so a start that was wrongly accepted would have left the phase
    // by now.
    Frames(60);
    EXPECT_TRUE(engine->GetLog().Contains("Error:"));
    EXPECT_EQ(Manager().CurrentPhase(), GameManager::Phase::Start);
}

TEST_F(GameManagerTest, ScorePointsAddsValueTimesMultiplierPlusBonus) {
    Launch(Level(MOVES_GOAL));
    Frames(1);
    // 20 * 2 + 20 = 60, which is below the first goal of 100 and earns no star.
    Manager().ScorePoints(Piece(20), 2, 20);
    EXPECT_EQ(ScoreManager::Instance()->CurrentScore(), 60);
    EXPECT_EQ(LevelGoal::Instance()->scoreStars, 0);
    Manager().ScorePoints(nullptr, 2, 20);
    EXPECT_EQ(ScoreManager::Instance()->CurrentScore(), 60) << "an empty piece scores nothing";
    // 60 + 50 = 110 passes the first goal, so the star count moves together with the score.
    Manager().ScorePoints(Piece(50), 1, 0);
    EXPECT_EQ(LevelGoal::Instance()->scoreStars, 1);
}

TEST_F(GameManagerTest, OutcomeIsThePollThatSawGameOverEvenWhenTheCascadeScoresOn) {
    Launch(Level(R"({"type":"LevelGoalScored","scoreGoals":[100,200,300],"movesLeft":1})"));
    Frames(1);
    Begin();
    Frames(31);  // fade and the half-second wait; there is no board to build
    ASSERT_EQ(Manager().CurrentPhase(), GameManager::Phase::Play);
    // The order is the point here: the moves run out, one frame lets the poll fix the result, and
    // the points come after it. Scoring before that frame would turn the level into a win.
    Manager().UpdateMoves();                  // the last move is spent with no points
    Frames(1);                                // the poll sees game over and a loss
    Manager().ScorePoints(Piece(400), 1, 0);  // a cascade still running scores past every goal
    // More than the half second of settling, during which the late points must not change the
    // stored result.
    Frames(40);
    EXPECT_EQ(Manager().CurrentPhase(), GameManager::Phase::End);
    EXPECT_FALSE(Manager().IsWinner());
    EXPECT_EQ(ScoreManager::Instance()->CurrentScore(), 400) << "the points still count";
    EXPECT_FALSE(store->HasKey("Firstwin")) << "a loss stores nothing";
}

TEST_F(GameManagerTest, MoveCountsAndPointsStopAtTheLimitsOfInt) {
    // The move count starts at the largest int, where adding one would overflow, which C++ leaves
    // undefined. The start must stop there, and its later step down gives one less.
    Launch(Level(R"({"type":"LevelGoalScored","scoreGoals":[100],"movesLeft":2147483647})"));
    Frames(1);
    LevelGoal& goal = *LevelGoal::Instance();
    EXPECT_EQ(goal.movesLeft, INT_MAX - 1) << "the scene start's +1 stopped at the top before the -1";
    // Adding 5 to INT_MAX - 1 has room for one and stops there.
    Manager().UpdateMovesBooster();
    EXPECT_EQ(goal.movesLeft, INT_MAX);
    EXPECT_EQ(Shown("MovesLeftText"), "2147483647");

    // The same at the other end: one move less than INT_MIN does not exist, so the count stays.
    goal.movesLeft = INT_MIN;
    Manager().UpdateMoves();
    EXPECT_EQ(goal.movesLeft, INT_MIN);

    // The product with 3 is already too large, before the bonus is added, so both steps have to be
    // held at the top.
    Manager().ScorePoints(Piece(INT_MAX), 3, 20);
    EXPECT_EQ(ScoreManager::Instance()->CurrentScore(), INT_MAX);
}

// These tests follow a level past its end: what is stored, which scene loads next, and how a lost
// level can be resumed. The build list puts First at index 4 and Second at 5, and the expected
// numbers come from those places: a first win at 4 opens level 5.
class LevelEndTest : public GameManagerTest {
protected:
    void SetUp() override {
        GameManagerTest::SetUp();
        // The list is written before a level is launched, as the index of the running scene comes
        // from it.
        assets.Write("build.json", R"({"scenes":["Start","A","B","C","First","Second"]})");
    }
    // Plays the level at build index 4 to a win with `score` points.
    void WinWith(int score) {
        Launch(Level(MOVES_GOAL));
        IntoPlay();
        // This level has no score bar to store the stars, so the helper does it. It has to come
        // after IntoPlay, because the start of a level sets the count back to 0.
        store->SetInt("scoreStars", score >= 300 ? 3 : 2);
        Manager().ScorePoints(Piece(score), 1, 0);
        Frames(40);
        // A failed ASSERT leaves this helper but not the test that called it, so later failures in
        // that test may stem from here.
        ASSERT_EQ(Manager().CurrentPhase(), GameManager::Phase::End);
        ASSERT_TRUE(Manager().IsWinner());
    }
};

TEST_F(LevelEndTest, AWinHandsTheNewTotalToTheAchievementLadder) {
    engine::RecordingGameServices services;
    store->SetInt("HighScore", 14000);
    Launch(Level(MOVES_GOAL));
    // The client is set once the level is up and well before the win that reports to it.
    engine->SetService<engine::GameServicesClient>(&services);
    IntoPlay();
    Manager().ScorePoints(Piece(1000), 1, 0);
    Frames(40);
    ASSERT_TRUE(Manager().IsWinner());
    bool beginner = false;
    // One matching call is enough, whatever else was reported and in whatever order.
    for (const auto& call : services.Calls()) beginner |= call.id == orbita::GPGSIds::achievement_beginner;
    EXPECT_TRUE(beginner) << "14000 + 1000 reaches the first rung";
}

TEST_F(LevelEndTest, ARunsFirstWinKeepsItsAchievementOnTheDesktop) {
    // No scene so far has signed in: the level end reaches a manager that has not started yet.
    engine::LocalGameServices local(assets.Path() / "data", storeLog, clock);
    store->SetInt("HighScore", 14000);
    Launch(Level(MOVES_GOAL));
    engine->SetService<engine::GameServicesClient>(&local);
    IntoPlay();
    Manager().ScorePoints(Piece(1000), 1, 0);
    Frames(40);
    ASSERT_TRUE(Manager().IsWinner());
    // Calls to the local services wait until they are delivered, so the unlock shows only after
    // this.
    local.DeliverPending();
    EXPECT_TRUE(local.IsUnlocked(orbita::GPGSIds::achievement_beginner));
    // A new object over the same folder has no memory of the first, so the answer must come from
    // what was saved.
    EXPECT_TRUE(engine::LocalGameServices(assets.Path() / "data", storeLog, clock)
                    .IsUnlocked(orbita::GPGSIds::achievement_beginner))
        << "kept for the next run";
    // The services object is a local and ends with this test body, before the fixture is torn
    // down, so the engine must let go of it.
    engine->SetService<engine::GameServicesClient>(nullptr);
}

TEST_F(LevelEndTest, FirstWinThenRepeatWinKeepTheLatestScoreInTheTotal) {
    store->SetInt("coinValue", 10);
    WinWith(2500);
    EXPECT_EQ(store->GetInt("Firstwin"), 1);
    EXPECT_EQ(store->GetInt("Firstscore"), 2500);
    EXPECT_EQ(store->GetInt("Firststar"), 3);
    // One more than the level's own index 4, which the next key uses as it is.
    EXPECT_EQ(store->GetInt("LevelIndex"), 5);
    EXPECT_EQ(store->GetInt("Level 4"), 4);
    // The first win is worth 3 coins: 10 + 3.
    EXPECT_EQ(store->GetInt("coinValue"), 13);
    EXPECT_EQ(store->GetInt("HighScore"), 2500);
    Manager().ReloadScene();
    Frames(62);  // the window shows for a second before the press is taken
    EXPECT_EQ(store->GetString("LevelOld"), "First");
    EXPECT_EQ(store->GetInt("KeyScore"), 2500);
    EXPECT_EQ(engine->ActiveScene().BuildIndex(), 5) << "the next level loads";

    // 9 stands for a player who is far ahead. Writing 5 again would take levels away.
    store->SetInt("LevelIndex", 9);
    // The earlier score is taken out before the new one goes in: 2500 - 2500 + 1800 = 1800.
    WinWith(1800);
    EXPECT_EQ(store->GetInt("HighScore"), 1800) << "the total went down by 700";
    EXPECT_EQ(store->GetInt("Firstscore"), 1800);
    EXPECT_EQ(store->GetInt("coinValue"), 13) << "no second +3";
    EXPECT_EQ(store->GetInt("LevelIndex"), 9) << "a repeat win leaves the unlocked level";
}

TEST_F(LevelEndTest, ALossReloadsTheSameLevelAfterThePress) {
    Launch(Level(R"({"type":"LevelGoalScored","scoreGoals":[100,200,300],"movesLeft":1})"));
    IntoPlay();
    Manager().UpdateMoves();
    Frames(40);
    ASSERT_EQ(Manager().CurrentPhase(), GameManager::Phase::End);
    // Two seconds without a press, to show that the end does not leave by itself.
    Frames(120);
    EXPECT_EQ(engine->ActiveScene().Name(), "First") << "waits for the button";
    Manager().ReloadScene();
    // The second frame runs the reloaded scene's start, after which the manager is a new one in
    // its first phase.
    Frames(2);
    EXPECT_EQ(engine->ActiveScene().Name(), "First");
    EXPECT_EQ(Manager().CurrentPhase(), GameManager::Phase::Start) << "a fresh level";
    EXPECT_FALSE(store->HasKey("HighScore"));
}

TEST_F(LevelEndTest, ALossThenFiveMoreMovesThenAWinStoresOnceAndLeavesAfterOnePress) {
    Launch(Level(R"({"type":"LevelGoalScored","scoreGoals":[100,200,300],"movesLeft":1})"));
    IntoPlay();
    Manager().UpdateMoves();
    Frames(100);  // settle, the lose window, its second and the fade
    ASSERT_EQ(Manager().CurrentPhase(), GameManager::Phase::End);
    ASSERT_FALSE(Manager().IsWinner());
    // The five-move offer resumes the level in place of the end that waits for the button.
    Manager().UpdateMovesBooster();
    // The moves come first and then the return. With the count still at 0, the resumed play would
    // see game over again at its first poll.
    Manager().ReturnGame();
    EXPECT_EQ(Manager().CurrentPhase(), GameManager::Phase::Play) << "a fresh play phase";
    EXPECT_FALSE(Manager().IsGameOver());
    Frames(2);
    // 300 is the last goal, so this win ends the level although moves are left.
    Manager().ScorePoints(Piece(300), 1, 0);
    Frames(3);
    EXPECT_EQ(Manager().CurrentPhase(), GameManager::Phase::Settle) << "the board settles before the end";
    // Nothing may be stored while the board settles, because the win is booked in the end phase.
    EXPECT_FALSE(store->HasKey("Firstwin"));
    Frames(40);  // half a second, with no board to wait for
    EXPECT_EQ(Manager().CurrentPhase(), GameManager::Phase::End);
    EXPECT_TRUE(Manager().IsWinner());
    EXPECT_EQ(store->GetInt("Firstwin"), 1);
    EXPECT_EQ(store->GetInt("HighScore"), 300);
    EXPECT_EQ(store->GetInt("LevelIndex"), 5);
    Manager().ReloadScene();
    Frames(62);
    // A second booking would take out 300 and add it again, so this value is checked together with
    // the level index and the single scene change.
    EXPECT_EQ(store->GetInt("HighScore"), 300) << "stored once";
    EXPECT_EQ(engine->ActiveScene().BuildIndex(), 5) << "the next level, once";
}

TEST_F(LevelEndTest, FiveMoreMovesBoughtInTheLoseWindowsFirstSecondNeverFadeTheResumedPlay) {
    // The level needs a real fader here, since the check is that its image stays clear.
    Launch(LevelWithFader(R"({"type":"LevelGoalScored","scoreGoals":[100,200,300],"movesLeft":1})"));
    IntoPlay();
    Manager().UpdateMoves();
    while (Manager().CurrentPhase() != GameManager::Phase::End) Frames(1);
    // Ten frames put the purchase inside the window's first second, while the fade is still to
    // come.
    Frames(10);  // the lose window is still sliding in; its fade is due in under a second
    Manager().UpdateMovesBooster();
    Manager().ReturnGame();
    // Three seconds are well past the time at which the dropped end would have faded.
    Frames(180);
    EXPECT_EQ(Manager().CurrentPhase(), GameManager::Phase::Play);
    EXPECT_LT(engine->Find("Fader")->GetComponent<engine::Image>()->DrawColor().a, 0.01f)
        << "the dropped end never fades the screen";
    // If the old end were still waiting, this press would satisfy it and load a scene.
    Manager().ReloadScene();
    Frames(2);
    EXPECT_EQ(Manager().CurrentPhase(), GameManager::Phase::Play) << "no end waits for the button";
    EXPECT_EQ(engine->ActiveScene().Name(), "First");
}

// One row of stored values before a win and the values expected after it. The score of that win is
// 1800 in each row, so the limits are reached through the stored numbers.
struct StoredTotals {
    const char* what;
    bool wonBefore;  // the level's win key and earlier score are stored
    int earlierScore;
    int highScore;
    int coins;
    int highScoreAfter;  // after a win with 1800
    int coinsAfter;
};

TEST_F(LevelEndTest, StoredTotalsStopAtTheLimitsOfInt) {
    // The total is limited at each step, not once at the end. In the last row INT_MIN - INT_MAX
    // stops at INT_MIN, and adding 1800 gives INT_MIN + 1800; a single limit on the finished sum
    // would give INT_MIN. In the third row 0 - INT_MIN is one too large for an int and stops at
    // INT_MAX. Rows with an earlier win keep their 10 coins.
    const StoredTotals cases[] = {
        {"coins at the top, first win", false, 0, 0, INT_MAX, 1800, INT_MAX},
        {"total at the top, first win", false, 0, INT_MAX, 10, INT_MAX, 13},
        {"an earlier score at the bottom", true, INT_MIN, 0, 10, INT_MAX, 10},
        {"an earlier score at the top", true, INT_MAX, INT_MIN, 10, INT_MIN + 1800, 10},
    };
    for (const StoredTotals& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty store, or the win key left by the case before would make
        // every later win a repeat.
        store->DeleteAll();
        if (c.wonBefore) {
            store->SetInt("Firstwin", 1);
            store->SetInt("Firstscore", c.earlierScore);
        }
        store->SetInt("HighScore", c.highScore);
        store->SetInt("coinValue", c.coins);
        WinWith(1800);
        EXPECT_EQ(store->GetInt("HighScore"), c.highScoreAfter);
        EXPECT_EQ(store->GetInt("coinValue"), c.coinsAfter);
        EXPECT_EQ(store->GetInt("Firstscore"), 1800);
    }
}

namespace {

// A level of the given name whose HUD has a score bar with three stars, or none.
std::string LevelWithMeter(bool withMeter) {
    // The meter object is in the scene either way. Leaving out the UIManager's link to it is what
    // makes a level without a score bar.
    std::string stars;
    for (int n = 1; n <= 3; ++n) {
        const std::string s = std::to_string(n);
        // The comma goes in front of the second and third star, so the list has none at its end.
        stars += std::string(n > 1 ? "," : "") + R"({"name":"Star)" + s +
                 R"(","components":[{"type":"RectTransform"},{"type":"ScoreStar","star":"Lit)" + s + R"("}],
            "children":[{"name":"Lit)" +
                 s + R"(","components":[{"type":"RectTransform"},{"type":"Image"}]}]})";
    }
    const std::string meter = R"({"name":"Meter","components":[{"type":"RectTransform","sizeDelta":[300,10]},
        {"type":"Slider"},{"type":"ScoreMeter","scoreStars":["Star1","Star2","Star3"]}],"children":[)" +
                              stars + "]}";
    return R"({"name":"GameManager","components":[)" + MOVES_GOAL + R"(,{"type":"GameManager"}]},
      {"name":"UIManager","components":[{"type":"UIManager")" +
           (withMeter ? R"(,"scoreMeter":"Meter")" : "") + R"(}]},)" + meter + R"(,
      {"name":"ScoreManager","components":[{"type":"ScoreManager"}]},
      {"name":"LivesManager","components":[{"type":"LivesManager"}]})";
}

}  // namespace

TEST_F(LevelEndTest, EachWonLevelStoresTheStarsOfItsOwnGame) {
    // The second scene needs a file of its own, since winning the first one loads it by its place
    // in the build list.
    assets.Write("scenes/Second.json", R"({"objects":[)" + LevelWithMeter(true) + "]}");
    Launch(LevelWithMeter(true));
    IntoPlay();
    // 350 passes all three goals, so the level ends early with three stars for the bar to store.
    Manager().ScorePoints(Piece(350), 1, 0);
    Frames(40);
    ASSERT_TRUE(Manager().IsWinner());
    EXPECT_EQ(store->GetInt("Firststar"), 3);
    Manager().ReloadScene();
    Frames(62);
    ASSERT_EQ(engine->ActiveScene().Name(), "Second");
    // The new level's start has to run before its star count is read, as that is where the old one
    // is cleared.
    Frames(1);
    EXPECT_EQ(store->GetInt("scoreStars"), 0) << "a new level starts without stars";
    Begin();
    Frames(31);
    // 250 lies between 200 and 300: enough for two stars and a win, but not for an early end. The
    // moves are therefore set to 0 by hand.
    Manager().ScorePoints(Piece(250), 1, 0);
    LevelGoal::Instance()->movesLeft = 0;  // the last move: the level ends between two thresholds
    Frames(40);
    ASSERT_TRUE(Manager().IsWinner());
    EXPECT_EQ(store->GetInt("Secondstar"), 2);
    // Both levels share the one scoreStars key while they run, so the result has to be copied to a
    // key with the scene's name at each end.
    EXPECT_EQ(store->GetInt("Firststar"), 3) << "the earlier level keeps its own";
}

TEST_F(LevelEndTest, ALevelWithoutAScoreBarNeverStoresAnEarlierLevelsStars) {
    // The score would be worth three stars here as well, but no bar is linked to write them.
    // Unless the start clears this 3, it would be stored as this level's result.
    store->SetInt("scoreStars", 3);  // left by a level played before
    Launch(LevelWithMeter(false));
    IntoPlay();
    Manager().ScorePoints(Piece(350), 1, 0);
    Frames(40);
    ASSERT_TRUE(Manager().IsWinner());
    EXPECT_EQ(store->GetInt("Firststar"), 0) << "no star was lit in this level";
}
