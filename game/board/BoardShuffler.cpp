/*
 * Works on the grid and list it is handed and keeps no state between calls. Pieces are taken out,
 * the list is reordered, and the caller must put them back into the grid before MovePieces, which
 * sends each piece to the cell that holds it by then.
 */
#include "game/board/BoardShuffler.h"

#include <utility>

#include "engine/runtime/Engine.h"
#include "game/board/Bomb.h"
#include "game/board/Collectible.h"

namespace orbita {

bool BoardShuffler::IsNormal(const GamePiece& piece) {
    const engine::GameObject& o = piece.GetGameObject();
    return !o.GetComponent<Bomb>() && !o.GetComponent<Collectible>();
}

PieceList BoardShuffler::RemoveNormalPieces(PieceGrid& allPieces) const {
    PieceList removed;
    for (int x = 0; x < allPieces.Width(); ++x) {
        for (int y = 0; y < allPieces.Height(); ++y) {
            PieceRef& cell = allPieces.At(x, y);
            if (cell && IsNormal(*cell)) {
                removed.push_back(cell);
                cell.Reset();
            }
        }
    }
    return removed;
}

void BoardShuffler::ShuffleList(PieceList& piecesToShuffle) const {
    const int count = static_cast<int>(piecesToShuffle.size());
    engine::Random& random = GetEngine().GetRandom();
    // A Fisher-Yates shuffle: place i takes a random entry from i to the end, itself included, so
    // a piece may keep its place. The last entry has no choice left, so 4 pieces take 3 draws.
    for (int i = 0; i < count - 1; ++i) {
        const int r = random.Range(i, count);
        if (r != i) std::swap(piecesToShuffle[static_cast<std::size_t>(i)], piecesToShuffle[static_cast<std::size_t>(r)]);
    }
}

void BoardShuffler::MovePieces(const PieceGrid& allPieces, float swapTime) const {
    for (int x = 0; x < allPieces.Width(); ++x) {
        for (int y = 0; y < allPieces.Height(); ++y) {
            if (GamePiece* p = allPieces.At(x, y).Get()) p->Move(x, y, swapTime);
        }
    }
}

}  // namespace orbita
