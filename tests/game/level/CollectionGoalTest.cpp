// Collection goals: which cleared pieces count, and how a collected level ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/AssetLibrary.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "game/board/GamePiece.h"
#include "game/common/MatchValue.h"
#include "game/level/CollectionGoal.h"
#include "game/level/LevelGoalCollected.h"
#include "game/level/ScoreManager.h"
#include "tests/game/level/LevelFixture.h"

using orbita::CollectionGoal;
using orbita::LevelGoalCollected;
using orbita::MatchValue;

namespace {

// Stands in for the board's piece: what a collection goal reads of a cleared piece.
class TestPiece : public engine::Component {
public:
    // BluePiece leaves the value out of its template, so this default is what the goal has to read
    // for it.
    MatchValue matchValue = MatchValue::A;
};

// A piece whose matchValue default differs, as a bomb or collectible may.
class TestBomb : public TestPiece {
public:
    // The constructor sets the value before any field is read from data, so a template that names
    // none ends up with Z. A goal that assumed the base class's A would fail the BlueBomb cases.
    TestBomb() { matchValue = MatchValue::Z; }
};

const char* SPRITES = R"({"red":{"shape":"circle","color":"#FF0000"},"blue":{"shape":"circle","color":"#0000FF"}})";

std::string Piece(const std::string& name, const std::string& sprite, const std::string& value) {
    // An empty sprite name leaves out the whole renderer. The comma belongs to this part, so the
    // list stays valid without it.
    const std::string renderer =
        sprite.empty() ? "" : R"({"type":"SpriteRenderer","sprite":")" + sprite + R"("},)";
    return R"({"name":")" + name + R"(","components":[)" + renderer + R"({"type":"TestPiece","matchValue":")" + value +
           R"("}]})";
}

std::string Goal(const std::string& name, const std::string& templ, int number) {
    return R"({"name":")" + name + R"(","components":[{"type":"CollectionGoal","templateToCollect":")" + templ +
           R"(","numberToCollect":)" + std::to_string(number) + "}]}";
}

}  // namespace

class CollectionGoalTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        assets.Write("sprites/test.json", SPRITES);
        // The tint is not plain white, so the panel test can tell a colour that was read from one
        // left at its default.
        assets.Write("templates/RedPiece.json",
                     R"({"name":"RedPiece","components":[{"type":"SpriteRenderer","sprite":"red","color":[1,0.5,0.5,1]},
                         {"type":"TestPiece","matchValue":"B"}]})");
        assets.Write("templates/BluePiece.json",
                     R"({"name":"BluePiece","components":[{"type":"SpriteRenderer","sprite":"blue"},{"type":"TestPiece"}]})");
        assets.Write("templates/BlueBomb.json",
                     R"({"name":"BlueBomb","components":[{"type":"SpriteRenderer","sprite":"blue"},{"type":"TestBomb"}]})");
        assets.Write("templates/Unseen.json", R"({"name":"Unseen","components":[{"type":"TestPiece","matchValue":"B"}]})");
        // This template is nothing but a reference to another, so its sprite and match value have
        // to be found one step further on.
        assets.Write("templates/RedAgain.json", R"({"template":"RedPiece"})");
        assets.Write("templates/BoardPiece.json",
                     R"({"name":"BoardPiece","components":[{"type":"SpriteRenderer","sprite":"red"},
                         {"type":"GamePiece","matchValue":"C"}]})");
    }
    void RegisterTestComponents(engine::ComponentRegistry& registry) override {
        registry.Add<TestPiece>("TestPiece").Field("matchValue", &TestPiece::matchValue);
        // The base is looked up by name, so TestPiece must be registered first. Through it
        // TestBomb gains the matchValue field without listing it again.
        registry.Add<TestBomb>("TestBomb").Base(registry.Get("TestPiece"));
    }
    // The result of Find is used without a check, so the object has to exist and be active in the
    // launched level.
    CollectionGoal& GoalNamed(const std::string& name) const {
        return *engine->Find(name)->GetComponent<CollectionGoal>();
    }
    TestPiece* PieceNamed(const std::string& name) const { return engine->Find(name)->GetComponent<TestPiece>(); }
};

TEST_F(CollectionGoalTest, APieceCountsOnlyWithTheTemplatesVerySpriteAndItsMatchValue) {
    // The two conditions are broken one at a time, so a row that does not count has one cause. The
    // pieces are plain TestPiece objects even in the BlueBomb rows, which shows that the sprite
    // and value decide and not the class.
    const struct {
        std::string templ;
        std::string pieceSprite;
        std::string pieceValue;
        bool counts;
    } cases[] = {
        {"RedPiece", "red", "B", true},
        {"RedPiece", "blue", "B", false},  // the right kind drawn with another sprite
        {"RedPiece", "red", "C", false},
        {"RedPiece", "", "B", false},      // a piece without a sprite renderer
        {"BluePiece", "blue", "A", true},  // the template leaves matchValue at the piece's default
        {"BlueBomb", "blue", "Z", true},   // ... which is the default of the template's own class
        {"BlueBomb", "blue", "A", false},
        {"RedAgain", "red", "B", true},    // a template that is an instance of another
        {"Unseen", "red", "B", false},     // a template without a sprite renderer counts nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templ + " vs " + c.pieceSprite + "/" + c.pieceValue);
        // The goal starts at 2, so a piece that counts leaves 1 and the stop at zero plays no
        // part.
        Launch(Goal("Goal", c.templ, 2) + "," + Piece("Piece", c.pieceSprite, c.pieceValue));
        Frames(1);
        CollectionGoal& goal = GoalNamed("Goal");
        goal.CollectPiece(PieceNamed("Piece"));
        EXPECT_EQ(goal.numberToCollect, c.counts ? 1 : 2);
    }
}

TEST_F(CollectionGoalTest, TheCountStopsAtZeroAndEmptyPiecesAreIgnored) {
    Launch(Goal("Goal", "RedPiece", 1) + "," + Piece("Piece", "red", "B") + "," + Piece("Gone", "red", "B"));
    Frames(1);
    CollectionGoal& goal = GoalNamed("Goal");
    // The Ref is taken while the piece exists. After the destroy and the frame it no longer leads
    // to a piece, and passing it must count the same as passing null.
    engine::Ref<TestPiece> gone(PieceNamed("Gone"));
    engine->Destroy(engine->Find("Gone"));
    Frames(1);
    goal.CollectPiece(gone);
    goal.CollectPiece(nullptr);
    EXPECT_EQ(goal.numberToCollect, 1);
    goal.CollectPiece(PieceNamed("Piece"));
    // The first call brings the goal from 1 to 0, and the second has nothing left to take.
    goal.CollectPiece(PieceNamed("Piece"));
    EXPECT_EQ(goal.numberToCollect, 0);
    // A call to the method of the same name, not a read of the field, must also leave 0 alone.
    goal.NumberToCollect();
    EXPECT_EQ(goal.numberToCollect, 0);
}

TEST_F(CollectionGoalTest, PanelsReadTheTemplatesSpriteAndColour) {
    Launch(Goal("Red", "RedPiece", 1) + "," + Goal("Unseen", "Unseen", 1));
    Frames(1);
    const auto red = GoalNamed("Red").TemplateSpriteRenderer();
    // The optional is used right below, so the test has to stop here if it is empty.
    ASSERT_TRUE(red.has_value());
    EXPECT_EQ(red->sprite, engine->Assets().FindSprite("red"));
    EXPECT_EQ(red->color, (engine::Color{1, 0.5f, 0.5f, 1}));
    // The renderer kept from the start must agree with a fresh read of the template.
    EXPECT_EQ(GoalNamed("Red").SpriteRendererAtStart()->sprite, red->sprite);
    EXPECT_FALSE(GoalNamed("Unseen").TemplateSpriteRenderer().has_value());
}

TEST_F(CollectionGoalTest, EveryClearedPieceIsOfferedToEachGoalInTurn) {
    // The null stands between two goals on purpose: a loop that ended at an empty entry would
    // never reach RedB or Blue.
    Launch(R"({"name":"GameManager","components":[{"type":"LevelGoalCollected",
               "collectionGoals":["RedA",null,"RedB","Blue"]}]},)" +
           Goal("RedA", "RedPiece", 2) + "," + Goal("RedB", "RedPiece", 3) + "," + Goal("Blue", "BluePiece", 4) + "," +
           Piece("Piece", "red", "B"));
    Frames(1);
    auto& level = *engine->Find("GameManager")->GetComponent<LevelGoalCollected>();
    level.UpdateGoals(PieceNamed("Piece"));
    // With no piece to compare, this call must leave the counts as the first one made them, 2 to 1
    // and 3 to 2.
    level.UpdateGoals(nullptr);
    EXPECT_EQ(GoalNamed("RedA").numberToCollect, 1);
    EXPECT_EQ(GoalNamed("RedB").numberToCollect, 2);
    EXPECT_EQ(GoalNamed("Blue").numberToCollect, 4);
}

TEST_F(CollectionGoalTest, GoalsAreCompleteWhenEveryEntryIsSetAndAtZero) {
    Launch(Goal("Done", "RedPiece", 0) + "," + Goal("Open", "RedPiece", 2));
    // No frame has to run first, because AreGoalsComplete works on the list it is given and the
    // goals hold their numbers once loaded.
    engine::Ref<CollectionGoal> done(&GoalNamed("Done"));
    engine::Ref<CollectionGoal> open(&GoalNamed("Open"));
    // An empty list is complete because nothing in it is open. A null entry makes the list
    // incomplete, although UpdateGoals merely steps over one.
    const struct {
        std::vector<engine::Ref<CollectionGoal>> goals;
        bool complete;
    } cases[] = {
        {{}, true}, {{done}, true}, {{done, done}, true}, {{done, open}, false}, {{done, nullptr}, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(LevelGoalCollected::AreGoalsComplete(cases[i].goals), cases[i].complete) << "case " << i;
    }
}

TEST_F(CollectionGoalTest, ACollectedLevelEndsEarlyOnlyWithEveryPieceAndTheLastThreshold) {
    // The level text below gives no scoreGoals, so the rows rest on the component's defaults: 599
    // is too little to win, 600 is enough, and it takes 4000 to end the level before its moves or
    // seconds run out. The two answers are asked separately, so a level that still runs can
    // already say it would be won.
    const struct {
        const char* goals;  // the collectionGoals array
        const char* counter;
        int movesLeft;
        int timeLeft;
        int score;
        bool over;
        bool won;
    } cases[] = {
        // Every piece collected, score between the thresholds: runs on, then ends as a win.
        {R"(["Done"])", "Moves", 5, 60, 2000, false, true},
        {R"(["Done"])", "Moves", 0, 60, 2000, true, true},
        {R"(["Done"])", "Moves", 5, 60, 4000, true, true},
        // A piece still missing: the last threshold does not end it, and it ends lost.
        {R"(["Done","Open"])", "Moves", 5, 60, 4000, false, false},
        {R"(["Done","Open"])", "Moves", 0, 60, 4000, true, false},
        // No goals at all: complete from the start.
        {"[]", "Moves", 5, 60, 4000, true, true},
        {"[]", "Moves", 5, 60, 600, false, true},
        {"[]", "Moves", 0, 60, 599, true, false},
        // An empty entry: never complete, never won.
        {R"(["Done",null])", "Moves", 5, 60, 4000, false, false},
        {R"(["Done",null])", "Moves", 0, 60, 4000, true, false},
        // Counted in seconds: the seconds end it, not the moves.
        {R"(["Done"])", "Timer", 5, 0, 2000, true, true},
        {R"(["Done"])", "Timer", 0, 10, 2000, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.goals) + " " + c.counter + " moves " + std::to_string(c.movesLeft) + " time " +
                     std::to_string(c.timeLeft) + " score " + std::to_string(c.score));
        Launch(R"({"name":"GameManager","components":[{"type":"LevelGoalCollected","collectionGoals":)" +
               std::string(c.goals) + R"(,"levelCounter":")" + c.counter + R"("}]},)" + Goal("Done", "RedPiece", 0) +
               "," + Goal("Open", "RedPiece", 1));
        // The frame lets the level start before the numbers below are written over its own.
        Frames(1);
        auto& level = *engine->Find("GameManager")->GetComponent<LevelGoalCollected>();
        level.movesLeft = c.movesLeft;
        level.timeLeft = c.timeLeft;
        // The level text names no ScoreManager, yet Instance has one to give. Adding the score
        // equals setting it only because the total is back at 0 after each launch.
        orbita::ScoreManager::Instance()->AddScore(c.score);
        EXPECT_EQ(level.IsGameOver(), c.over);
        EXPECT_EQ(level.IsWinner(), c.won);
    }
}

TEST_F(CollectionGoalTest, TheGoalsOwnCountdownStopsAtZero) {
    Launch(R"({"name":"Goal","components":[{"type":"CollectionGoal","timeSecondsLeft":2}]})");
    Frames(1);
    CollectionGoal& goal = GoalNamed("Goal");
    // The test starts the routine itself, on the goal, since this scene has nothing else that
    // would.
    goal.StartRoutine(goal.CountdownRoutine());
    Frames(60);
    EXPECT_EQ(goal.timeSecondsLeft, 1);
    // Twice the time needed for the last second, so a countdown that went on past 0 would show as
    // a negative number.
    Frames(120);
    EXPECT_EQ(goal.timeSecondsLeft, 0);
    // The routine must end by itself at zero and not keep waiting in the engine.
    EXPECT_EQ(engine->Routines().RunningCount(), 0u);
}

TEST_F(CollectionGoalTest, TheBoardsOwnPiecesCountThroughTheCollectedGoal) {
    Launch(R"({"name":"GameManager","components":[{"type":"LevelGoalCollected","collectionGoals":["Goal"]}]},)" +
           Goal("Goal", "BoardPiece", 3) +
           R"(,{"name":"Cleared","components":[{"type":"SpriteRenderer","sprite":"red"},
                {"type":"GamePiece","matchValue":"C"}]},
               {"name":"Other","components":[{"type":"SpriteRenderer","sprite":"red"},{"type":"GamePiece"}]})");
    Frames(1);
    auto& level = *engine->Find("GameManager")->GetComponent<LevelGoalCollected>();
    orbita::GamePiece* cleared = engine->Find("Cleared")->GetComponent<orbita::GamePiece>();
    // The same piece goes in once as a plain pointer and once through a Ref, as both forms must
    // reach the goals: 3 becomes 2, then 1. The other piece has the right sprite but not the value
    // C, so the count stays there.
    level.UpdateGoals(cleared);
    level.UpdateGoals(engine::Ref<orbita::GamePiece>(cleared));
    level.UpdateGoals(engine->Find("Other")->GetComponent<orbita::GamePiece>());
    EXPECT_EQ(GoalNamed("Goal").numberToCollect, 1);
}
