/*
 * Decides a countdown level by its score.
 */
#include "game/level/LevelGoalTimed.h"

namespace orbita {

void LevelGoalTimed::Awake() {
    LevelGoal::Awake();
    if (IsDuplicate()) return;
    levelCounter = LevelCounter::Timer;
}

void LevelGoalTimed::Start() {
    // Set before the base Start runs, so that it already finds a timed level.
    levelCounter = LevelCounter::Timer;
    LevelGoal::Start();
}

bool LevelGoalTimed::IsWinner() const { return ScoreReachesFirstGoal(); }

bool LevelGoalTimed::IsGameOver() const { return ScoreReachesLastGoal() || timeLeft <= 0; }

}  // namespace orbita
