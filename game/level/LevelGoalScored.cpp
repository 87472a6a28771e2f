/*
 * Decides a moves level by its score.
 */
#include "game/level/LevelGoalScored.h"

namespace orbita {

void LevelGoalScored::Awake() {
    LevelGoal::Awake();
    if (IsDuplicate()) return;
    levelCounter = LevelCounter::Moves;
}

void LevelGoalScored::Start() {
    // Set before the base Start runs, so that it already finds a moves level.
    levelCounter = LevelCounter::Moves;
    LevelGoal::Start();
}

bool LevelGoalScored::IsWinner() const { return ScoreReachesFirstGoal(); }

bool LevelGoalScored::IsGameOver() const { return ScoreReachesLastGoal() || movesLeft <= 0; }

}  // namespace orbita
