#pragma once
// Reach a score within a number of moves. Over at the last threshold or when the moves are
// spent; won when the first threshold was reached by then.

#include "game/level/LevelGoal.h"

namespace orbita {

class LevelGoalScored : public LevelGoal {
public:
    // The counter is set at creation as well as at scene start, so that components whose scene
    // start runs first (the game loop) already see a moves level.
    void Awake() override;
    void Start() override;

    bool IsWinner() const override;
    bool IsGameOver() const override;
};

}  // namespace orbita
