// Time bonuses on pieces: only on timed levels, by chance, with the glow's material chosen by
// the bonus's seconds.

#include <gtest/gtest.h>

#include "engine/data/AssetLibrary.h"
#include "engine/fx/ParticleEmitter.h"
#include "game/level/TimeBonus.h"
#include "tests/game/level/LevelFixture.h"

using namespace orbita;

namespace {

// Pieces are copied from a template written for each test, into a level whose goal is either moves
// or time, and their bonus is read after one frame has run their Start. That Start decides whether
// the piece keeps its seconds, shows the two glow objects and picks the emitter's material from
// the seconds. A template must therefore be written before Launch, and the level must have run a
// frame before Pieces is called, so that the goal is in place when the pieces look at it. The
// emitter begins with the material "own", which shows when no entry was applied.
const char* SPRITES = R"({"m1":{"shape":"circle"},"m2":{"shape":"star"},"m3":{"shape":"ring"},"own":{"shape":"rect"}})";

// The result is a list of objects without the brackets around it, and the goal component comes
// ahead of the GameManager on the same object.
std::string Level(const std::string& goal) {
    return R"({"name":"GameManager","components":[)" + goal + R"(,{"type":"GameManager"}]},
      {"name":"LivesManager","components":[{"type":"LivesManager"}]})";
}

const std::string MOVES_GOAL = R"({"type":"LevelGoalScored","scoreGoals":[100,200,300],"movesLeft":30})";
const std::string TIMED_GOAL =
    R"({"type":"LevelGoalTimed","scoreGoals":[100,200,300],"timeLeft":60,"levelCounter":"Timer"})";

}  // namespace

class TimeBonusTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        assets.Write("sprites/test.json", SPRITES);
    }
    // A piece template with a bonus of `value` seconds, drawn with `chance`.
    void WritePiece(float chance, int value, const std::string& materials) {
        // The template names Glow and Ring as its own children, so every copy has to end up
        // pointing at its own pair and not at the template's.
        assets.Write("templates/Piece.json",
                     R"({"name":"Piece","components":[{"type":"SpriteRenderer"},{"type":"GamePiece"},
                        {"type":"TimeBonus","bonusValue":)" +
                         std::to_string(value) + R"(,"chanceForBonus":)" + std::to_string(chance) +
                         R"(,"bonusGlow":"Glow","ringGlow":"Ring","bonusMaterials":)" + materials + R"(}],
                      "children":[{"name":"Glow","components":[{"type":"ParticleEmitter","material":"own"}]},
                                  {"name":"Ring","components":[{"type":"SpriteRenderer"}]}]})");
    }
    // Copies the template `n` times and runs their scene start.
    std::vector<engine::GameObject*> Pieces(int n) {
        std::vector<engine::GameObject*> made;
        for (int i = 0; i < n; ++i) made.push_back(engine->Instantiate("Piece", {}));
        // A single frame for the whole batch is enough, since all copies wait for the same scene
        // start.
        Frames(1);
        return made;
    }
    static TimeBonus& Bonus(engine::GameObject* piece) { return *piece->GetComponent<TimeBonus>(); }
    // Both objects must be on, so a piece that shows just one of them counts as not glowing.
    static bool Glows(engine::GameObject* piece) {
        return Bonus(piece).bonusGlow->ActiveSelf() && Bonus(piece).ringGlow->ActiveSelf();
    }
    engine::SpriteRef Material(engine::GameObject* piece) {
        return Bonus(piece).bonusGlow->GetComponent<engine::ParticleEmitter>()->material;
    }
};

TEST_F(TimeBonusTest, AMovesLevelShowsNoGlowWhateverTheChance) {
    // With a chance of 1 the draw cannot be what removes the bonus, which leaves the kind of level
    // as the cause.
    WritePiece(1, 5, R"(["m1"])");
    Launch(Level(MOVES_GOAL));
    Frames(1);
    for (engine::GameObject* piece : Pieces(10)) {
        EXPECT_EQ(Bonus(piece).bonusValue, 0);
        EXPECT_FALSE(Bonus(piece).bonusGlow->ActiveSelf());
        EXPECT_FALSE(Bonus(piece).ringGlow->ActiveSelf());
    }
}

TEST_F(TimeBonusTest, WithChanceOneEveryPieceOfATimedLevelCarriesItsBonus) {
    WritePiece(1, 2, R"(["m1","m2","m3"])");
    Launch(Level(TIMED_GOAL));
    Frames(1);
    for (engine::GameObject* piece : Pieces(10)) {
        EXPECT_EQ(Bonus(piece).bonusValue, 2);
        EXPECT_TRUE(Glows(piece));
        // Two seconds take index 1, which is "m2".
        EXPECT_EQ(Material(piece), engine->Assets().FindSprite("m2")) << "entry v - 1 for v seconds";
    }
}

TEST_F(TimeBonusTest, TheGlowsMaterialIsBoundedToTheEntriesThereAre) {
    // An index of seconds minus one can run past the list: 5 - 1 = 4 is brought back to 2, the
    // last of three. An empty list has no last entry, and one second with a null first entry finds
    // nothing to apply.
    struct Case {
        const char* what;
        int value;
        const char* materials;
        const char* expected;
    } cases[] = {
        {"five seconds with three materials uses the third", 5, R"(["m1","m2","m3"])", "m3"},
        {"no materials keeps the glow's own", 5, "[]", "own"},
        {"an empty entry keeps the glow's own", 1, R"([null,"m2"])", "own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The template is rewritten before each launch, so the new level copies the current case's
        // piece.
        WritePiece(1, c.value, c.materials);
        Launch(Level(TIMED_GOAL));
        Frames(1);
        EXPECT_EQ(Material(Pieces(1)[0]), engine->Assets().FindSprite(c.expected));
    }
}

TEST_F(TimeBonusTest, WithChanceZeroAlmostNoPieceCarriesOne) {
    WritePiece(0, 5, R"(["m1"])");
    Launch(Level(TIMED_GOAL));
    Frames(1);
    int carried = 0;
    // The template's 5 stays in place unless Start clears it, so a value other than 0 marks a
    // piece that kept its bonus.
    for (engine::GameObject* piece : Pieces(40)) carried += Bonus(piece).bonusValue != 0 ? 1 : 0;
    EXPECT_EQ(carried, 0) << "only a draw of exactly 0 keeps it";
}

TEST_F(TimeBonusTest, AClearedPieceHandedOutAgainDrawsAndShowsItsBonusAsANewOne) {
    WritePiece(1, 2, R"(["m1","m2","m3"])");
    Launch(Level(TIMED_GOAL));
    Frames(1);
    engine::GameObject* first = Pieces(1)[0];
    TimeBonus& bonus = Bonus(first);
    // The piece is left as different as possible from a new one: no seconds, glows off, and a
    // material that two seconds would not pick. Whatever Start fails to set again shows up below.
    bonus.bonusValue = 0;
    bonus.SetActive(false);
    bonus.bonusGlow->GetComponent<engine::ParticleEmitter>()->material = engine->Assets().FindSprite("m1");
    // The address is noted before the piece is cleared, to compare with the glow it has when it
    // returns.
    engine::GameObject* glow = bonus.bonusGlow.Get();
    engine->Destroy(first);
    // The frame lets the destroyed piece go back to the pool before another is asked for.
    Frames(1);

    engine::GameObject* again = Pieces(1)[0];
    // The checks after this one mean something only for the same object, so the test stops here if
    // another was handed out.
    ASSERT_EQ(again, first) << "the cleared piece comes from the pool";
    EXPECT_EQ(Bonus(again).bonusValue, 2) << "its Start ran again";
    EXPECT_TRUE(Glows(again));
    EXPECT_EQ(Bonus(again).bonusGlow.Get(), glow) << "its own glow";
    EXPECT_EQ(Material(again), engine->Assets().FindSprite("m2"));
}
