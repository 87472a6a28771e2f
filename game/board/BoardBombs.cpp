// Board: which bomb a match leaves, making and arming bombs, and what their blasts reach.

#include "engine/runtime/Engine.h"
#include "game/board/Board.h"
#include "game/board/Bomb.h"
#include "game/board/Collectible.h"

namespace orbita {

namespace {
constexpr std::size_t LINE_BOMB_MATCH = 4;
// A lower bound, while a line bomb needs exactly its size: 6 matched pieces still count as big.
constexpr std::size_t BIG_BOMB_MATCH = 5;
}  // namespace

// Size and shape pick the type of bomb, the match value its variant. Five pieces of one value give
// an adjacent bomb if IsCornerMatch accepts them, else the colour bomb; four with a swap of (0, 1)
// give a column bomb. Three pieces, or a value of None, leave the choice empty and return null.
engine::GameObject* Board::DropBomb(int x, int y, engine::Vec2 swapDirection, const PieceList& gamePieces) {
    const MatchValue value = FindMatchValue(gamePieces);
    engine::TemplateRef chosen;
    if (gamePieces.size() >= BIG_BOMB_MATCH && value != MatchValue::None) {
        chosen =
            IsCornerMatch(gamePieces) ? FindGamePieceByMatchValue(adjacentBombTemplates, value) : colorBombTemplate;
    } else if (gamePieces.size() == LINE_BOMB_MATCH && value != MatchValue::None) {
        // The swap's direction decides, not the run's: a horizontal swap makes a row bomb.
        chosen = FindGamePieceByMatchValue(swapDirection.x != 0 ? rowBombTemplates : columnBombTemplates, value);
    }
    return chosen ? MakeBomb(chosen, x, y) : nullptr;
}

engine::GameObject* Board::MakeBomb(const engine::TemplateRef& bombTemplate, int x, int y) {
    if (!bombTemplate || !IsWithinBounds(x, y)) return nullptr;
    engine::GameObject* object =
        GetEngine().Instantiate(bombTemplate.name, {static_cast<float>(x), static_cast<float>(y), 0});
    if (!object) return nullptr;
    object->GetTransform().SetLocalRotation(0);
    if (auto* piece = object->GetComponent<GamePiece>()) {
        // The piece records its cell here, but PieceAt does not find it there until ActivateBomb
        // has run.
        piece->Init(this);
        piece->SetCoord(x, y);
    }
    // Not into the grid: the cascade arms it once its match has been cleared.
    Attach(*object);
    return object;
}

// Takes the cell from the bomb's world position, which MakeBomb set. The cell must have been
// emptied before: a piece still in it is overwritten, not destroyed. Null or a position outside
// the grid changes nothing.
void Board::ActivateBomb(engine::GameObject* bomb) {
    if (!bomb) return;
    const engine::Vec3 p = bomb->GetTransform().Position();
    const int x = static_cast<int>(p.x);
    const int y = static_cast<int>(p.y);
    if (!IsWithinBounds(x, y)) return;
    GamePiece* piece = bomb->GetComponent<GamePiece>();
    m_allGamePieces.At(x, y) = piece;
    m_snapshot.Set(m_allGamePieces.Index(x, y), piece);
}

void Board::MakeColorBombBooster(int x, int y) {
    if (!PieceAt(x, y)) return;
    // Clearing first destroys the old piece, which ActivateBomb alone would leave standing.
    ClearPieceAt(x, y);
    ActivateBomb(MakeBomb(colorBombTemplate, x, y));
}

bool Board::IsColorBomb(const GamePiece* piece) {
    const Bomb* bomb = piece ? piece->GetGameObject().GetComponent<Bomb>() : nullptr;
    return bomb && bomb->bombType == BombType::Color;
}

// Joins the blasts of the bombs in the list, aimed by their recorded indices; plain pieces and
// colour bombs add nothing. Collectibles immune to bombs are taken out after each union, so the
// result holds none.
PieceList Board::GetBombedPieces(const PieceList& gamePieces) const {
    PieceList bombed;
    for (const auto& p : gamePieces) {
        const Bomb* bomb = p ? p->GetGameObject().GetComponent<Bomb>() : nullptr;
        if (!bomb) continue;
        PieceList blast;
        switch (bomb->bombType) {
            case BombType::Column:
                blast = GetColumnPieces(bomb->xIndex);
                break;
            case BombType::Row:
                blast = GetRowPieces(bomb->yIndex);
                break;
            case BombType::Adjacent:
                blast = GetAdjacentPieces(bomb->xIndex, bomb->yIndex, 1);
                break;
            case BombType::Color:
            case BombType::None:
                break;
        }
        // Bombs inside a blast do not go off here; the cascade asks a second time for that.
        bombed = RemoveCollectibles(Union(bombed, blast));
    }
    return bombed;
}

// A row outside the grid gives an empty list, since PieceAt returns null for its cells.
PieceList Board::GetRowPieces(int row) const {
    PieceList found;
    for (int x = 0; x < m_allGamePieces.Width(); ++x) {
        if (GamePiece* p = PieceAt(x, row)) found.push_back(p);
    }
    return found;
}

PieceList Board::GetColumnPieces(int column) const {
    PieceList found;
    for (int y = 0; y < m_allGamePieces.Height(); ++y) {
        if (GamePiece* p = PieceAt(column, y)) found.push_back(p);
    }
    return found;
}

// The block includes its centre: with offset 1 an inner cell gives nine entries, the corner (0, 0)
// only four, as column -1 and row -1 fail the bounds test.
PieceList Board::GetAdjacentPieces(int x, int y, int offset) const {
    PieceList found;
    for (int c = x - offset; c <= x + offset; ++c) {
        for (int r = y - offset; r <= y + offset; ++r) {
            // An empty cell adds an empty entry; walks skip it.
            if (IsWithinBounds(c, r)) found.push_back(m_allGamePieces.At(c, r));
        }
    }
    return found;
}

// Gathers the immune collectibles from the whole board, not from the list, and subtracts them.
// Collectibles with clearedByBomb set stay in.
PieceList Board::RemoveCollectibles(const PieceList& bombedPieces) const {
    PieceList immune;
    for (const auto& p : FindAllCollectibles()) {
        const auto* c = p->GetGameObject().GetComponent<Collectible>();
        if (c && !c->clearedByBomb) immune.push_back(p);
    }
    return Difference(bombedPieces, immune);
}

}  // namespace orbita
