// The rows of collection panels: sized to the goals, one goal per panel in index order, the
// rest switched off; only the HUD's row follows the pieces cleared during play.

#include <gtest/gtest.h>

#include "engine/data/AssetLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "game/board/GamePiece.h"
#include "game/level/CollectionGoalPanel.h"
#include "game/level/CollectionGoalTarget.h"
#include "game/level/LevelGoalCollected.h"
#include "game/level/UIManager.h"
#include "tests/game/level/LevelFixture.h"

using namespace orbita;

namespace {

// Panel("HudRow", 2) gives HudRow2 with the children HudRow2Image and HudRow2Number. The component
// refers to these by name, so row names must be unique in the scene.
std::string Panel(const std::string& row, int n) {
    const std::string p = row + std::to_string(n);
    return R"({"name":")" + p + R"(","components":[{"type":"RectTransform"},
        {"type":"CollectionGoalPanel","numberLeftText":")" +
           p + R"(Number","templateImage":")" + p + R"(Image"}],
      "children":[{"name":")" +
           p + R"(Image","components":[{"type":"RectTransform"},{"type":"Image"}]},)" + TextObject(p + "Number") + "]}";
}

// Four panels are more than the three goals a test uses at most, so there is always one left over
// to switch off. The width of 10 matches no computed width and thus marks a row that was not
// resized.
std::string Row(const std::string& name) {
    std::string panels;
    for (int n = 1; n <= 4; ++n) panels += (n > 1 ? "," : "") + Panel(name, n);
    return R"({"name":")" + name + R"(","components":[{"type":"RectTransform","sizeDelta":[10,70]}],"children":[)" +
           panels + "]}";
}

std::string Goal(const std::string& name, const std::string& templ, int number) {
    return R"({"name":")" + name + R"(","components":[{"type":"CollectionGoal","templateToCollect":")" + templ +
           R"(","numberToCollect":)" + std::to_string(number) + "}]}";
}

// `goals` is a JSON array of object names and may hold null. Only HudRow is wired to the
// UIManager; WindowRow takes part when a test passes it in. The three goal objects exist even if
// the array leaves them out.
std::string Level(const std::string& goals) {
    return R"({"name":"GameManager","components":[{"type":"LevelGoalCollected","collectionGoals":)" + goals + R"(}]},
      {"name":"UIManager","components":[{"type":"UIManager","collectionGoalLayout":"HudRow"}]},)" +
           Row("HudRow") + "," + Row("WindowRow") + "," + Goal("GoalRed", "Red", 5) + "," +
           Goal("GoalBlue", "Blue", 3) + "," + Goal("GoalGreen", "Green", 4);
}

}  // namespace

class CollectionPanelTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        assets.Write("sprites/test.json",
                     R"({"red":{"shape":"circle"},"blue":{"shape":"star"},"green":{"shape":"ring"}})");
        for (const char* kind : {"Red", "Blue", "Green"}) {
            std::string sprite = kind;
            // The sprite table uses lower-case names, so kind "Red" needs sprite "red".
            for (char& c : sprite) c = static_cast<char>(std::tolower(c));
            assets.Write("templates/" + std::string(kind) + ".json",
                         R"({"name":")" + std::string(kind) + R"(","components":[{"type":"SpriteRenderer","sprite":")" +
                             sprite + R"(","color":"#FF8000"},{"type":"GamePiece","matchValue":")" + kind + R"("}]})");
        }
    }
    void Lay(const std::string& goals) {
        Launch(Level(goals));
        // One frame is stepped before the two instances are read.
        Frames(1);
        ui = UIManager::Instance();
        // Instance is declared for the base goal, so the cast gives null if the scene holds
        // another kind of goal.
        goal = dynamic_cast<LevelGoalCollected*>(LevelGoal::Instance());
    }
    // Find skips inactive objects, so the row has to be switched on when its width is read.
    float Width(const char* row) { return engine->Find(row)->GetComponent<engine::RectTransform>()->Size().x; }
    // A missing object also reads as off, so a misspelt name would satisfy an EXPECT_FALSE.
    bool On(const std::string& name) { return engine->Find(name) != nullptr; }
    // A cleared piece as the board hands it over: the template's sprite and kind.
    GamePiece* Cleared(const char* sprite, MatchValue value) {
        // Sprite and kind are set separately, which lets a test combine a sprite with a kind it
        // does not belong to.
        engine::GameObject* o = engine->CreateObject("Piece");
        o->AddComponent<engine::SpriteRenderer>()->sprite = engine->Assets().FindSprite(sprite);
        auto* piece = o->AddComponent<GamePiece>();
        piece->matchValue = value;
        return piece;
    }

    // Both pointers stay null until Lay has run, so a test that calls Launch directly must not use
    // them.
    UIManager* ui = nullptr;
    LevelGoalCollected* goal = nullptr;
};

TEST_F(CollectionPanelTest, ThreeGoalsMakeTheHudRow375WideAndTheWindowRow240) {
    Lay(R"(["GoalRed","GoalBlue","GoalGreen"])");
    ui->SetupCollectionGoalLayout(goal->collectionGoals);
    // The last argument is the width per goal: 3 goals at 80 make 240. The call above leaves it
    // out and gets 125 each, hence 375.
    ui->SetupCollectionGoalLayout(goal->collectionGoals, engine->Find("WindowRow"), 80);
    EXPECT_FLOAT_EQ(Width("HudRow"), 375);
    EXPECT_FLOAT_EQ(Width("WindowRow"), 240);
    EXPECT_FLOAT_EQ(engine->Find("HudRow")->GetComponent<engine::RectTransform>()->Size().y, 70) << "height kept";
    EXPECT_EQ(Shown("HudRow1Number"), "5");
    EXPECT_EQ(Shown("HudRow2Number"), "3");
    EXPECT_EQ(Shown("HudRow3Number"), "4");
    const auto* image = engine->Find("HudRow2Image")->GetComponent<engine::Image>();
    EXPECT_EQ(image->sprite, engine->Assets().FindSprite("blue")) << "the template's sprite";
    // The template colour #FF8000 has the green byte 0x80, so the image should hold 128 / 255,
    // about 0.502.
    EXPECT_FLOAT_EQ(image->color.g, 0x80 / 255.0f) << "and its colour";
}

TEST_F(CollectionPanelTest, TwoGoalsAndFourPanelsSwitchTheLastTwoOff) {
    Lay(R"(["GoalRed","GoalBlue"])");
    ui->SetupCollectionGoalLayout(goal->collectionGoals);
    // The width follows the goals and not the panels: 2 × 125 = 250, although the row has four.
    EXPECT_FLOAT_EQ(Width("HudRow"), 250);
    EXPECT_TRUE(On("HudRow1"));
    EXPECT_TRUE(On("HudRow2"));
    EXPECT_FALSE(On("HudRow3"));
    EXPECT_FALSE(On("HudRow4"));
    // Now only two panels can be found, so the repeated layout must manage with exactly as many
    // panels as goals.
    ui->SetupCollectionGoalLayout(goal->collectionGoals);
    EXPECT_FALSE(On("HudRow3")) << "switched-off panels are not found again";
}

TEST_F(CollectionPanelTest, AnEmptyGoalLeavesAGapAndTheNextGoalTakesTheNextPanel) {
    // An empty entry still uses up its index. The null at index 1 switches HudRow2 off, and
    // GoalGreen at index 2 lands in HudRow3 instead of moving up.
    Lay(R"(["GoalRed",null,"GoalGreen"])");
    ui->SetupCollectionGoalLayout(goal->collectionGoals);
    EXPECT_TRUE(On("HudRow1"));
    EXPECT_FALSE(On("HudRow2"));
    EXPECT_TRUE(On("HudRow3"));
    EXPECT_EQ(Shown("HudRow3Number"), "4");
}

TEST_F(CollectionPanelTest, AClearedPieceOfAGoalsKindLowersTheHudNumberOnly) {
    Lay(R"(["GoalRed","GoalBlue"])");
    ui->SetupCollectionGoalLayout(goal->collectionGoals);
    // Both rows are filled from the same goals, so a later update that reached every panel would
    // also change the window's number.
    ui->SetupCollectionGoalLayout(goal->collectionGoals, engine->Find("WindowRow"), 80);
    goal->UpdateGoals(Cleared("red", MatchValue::Red));
    EXPECT_EQ(Shown("HudRow1Number"), "4");
    EXPECT_EQ(Shown("HudRow2Number"), "3");
    EXPECT_EQ(Shown("WindowRow1Number"), "5") << "the goal window keeps the numbers of the start";
    // A piece counts when sprite and kind both match the goal. Here only the kind is Red, so the 4
    // from the first piece stays.
    goal->UpdateGoals(Cleared("blue", MatchValue::Red));
    EXPECT_EQ(Shown("HudRow1Number"), "4") << "the right kind in another sprite does not count";
}

TEST_F(CollectionPanelTest, WithoutGoalsOrARowTheLayoutDoesNothing) {
    Lay("[]");
    ui->SetupCollectionGoalLayout(goal->collectionGoals);
    // The width is still the 10 from the scene; multiplying by zero goals would have made it 0.
    EXPECT_FLOAT_EQ(Width("HudRow"), 10);
    EXPECT_EQ(Shown("HudRow1Number"), "");
    // With the row reference emptied, both calls have to return without touching anything, which
    // is why the row is still on after being told to switch off.
    ui->collectionGoalLayout = {};
    ui->UpdateCollectionGoalLayout();
    ui->EnableCollectionGoalLayout(false);
    EXPECT_TRUE(On("HudRow"));
}

TEST_F(CollectionPanelTest, TheTargetSwitchesItsDecorationGroups) {
    // "Letter" starts off and "Mark" starts on, so each call has a visible effect. The null in the
    // second list checks that empty entries are skipped.
    Launch(R"({"name":"Target","components":[{"type":"CollectionGoalTarget","MisteryLetter":["Letter"],
               "QuestionMarket":["Mark",null]}]},
              {"name":"Letter","active":false},{"name":"Mark"})");
    Frames(1);
    CollectionGoalTarget::Instance()->ShowMisteryLetter();
    CollectionGoalTarget::Instance()->HideQuestionMarket();
    EXPECT_TRUE(On("Letter"));
    EXPECT_FALSE(On("Mark"));
}
