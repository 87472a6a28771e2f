/*
 * Builds the two grids of a level, puts the layout's tiles and pieces into them, and frames the
 * result with the camera. SetupBoard runs the steps in order: layout tiles, normal tiles in the
 * gaps, layout pieces, then the random fill. Pieces enter the grid through PlaceGamePiece and
 * leave it through ClearPieceAt, and both update m_snapshot together with the grid, because match
 * finding reads the kinds from there.
 */
#include "game/board/Board.h"

#include <algorithm>

#include "engine/core/Camera.h"
#include "engine/core/DrawList.h"
#include "engine/runtime/Engine.h"
#include "game/board/BoardDeadlock.h"
#include "game/board/BoardShuffler.h"
#include "game/board/GamePiece.h"
#include "game/board/ParticleManager.h"
#include "game/board/Tile.h"

namespace orbita {

namespace {

// "No rotation" is meant in the world, whatever the parent's turn.
void ClearRotation(engine::Transform& t) {
    const engine::Transform* parent = t.Parent();
    // The parent's turn and the local one add up, so under a parent turned by 30 the local turn
    // becomes -30.
    t.SetLocalRotation(parent ? -parent->Rotation() : 0.0f);
}

engine::Vec3 CellPosition(int x, int y, float z = 0) { return {static_cast<float>(x), static_cast<float>(y), z}; }

}  // namespace

void Board::Start() { StartUp(); }

void Board::StartUp() {
    // SetupBoard may run before Start. A second pass would replace the filled grids with empty
    // ones.
    if (m_startedUp) return;
    m_startedUp = true;
    m_allTiles = TileGrid(width, height);
    m_allGamePieces = PieceGrid(width, height);
    m_snapshot.MarkStale();
    if (engine::GameObject* fx = GetEngine().FindWithTag("ParticleManager")) {
        m_particleManager = fx->GetComponent<ParticleManager>();
    }
    m_boardDeadlock = GetGameObject().GetComponent<BoardDeadlock>();
    m_boardShuffler = GetGameObject().GetComponent<BoardShuffler>();
    KeepPiecesReady();
}

void Board::SetupBoard() {
    StartUp();
    SetupTiles();
    SetupGamePieces();
    // Counted before FillBoard, so this is the number the layout itself placed.
    collectibleCount = static_cast<int>(FindAllCollectibles().size());
    SetupCamera();
    FillBoard(fillYOffset, fillMoveTime);
}

void Board::SetupTiles() {
    for (const StartingObject& entry : startingTiles) {
        if (entry.objectTemplate) MakeTile(entry.objectTemplate, entry.x, entry.y, entry.z);
    }
    for (int x = 0; x < m_allTiles.Width(); ++x) {
        for (int y = 0; y < m_allTiles.Height(); ++y) {
            // Runs after the layout, so only cells it left without a Tile get a normal one.
            if (!TileAt(x, y)) MakeTile(tileNormalTemplate, x, y, 0);
        }
    }
}

void Board::MakeTile(const engine::TemplateRef& tileTemplate, int x, int y, int z) {
    if (!tileTemplate || !m_allTiles.Contains(x, y)) return;
    engine::GameObject* object =
        GetEngine().Instantiate(tileTemplate.name, CellPosition(x, y, static_cast<float>(z)), &GetGameObject());
    if (!object) return;
    ClearRotation(object->GetTransform());
    object->SetName("Tile (" + std::to_string(x) + "," + std::to_string(y) + ")");
    Tile* tile = object->GetComponent<Tile>();
    m_allTiles.At(x, y) = tile;
    if (tile) tile->Init(x, y, this);
}

void Board::SetupGamePieces() {
    for (const StartingObject& entry : startingGamePieces) {
        if (!entry.objectTemplate) continue;
        engine::GameObject* object = GetEngine().Instantiate(entry.objectTemplate.name, CellPosition(entry.x, entry.y));
        if (!object) continue;
        ClearRotation(object->GetTransform());
        MakeGamePiece(object, entry.x, entry.y, fillYOffset, fillMoveTime);
    }
}

void Board::MakeGamePiece(engine::GameObject* object, int x, int y, int falseYOffset, float moveTime) {
    if (!object || !IsWithinBounds(x, y)) return;
    MakeGamePiece(*object, object->GetComponent<GamePiece>(), x, y, falseYOffset, moveTime);
}

void Board::MakeGamePiece(engine::GameObject& object, GamePiece* piece, int x, int y, int falseYOffset,
                          float moveTime) {
    if (piece) piece->Init(this);
    // Called for a null piece too, for the warning it logs.
    PlaceGamePiece(piece, x, y);
    if (!piece) return;
    if (falseYOffset != 0) {
        // The grid already holds the piece at its cell; only its picture starts higher. With y = 2
        // and an offset of 10 it starts at 12 and glides down to 2 in moveTime.
        object.GetTransform().SetPosition(CellPosition(x, y + falseYOffset));
        piece->Move(x, y, moveTime);
    }
    Attach(object);
}

void Board::PlaceGamePiece(GamePiece* piece, int x, int y) {
    if (!piece) {
        GetEngine().GetLog().Warning("BOARD:  Invalid GamePiece!");
        return;
    }
    engine::Transform& t = piece->GetGameObject().GetTransform();
    t.SetPosition(CellPosition(x, y));
    ClearRotation(t);
    // Outside the grid the piece is still moved and given the coordinates, but neither grid nor
    // snapshot takes it. A piece already in the cell is replaced here, not destroyed; ClearPieceAt
    // does that.
    if (IsWithinBounds(x, y)) m_allGamePieces.At(x, y) = piece;
    piece->SetCoord(x, y);
    if (IsWithinBounds(x, y)) m_snapshot.Set(m_allGamePieces.Index(x, y), piece);
}

void Board::SetupCamera() {
    engine::Camera* camera = GetEngine().MainCamera();
    if (!camera) return;
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const auto border = static_cast<float>(borderSize);
    // Cells are centred on whole numbers, so seven columns span 0 to 6 and their middle is 3.
    camera->GetGameObject().GetTransform().SetPosition({(w - 1) * 0.5f, (h - 1) * 0.5f, -10});
    const float vertical = h * 0.5f + border;
    // The orthographic size is half the visible height, so the half width is divided by the aspect
    // ratio. Width 7 and border 2 give 5.5, which at an aspect of 0.5 needs a size of 11. The
    // larger of the two sizes shows the board whole in both directions.
    const float horizontal = (w * 0.5f + border) / (engine::Screen::WIDTH / engine::Screen::DESIGN_HEIGHT);
    camera->orthographicSize = std::max(vertical, horizontal);
}

void Board::ClearPieceAt(int x, int y) {
    GamePiece* piece = PieceAt(x, y);
    if (!piece) return;
    // Grid and snapshot let go of the piece before it is destroyed, so neither still names it
    // afterwards.
    m_allGamePieces.At(x, y).Reset();
    m_snapshot.Set(m_allGamePieces.Index(x, y), nullptr);
    GetEngine().Destroy(&piece->GetGameObject());
}

void Board::NotePieceRecorded(GamePiece& piece) { m_snapshot.NoteRecorded(piece); }

void Board::NotePieceValue(GamePiece& piece) { m_snapshot.NoteValue(piece); }

void Board::NotePieceGone(GamePiece& piece) { m_snapshot.NoteGone(piece); }

// Uses the member directly: the non-const AllGamePieces() would mark the snapshot stale at every
// call.
const GridSnapshot& Board::CurrentCells() { return m_snapshot.Current(m_allGamePieces); }

void Board::Attach(engine::GameObject& object) {
    object.GetTransform().SetParent(&GetGameObject().GetTransform(), true);
}

bool Board::IsObstacleAt(int x, int y) const {
    const Tile* tile = TileAt(x, y);
    // A cell outside the grid or without a tile counts as no obstacle, so callers must check the
    // bounds themselves.
    return tile && tile->tileType == TileType::Obstacle;
}

}  // namespace orbita
