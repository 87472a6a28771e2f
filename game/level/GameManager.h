#pragma once
// Runs a level as one routine in four phases (start, play, settle, end) and is the board's
// one way in: points, moves, bonus time and collected pieces all pass through here.

#include "engine/core/Routine.h"
#include "game/progress/Singleton.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class Board;
class GamePiece;
class LevelGoal;
class LevelGoalCollected;
class MessageWindow;

class GameManager : public Singleton<GameManager> {
public:
    void Awake() override;
    void Start() override;

    bool IsGameOver() const { return m_isGameOver; }
    void SetIsGameOver(bool value) { m_isGameOver = value; }
    orbita::LevelGoal* LevelGoal() const;

    void BeginGame();
    void ReloadScene();
    void UpdateMoves();
    void UpdateMovesBooster();
    void AddMove(int moveValue);
    void AddTime(int timeValue);
    void ScorePoints(GamePiece* piece, int multiplier, int bonus);
    void UpdateCollectionGoals(GamePiece* pieceToCheck);

    engine::Routine ExecuteGameLoop();
    engine::Routine StartGameRoutine();
    engine::Routine PlayGameRoutine();
    engine::Routine WaitForBoardRoutine(float delay);
    engine::Routine EndGameRoutine();
    engine::Routine ReturnGameRoutine();
    // Resumes a lost level after bought moves: the end phase that waits for the button is
    // dropped and ReturnGameRoutine takes the loop's place, so only one end ever stores and leaves.
    void ReturnGame();
    void ShowWinScreen();
    void ShowLoseScreen();

    // For the runner and tests: which phase the loop is in.
    enum class Phase { Start, Play, Settle, End };
    Phase CurrentPhase() const { return m_phase; }
    bool IsWinner() const { return m_isWinner; }

    static void Register(engine::ComponentRegistry& registry);

private:
    bool IsTimedLevel() const;
    engine::Routine PollGoalRoutine();
    MessageWindow* WindowMovedOn();
    // Before the end window loads the next play: its level's board from the services server, if
    // one is on its way (real seconds at most, as long as a request may take).
    engine::Routine WaitForDealtBoardRoutine(int buildIndex);
    static constexpr double BOARD_WAIT_SECONDS = 10;
    void StoreWin();

    engine::Ref<Board> m_board;
    bool m_isReadyToBegin = false;
    bool m_isGameOver = false;
    bool m_isWinner = false;
    bool m_isReadyToReload = false;
    engine::Ref<orbita::LevelGoal> m_levelGoal;
    engine::Ref<LevelGoalCollected> m_levelGoalCollected;
    Phase m_phase = Phase::Start;
};

}  // namespace orbita
