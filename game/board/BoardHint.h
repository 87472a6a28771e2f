#pragma once
// BoardHint: shows a stuck player a way on. Once the level is in play, the board is still and
// no tile has been pressed for `delay` seconds of game time, the two pieces of a swap that would
// match pulse gently until the player next presses a tile. Anything that moves the board, or a
// level that leaves play, puts the hint away and starts the wait again.
//
//   {"name": "Hint", "components": [{"type": "BoardHint", "board": "Board"}]}
//
// The swap shown is the first MoveFinder lists, so the hint takes no draw from the game's random
// source and a run with a hint in its scene replays as one without.
//
// The same pulse, quicker and larger, marks the piece a first tap selected (Board::TapTile);
// while one is selected no hint shows.

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/board/MoveFinder.h"

namespace orbita {

class Board;
class GameManager;
class GamePiece;

class BoardHint : public engine::Component {
public:
    engine::Ref<Board> board;
    // Seconds of a still board in play without a press before the hint shows.
    float delay = 15;
    // How much bigger a pulsing piece grows at the top of a pulse (0.1 is a tenth).
    float pulseScale = 0.12f;
    // Seconds of one pulse, grow and shrink.
    float pulsePeriod = 1.2f;
    // The pulse of a selected piece: how much it grows (0.1 is a tenth) and its seconds.
    float selectedScale = 0.2f;
    float selectedPeriod = 0.6f;

    void Start() override;
    void Update() override;

    // The swap whose two pieces pulse, empty while no hint shows.
    const std::optional<SwapMove>& Shown() const { return m_shown; }
    // How much the pulsing pieces are grown now: 1 at rest and while no hint shows.
    float PulseFactor() const { return m_shown ? m_factor : 1; }
    // Seconds the board has waited for a press, as the hint counts them.
    double IdleSeconds() const { return m_idle; }
    // The piece marked as selected, null while none is.
    const GamePiece* SelectedPiece() const { return m_selected.Get(); }

private:
    // A still board in play that nobody is touching.
    bool IsWaiting() const;
    void Show(const Board& board);
    void Pulse();
    void Hide();
    // Follows the board's selection: the piece on the selected tile pulses, alone.
    void MarkSelection(const Board& board);
    void Unmark();

    engine::Ref<GameManager> m_gameManager;
    MoveFinder m_finder;
    // Summed in double: 900 float steps of 1/60 fall short of 15.
    double m_idle = 0;
    float m_pulseTime = 0;
    float m_factor = 1;
    std::optional<SwapMove> m_shown;
    engine::Ref<GamePiece> m_pieces[2];
    engine::Vec3 m_baseScales[2];
    engine::Ref<GamePiece> m_selected;
    engine::Vec3 m_selectedBase;
    float m_selectedTime = 0;
};

}  // namespace orbita
