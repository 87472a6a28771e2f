/*
 * Reads a level's outcome off the live objects of the scene: the game manager's phase decides
 * whether there is a result yet, and the goal and the score manager supply its numbers.
 */
#include "replay/LevelEnd.h"

#include "engine/runtime/Engine.h"
#include "game/board/Board.h"
#include "game/level/GameManager.h"
#include "game/level/LevelGoal.h"
#include "game/level/ScoreManager.h"

namespace orbita::replay {

bool IsLevel(engine::Engine& engine) {
    return engine.FindObjectOfType<GameManager>() && engine.FindObjectOfType<Board>();
}

std::optional<ReplayResult> EndedLevel(engine::Engine& engine, std::int64_t frame) {
    const GameManager* gm = engine.FindObjectOfType<GameManager>();
    if (!gm || gm->CurrentPhase() != GameManager::Phase::End) return std::nullopt;
    const orbita::LevelGoal* goal = gm->LevelGoal();
    const ScoreManager* score = engine.FindObjectOfType<ScoreManager>();
    const bool timed = goal && goal->levelCounter == LevelCounter::Timer;
    ReplayResult r;
    r.won = gm->IsWinner();
    r.score = score ? score->CurrentScore() : 0;
    r.stars = goal ? goal->scoreStars : 0;
    // One counter is set and the other stays empty, since ReadResult wants a number in just one;
    // without a goal, movesLeft is 0.
    if (timed) {
        r.timeLeft = goal->timeLeft;
    } else {
        r.movesLeft = goal ? goal->movesLeft : 0;
    }
    r.endFrame = frame;
    return r;
}

}  // namespace orbita::replay
