/*
 * Feeds one running hash in a fixed order: the random draws, the score, then the cells column by
 * column, an empty cell as a single 0 and a filled one as two numbers. Order and count both shape
 * the result, so a recording and its playback agree only while both feed alike.
 */
#include "replay/BoardCheck.h"

#include "engine/runtime/Engine.h"
#include "game/board/Board.h"
#include "game/board/Bomb.h"
#include "game/level/ScoreManager.h"

namespace orbita::replay {

namespace {

// FNV-1a over 32 bits, fed whole numbers a byte at a time.
class Fnv1a32 {
public:
    void Add(std::uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            m_hash = (m_hash ^ static_cast<std::uint8_t>(value >> (8 * i))) * 16777619u;
        }
    }
    std::uint32_t Value() const { return m_hash; }

private:
    std::uint32_t m_hash = 2166136261u;
};

}  // namespace

std::uint32_t BoardCheck(const engine::Engine& engine, const Board* board, const ScoreManager* score) {
    Fnv1a32 hash;
    hash.Add(engine.GetRandom().Draws());
    hash.Add(static_cast<std::uint64_t>(score ? score->CurrentScore() : -1));
    if (!board) return hash.Value();
    const PieceGrid& pieces = board->AllGamePieces();
    for (int x = 0; x < pieces.Width(); ++x) {
        for (int y = 0; y < pieces.Height(); ++y) {
            const GamePiece* piece = pieces.At(x, y).Get();
            if (!piece) {
                hash.Add(0);
                continue;
            }
            const auto* bomb = dynamic_cast<const Bomb*>(piece);
            // The added 1 keeps a piece whose matchValue is 0 apart from an empty cell, which
            // feeds 0.
            hash.Add(1 + static_cast<std::uint64_t>(piece->matchValue));
            hash.Add(bomb ? 1 + static_cast<std::uint64_t>(bomb->bombType) : 0);
        }
    }
    return hash.Value();
}

}  // namespace orbita::replay
