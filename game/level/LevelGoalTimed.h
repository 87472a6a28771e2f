#pragma once
// Reach a score before the countdown ends. Over at the last threshold or when the seconds run
// out; won when the first threshold was reached by then.

#include "game/level/LevelGoal.h"

namespace orbita {

class LevelGoalTimed : public LevelGoal {
public:
    // The counter is set at creation as well as at scene start, so that components whose scene
    // start runs first (the game loop) already see a timed level.
    void Awake() override;
    void Start() override;

    bool IsWinner() const override;
    bool IsGameOver() const override;
};

}  // namespace orbita
