// The level score with its counting text, and the currencies in the settings store.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/level/ScoreManager.h"
#include "game/progress/Keys.h"
#include "tests/game/level/LevelFixture.h"

using orbita::ScoreManager;
namespace keys = orbita::keys;

namespace {

// Checks the score text frame by frame, and the coins, hearts, energy and high score through the
// settings store. Started loads the scene below and runs its first frame, in which missing coins
// and hearts are filled in, so amounts must be seeded before it. The store outlives a launch
// within one test, which lets a second Started stand for a returning player. The counting runs as
// engine routines, so the text moves on only as frames are run.
const std::string SCORE_SCENE =
    R"({"name":"ScoreManager","components":[{"type":"ScoreManager","scoreText":"ScoreText",
        "highScoreText":"HighScoreText","scoreCoinText":"CoinText","scoreEnergyText":"EnergyText",
        "lifeHearth":"HeartText"}]},)" +
    TextObject("ScoreText") + "," + TextObject("HighScoreText") + "," +
    TextObject("CoinText") + "," + TextObject("EnergyText") + "," +
    TextObject("HeartText");

}  // namespace

// Started may be called several times in a test; use the manager from the latest call.
class ScoreManagerTest : public LevelFixture {
protected:
    // The scene with every text, after the frame of its scene start.
    ScoreManager& Started() {
        Launch(SCORE_SCENE);
        Frames(1);
        return *ScoreManager::Instance();
    }
    // The score text right after `add`, then after each further frame.
    std::vector<std::string> ShownPerFrame(int frames) {
        // The first sample is taken before any frame, because AddScore has already made one step:
        // 60 points show "5" here. The result therefore holds one entry more than the frames run.
        std::vector<std::string> shown{Shown("ScoreText")};
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            shown.push_back(Shown("ScoreText"));
        }
        return shown;
    }
};

// The step is 5, so 60 points need twelve steps. 3 points show "5" before landing on "3", and 0
// points take no step at all.
TEST_F(ScoreManagerTest, CountingClimbsByTheIncrementEachFrameAndLandsOnTheScore) {
    const struct {
        int points;
        std::vector<std::string> shown;
    } cases[] = {
        // Twelve frames in a row: the frame of the call, then eleven more.
        {60, {"5", "10", "15", "20", "25", "30", "35", "40", "45", "50", "55", "60", "60"}},
        // The last step passes the score for one frame, then the routine lands on it.
        {3, {"5", "3", "3"}},
        {0, {"0", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        ScoreManager& score = Started();
        score.AddScore(c.points);
        // One less than the expected entries, since the first is read without running a frame.
        EXPECT_EQ(ShownPerFrame(static_cast<int>(c.shown.size()) - 1), c.shown);
        EXPECT_EQ(score.CurrentScore(), c.points);
        EXPECT_EQ(engine->Routines().RunningCount(), 0u) << "the counter stops once it has caught up";
    }
}

TEST_F(ScoreManagerTest, ABurstOfPointsCountsFasterAndStopsOnTheExactSum) {
    ScoreManager& score = Started();
    score.AddScore(30);
    // No frame runs between the calls, so each has made its first step and the first sample is 10.
    // Both routines aim at the shared sum 63, not at 30 and 33.
    score.AddScore(33);
    // Two routines push one number: 10 per frame; at 65 the second one lands it on 63.
    EXPECT_EQ(ShownPerFrame(7), (std::vector<std::string>{"10", "20", "30", "40", "50", "60", "63", "63"}));
    EXPECT_EQ(engine->Routines().RunningCount(), 0u);
}

TEST_F(ScoreManagerTest, ANewPlayerGets500CoinsAnd500HeartsOnlyOnce) {
    Started();
    EXPECT_EQ(store->GetInt(keys::COIN_VALUE.name), 500);
    EXPECT_EQ(store->GetInt(keys::LIFE.name), 500);
    EXPECT_EQ(Shown("CoinText"), "500");
    EXPECT_EQ(Shown("HeartText"), "500");
    EXPECT_EQ(Shown("EnergyText"), "0");
    EXPECT_EQ(Shown("ScoreText"), "0");

    // A negative amount spends coins, 500 - 200 = 300, and both the store and the text follow.
    ScoreManager::Instance()->AddCoin(-200);
    EXPECT_EQ(Shown("CoinText"), "300");
    // The same store is used again, and its coin key now exists, so no new 500 is given.
    Started();
    EXPECT_EQ(store->GetInt(keys::COIN_VALUE.name), 300) << "the next scene start keeps what was spent";
    EXPECT_EQ(Shown("CoinText"), "300");
    EXPECT_EQ(store->GetInt(keys::LIFE.name), 500);
}

TEST_F(ScoreManagerTest, StoredAmountsAreKeptEvenAtZero) {
    // Seeded before the launch, as the scene start would otherwise find no keys and write 500 to
    // each.
    store->SetInt(keys::COIN_VALUE.name, 0);
    store->SetInt(keys::LIFE.name, 0);
    store->SetInt(keys::ENERGY_VALUE.name, 14);
    Started();
    EXPECT_EQ(store->GetInt(keys::COIN_VALUE.name), 0) << "only a missing key is a new player";
    EXPECT_EQ(store->GetInt(keys::LIFE.name), 0);
    EXPECT_EQ(Shown("CoinText"), "0");
    EXPECT_EQ(Shown("HeartText"), "0");
    EXPECT_EQ(Shown("EnergyText"), "14");
}

TEST_F(ScoreManagerTest, EnergyGiftsAddToTheStoreAndAMissingKeyCountsAsZero) {
    ScoreManager& score = Started();
    // The scene start gives no energy, so the first gift meets a missing key: 0 + 25 = 25, then 25
    // + 3 = 28.
    ASSERT_FALSE(store->HasKey(keys::ENERGY_VALUE.name));
    score.AddFreeEnergy();
    EXPECT_EQ(store->GetInt(keys::ENERGY_VALUE.name), 25);
    score.Add03Energy();
    EXPECT_EQ(store->GetInt(keys::ENERGY_VALUE.name), 28);
    EXPECT_EQ(Shown("EnergyText"), "28");
}

TEST_F(ScoreManagerTest, TheHeartTextAddsOneHeartWhateverItIsGiven) {
    ScoreManager& score = Started();
    // The 7 has no effect: the 500 hearts from the scene start become 501, not 507.
    score.UpdateScoreHearthText(7);
    EXPECT_EQ(store->GetInt(keys::LIFE.name), 501);
    EXPECT_EQ(Shown("HeartText"), "501");
}

TEST_F(ScoreManagerTest, TheHighScoreKeepsTheBestWinningScore) {
    const struct {
        std::vector<int> wins;
        int best;
    } cases[] = {{{}, 0}, {{1200}, 1200}, {{1200, 900}, 1200}, {{900, 1500}, 1500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.wins));
        // The store carries over from row to row, so an earlier best would otherwise count in this
        // one.
        store->DeleteKey(keys::HI_SCORE.name);
        ScoreManager& score = Started();
        for (int win : c.wins) score.SetHighScore(win);
        EXPECT_EQ(store->GetInt(keys::HI_SCORE.name), c.best);
        // A fresh scene has seen none of the wins, so the text it shows must come from the store.
        Started().ShowHighScore();
        EXPECT_EQ(Shown("HighScoreText"), std::to_string(c.best));
    }
}

TEST_F(ScoreManagerTest, ABareManagerWithoutTextsKeepsTheScoreAndTheStore) {
    Launch("");
    // The scene has no manager, so this call makes one, with no text to write to.
    ScoreManager* score = ScoreManager::Instance();
    ASSERT_NE(score, nullptr);
    score->AddScore(12);
    // At 5 a step, 12 points need three frames after the call (10, 15, then 12), so five are
    // enough for the counter to end.
    Frames(5);
    EXPECT_EQ(score->CurrentScore(), 12);
    EXPECT_EQ(engine->Routines().RunningCount(), 0u);
    EXPECT_EQ(store->GetInt(keys::COIN_VALUE.name), 500) << "its own scene start still ran";
    EXPECT_EQ(store->GetInt(keys::LIFE.name), 500);
}
