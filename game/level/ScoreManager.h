#pragma once
// The level's score, shown by a counting animation, and the player's stored currencies: coins,
// energy and the heart counter kept under "Life" (not the lives store). A scene shows whichever
// of these numbers it has texts for; a text that is not set is skipped.
//
//   ScoreManager::Instance()->AddScore(60);   // the score text climbs 5, 10, ..., 60
//
// Choices of our own:
// - "HiScore" keeps the best single winning score: SetHighScore stores the larger of the stored
//   value and its argument, and shows the result when the high-score text is set.
// - Sums that would leave the int range (a script adding huge points or coins) stop at its end.

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"
#include "game/progress/Singleton.h"

namespace orbita {

class ScoreManager : public Singleton<ScoreManager> {
public:
    engine::Ref<engine::Text> highScoreText;
    engine::Ref<engine::Text> scoreText;
    // Kept so that scenes may carry it; the counting runs per frame, not per second.
    float countTime = 1;
    engine::Ref<engine::Text> scoreCoinText;
    engine::Ref<engine::Text> scoreEnergyText;
    engine::Ref<engine::Text> lifeHearth;

    void Start() override;

    int CurrentScore() const { return m_currentScore; }

    void AddScore(int value);
    void UpdateScoreText(int scoreValue);
    void UpdateHighScoreText(int scoreValue);
    void UpdateScoreCoin(int scoreValue);
    void UpdateScoreEnergy(int scoreValue);
    // Adds one heart through the save manager, whatever the argument, and shows the count.
    void UpdateScoreHearthText(int scoreValue);
    void SetHighScore(int highScore);
    void ShowHighScore();
    void AddFreeEnergy();
    void Add03Energy();
    void AddCoin(int coinToAdd);

    // Moves the shown number towards the score by the increment each frame. Every AddScore
    // starts one; all of them push the same shown number.
    engine::Routine CountScoreRoutine();

private:
    // Bounds a counting routine's life, not the score.
    static constexpr int MAX_COUNT_STEPS = 100000;
    static constexpr int FREE_ENERGY = 25;
    static constexpr int SMALL_ENERGY = 3;
    // What a new player starts with.
    static constexpr int STARTING_COINS = 500;
    static constexpr int STARTING_HEARTS = 500;

    void AddEnergy(int amount);
    static void Show(const engine::Ref<engine::Text>& text, int value);

    int m_currentScore = 0;
    int m_counterValue = 0;
    int m_increment = 5;
    // Read once at scene start and not kept up to date: the store holds the currencies.
    int m_scoreCoinValue = 100;
    int m_scoreEnergyValue = 10;
};

}  // namespace orbita
