#pragma once
// The level's goal: its score thresholds, its moves or seconds, and the two questions the game
// loop asks every frame, whether the game is over and whether the player wins. The scored,
// timed and collected goals derive from it and share its one instance slot. It also keeps the
// stars reached and runs the countdown of levels counted in seconds.
//
//   goal->UpdateScoreStars(ScoreManager::Instance()->CurrentScore());
//   if (goal->IsGameOver()) won = goal->IsWinner();
//
// Choices of our own:
// - A level is over once its moves or seconds are 0 or fewer, for every goal class: a count
//   configured below 0 ends the level instead of letting it run for ever.
// - A goal without score thresholds is reported once at scene start; no score wins it or ends
//   it early, so only its moves or seconds end it.
// - AddMove has no upper bound, like the five-more-moves booster; moveText shows the new count
//   and becomes the HUD's moves text only when it is set.
// - Instance() yields the scene's goal, or a bare scored goal when the scene has none, since the
//   base class itself cannot be made.

#include <optional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"
#include "game/common/EngineSlot.h"
#include "game/common/LevelCounter.h"
#include "game/progress/Singleton.h"

namespace orbita {

class LevelGoal : public Singleton<LevelGoal> {
public:
    // Thresholds reached by the current score, 0 up to the number of thresholds.
    int scoreStars = 0;
    // In increasing order: the first wins, the last ends the level early.
    std::vector<int> scoreGoals{600, 2000, 4000};
    int movesLeft = 30;
    int timeLeft = 60;
    LevelCounter levelCounter = LevelCounter::Moves;
    engine::Ref<engine::Text> moveText;

    static LevelGoal* Instance();

    void Awake() override;
    void Start() override;

    void Init();
    // The index of the first threshold above `score`, or their number when none is.
    int UpdateScore(int score) const;
    void UpdateScoreStars(int score);
    virtual bool IsWinner() const = 0;
    virtual bool IsGameOver() const = 0;
    // Every call starts another countdown; two running take two seconds off per second.
    void StartCountdown();
    engine::Routine CountdownRoutine();
    // Bonus time never lifts the clock above the level's starting seconds, nor below 0.
    void AddTime(int timeValue);
    void AddMove(int moveValue);

    // Seconds at the start of a level counted in seconds; 0 on a level counted in moves.
    int MaxTime() const { return m_maxTime; }

protected:
    // Tests against the score manager's score; false without a manager or without thresholds.
    bool ScoreReachesFirstGoal() const;
    bool ScoreReachesLastGoal() const;
    // The count that ends the level: moves or seconds, as the level is counted.
    int CounterLeft() const { return levelCounter == LevelCounter::Timer ? timeLeft : movesLeft; }

private:
    static std::optional<int> PresentScore();
    // The only places the goal reaches the HUD.
    void InitTimerDisplay();
    void UpdateTimerDisplay();
    void ShowMovesInMoveText();

    int m_maxTime = 0;
    // Mirrors the base slot, which only creation hooks fill, so Instance() can return it.
    // One per engine (EngineSlot).
    static inline thread_local EngineSlot<LevelGoal> m_registered;
};

}  // namespace orbita
