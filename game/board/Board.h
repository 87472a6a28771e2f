#pragma once
// Board: the playing field of a level. A grid of tiles and, on top, a grid of pieces; the
// fill without ready-made matches, match finding, bombs and the shuffle all work on the two.
// Cell (x, y) is column x from the left and row y from the bottom, centred at world (x, y).
//
//   board->SetupBoard();                      // tiles, layout pieces, camera, random fill
//   PieceList matched = board->FindAllMatches();
//
// Its implementation is split by concern: Board.cpp (start-up, tiles, placement, camera),
// BoardFill.cpp, BoardMatches.cpp, BoardBombs.cpp, BoardShuffle.cpp, BoardCascade.cpp and
// BoardSwap.cpp.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/AssetRefs.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/ComponentRegistry.h"
#include "game/board/CellMarks.h"
#include "game/board/Grid.h"
#include "game/board/GridSnapshot.h"
#include "game/board/PieceList.h"
#include "game/board/StartingObject.h"
#include "game/common/MatchValue.h"

namespace orbita {

class BoardDeadlock;
class BoardShuffler;
class GamePiece;
class ParticleManager;
class Tile;

using TileGrid = Grid<engine::Ref<Tile>>;

class Board : public engine::Component {
public:
    using StartingObject = orbita::StartingObject;

    // Configuration, set per level in the scene.
    int width = 0;
    int height = 0;
    int borderSize = 0;
    engine::TemplateRef tileNormalTemplate;
    // Obstacles come from the layout; the board itself never reads this one.
    engine::TemplateRef tileObstacleTemplate;
    std::vector<engine::TemplateRef> gamePieceTemplates;
    std::vector<engine::TemplateRef> adjacentBombTemplates;
    std::vector<engine::TemplateRef> columnBombTemplates;
    std::vector<engine::TemplateRef> rowBombTemplates;
    engine::TemplateRef colorBombTemplate;
    int maxCollectibles = 3;
    float chanceForCollectible = 0.1f;
    std::vector<engine::TemplateRef> collectibleTemplates;
    float swapTime = 0.5f;
    std::vector<StartingObject> startingTiles;
    std::vector<StartingObject> startingGamePieces;
    int fillYOffset = 10;
    float fillMoveTime = 0.5f;

    // State that other parts of the game read.
    int collectibleCount = 0;
    bool isRefilling = false;
    bool isSwiping = false;

    // Creates the grids (width × height, read here once) and finds the collaborators.
    void Start() override;

    // The sizes scene data may give; the grids are allocated from them.
    static constexpr int MIN_SIZE = 1;
    static constexpr int MAX_SIZE = 64;
    // Rows above its cell a filled piece may drop in from; the drop's start must stay an int.
    static constexpr int MAX_FILL_Y_OFFSET = 1000;
    // With fewer kinds the fill and the refills find no way around ready-made matches.
    static constexpr int MIN_PIECE_KINDS = 3;
    // Run when the board's scene data is loaded: enough piece kinds, and every starting piece
    // on an open cell of its own. The first fault found, with the field it is in.
    std::optional<engine::FieldError> CheckData();

    // Set-up and fill.
    void SetupBoard();
    void SetupTiles();
    void MakeTile(const engine::TemplateRef& tileTemplate, int x, int y, int z);
    void SetupGamePieces();
    void MakeGamePiece(engine::GameObject* piece, int x, int y, int falseYOffset, float moveTime);
    void PlaceGamePiece(GamePiece* piece, int x, int y);
    void SetupCamera();
    bool IsWithinBounds(int x, int y) const { return m_allGamePieces.Contains(x, y); }
    engine::TemplateRef GetRandomObject(const std::vector<engine::TemplateRef>& objects);
    engine::TemplateRef GetRandomGamePiece() { return GetRandomObject(gamePieceTemplates); }
    engine::TemplateRef GetRandomCollectible() { return GetRandomObject(collectibleTemplates); }
    GamePiece* FillRandomGamePieceAt(int x, int y, int falseYOffset, float moveTime);
    GamePiece* FillRandomCollectibleAt(int x, int y, int falseYOffset, float moveTime);
    void FillBoard(int falseYOffset, float moveTime);
    bool HasMatchOnFill(int x, int y, int minLength = 3) const;
    bool CanAddCollectible();
    PieceList FindCollectiblesAt(int row, bool clearedAtBottomOnly) const;
    PieceList FindAllCollectibles() const;
    void FillBoardFromList(const PieceList& pieces);
    // Empties the cell and destroys its piece; no score, no effect.
    void ClearPieceAt(int x, int y);

    // Match finding. "None" results are std::nullopt.
    std::optional<PieceList> FindMatches(int startX, int startY, engine::Vec2 searchDirection, int minLength) const;
    std::optional<PieceList> FindVerticalMatches(int startX, int startY, int minLength = 3) const;
    std::optional<PieceList> FindHorizontalMatches(int startX, int startY, int minLength = 3) const;
    PieceList FindMatchesAt(int x, int y, int minLength = 3) const;
    PieceList FindMatchesAt(const PieceList& gamePieces, int minLength = 3) const;
    // The union of FindMatchesAt(x, y, 3) over every cell, x outer and y inner. The list is the
    // board's own, reused by the next call: copy it to keep it.
    const PieceList& FindAllMatches();
    static MatchValue FindMatchValue(const PieceList& gamePieces);
    engine::TemplateRef FindGamePieceByMatchValue(const std::vector<engine::TemplateRef>& templates,
                                                  MatchValue matchValue);
    PieceList FindAllMatchValue(MatchValue mValue) const;
    static bool IsCornerMatch(const PieceList& gamePieces);

    // Bombs.
    engine::GameObject* DropBomb(int x, int y, engine::Vec2 swapDirection, const PieceList& gamePieces);
    engine::GameObject* MakeBomb(const engine::TemplateRef& bombTemplate, int x, int y);
    void ActivateBomb(engine::GameObject* bomb);
    void MakeColorBombBooster(int x, int y);
    static bool IsColorBomb(const GamePiece* piece);
    PieceList GetBombedPieces(const PieceList& gamePieces) const;
    PieceList GetRowPieces(int row) const;
    PieceList GetColumnPieces(int column) const;
    PieceList GetAdjacentPieces(int x, int y, int offset = 1) const;
    PieceList RemoveCollectibles(const PieceList& bombedPieces) const;

    // Shuffle: only while the player may act.
    void ShuffleBoard();
    engine::Routine ShuffleBoardRoutine();
    // No present piece's picture stands above or right of its recorded cell.
    static bool IsCollapsed(const PieceList& gamePieces);
    // The cascade: clears the pieces, sets off bombs, collapses, clears chains and refills
    // until the board is still, then shuffles a board without moves. Input is off and the
    // board refilling from its start until every cascade running at once has ended.
    engine::Routine ClearAndRefillBoardRoutine(PieceList gamePieces);
    // One pass: the pieces, their blasts and the chains the fallen pieces form.
    engine::Routine ClearAndCollapseRoutine(PieceList gamePieces);
    engine::Routine RefillRoutine();
    // A cascade for the piece at (x, y); nothing when out of bounds.
    void ClearAndRefillBoard(int x, int y);
    // Scores, feeds the goals and plays an effect for each piece; a blasted piece gets the
    // bomb effect.
    void ClearPieceAt(const PieceList& gamePieces, const PieceList& bombedPieces);
    void BreakTileAt(int x, int y);
    void BreakTileAt(const PieceList& gamePieces);
    // Pieces fall into the open cells below them, past obstacles; cells are taken at once.
    PieceList CollapseColumn(int column, float collapseTime = 0.1f);
    PieceList CollapseColumn(const std::vector<int>& columns);
    static std::vector<int> GetColumns(const PieceList& gamePieces);
    // The pass counter of the running cascade.
    int ScoreMultiplier() const { return m_scoreMultiplier; }

    // The swap turn. Tiles report presses, entries and releases at all times; the turn decides
    // whether it may run. A press released on its own tile is a tap: a first tap selects the
    // tile, a tap on a neighbour of the selection swaps the two through the same turn, a tap on
    // the selection clears it and a tap elsewhere moves it there. Taps while the board moves
    // or after the level ended are ignored.
    void ClickTile(Tile* tile);
    void DragToTile(Tile* tile);
    void ReleaseTile();
    void TapTile(Tile* tile);
    // The tile picked by a first tap, empty while none is.
    Tile* SelectedTile() const { return m_selectedTile.Get(); }
    static bool IsNextTo(const Tile* start, const Tile* end);
    engine::Routine SwitchTilesRoutine(engine::Ref<Tile> clickedTile, engine::Ref<Tile> targetTile);
    Tile* ClickedTile() const { return m_clickedTile.Get(); }
    Tile* TargetTile() const { return m_targetTile.Get(); }

    // Ends in the routine step that places the last of the pieces whose glides are running,
    // so a turn that awaits it after its swapTime wait reads the grid with both pieces in.
    engine::Routine WaitForGlidesRoutine(PieceList pieces);

    // The grids, for the deadlock test, the runner and tests.
    const PieceGrid& AllGamePieces() const { return m_allGamePieces; }
    // Whoever may write the grid through this gets a board that reads it afresh at its next walk.
    PieceGrid& AllGamePieces() {
        m_snapshot.MarkStale();
        return m_allGamePieces;
    }
    // The kinds and pieces of the grid, one entry a cell, kept in step with every write the
    // board makes; taken afresh after anything it could not follow.
    const GridSnapshot& CurrentCells();
    // The first cell where the kept kinds have lost step with the grid, or -1.
    int CellOutOfStep() const { return m_snapshot.FirstDifference(m_allGamePieces); }
    // A piece on this board records another cell, changed its kind, or is about to be deleted.
    void NotePieceRecorded(GamePiece& piece);
    void NotePieceValue(GamePiece& piece);
    void NotePieceGone(GamePiece& piece);
    const TileGrid& AllTiles() const { return m_allTiles; }
    GamePiece* PieceAt(int x, int y) const { return IsWithinBounds(x, y) ? m_allGamePieces.At(x, y).Get() : nullptr; }
    Tile* TileAt(int x, int y) const { return m_allTiles.Contains(x, y) ? m_allTiles.At(x, y).Get() : nullptr; }
    BoardDeadlock* GetBoardDeadlock() const { return m_boardDeadlock.Get(); }
    BoardShuffler* GetBoardShuffler() const { return m_boardShuffler.Get(); }

    // False while a cascade runs; swaps and shuffles need it true.
    bool IsPlayerInputEnabled() const { return m_playerInputEnabled; }
    void SetPlayerInputEnabled(bool enabled) { m_playerInputEnabled = enabled; }
    // Bombs made by the swap, waiting for the cascade to put them into the grid.
    engine::GameObject* ClickedTileBomb() const { return m_clickedTileBomb.Get(); }
    engine::GameObject* TargetTileBomb() const { return m_targetTileBomb.Get(); }

private:
    // Start-up; SetupBoard runs it when it is called before the scene's first frame.
    void StartUp();
    // Has the template pool make, before play, the copies a level in play draws on.
    void KeepPiecesReady();
    void Attach(engine::GameObject& object);
    bool IsObstacleAt(int x, int y) const;
    void MakeGamePiece(engine::GameObject& object, GamePiece* piece, int x, int y, int falseYOffset, float moveTime);
    GamePiece* PlaceDrawnAt(const engine::TemplateRef& drawn, int x, int y, int falseYOffset, float moveTime);
    // Whether FindMatches(x, y, (dx, dy), minLength) yields a list; no allocation.
    bool RunReaches(int x, int y, int dx, int dy, int minLength) const;
    bool KindsReach(int x, int y, int dx, int dy, int minLength) const;
    // On the snapshot: the cells of one directional walk, the cells of a cell's horizontal or
    // vertical run, and the cells of a cell's match list.
    void WalkCells(int x, int y, int dx, int dy, std::vector<int>& out);
    void LineCells(int x, int y, int dx, int dy, int minLength);
    void CellMatchCells(int x, int y, int minLength);
    bool MayStartRun(int x, int y) const;
    bool CellHasRun(int x, int y) const;
    static bool HasAnyRun(const GridSnapshot& cells);
    std::optional<MatchValue> TemplateMatchValue(const engine::TemplateRef& pieceTemplate);
    bool IsObstacleTemplate(const engine::TemplateRef& tileTemplate) const;
    std::optional<engine::FieldError> CheckPieceKinds();
    std::optional<engine::FieldError> CheckStartingPieces() const;

    bool m_startedUp = false;
    TileGrid m_allTiles;
    PieceGrid m_allGamePieces;
    engine::Ref<engine::GameObject> m_clickedTileBomb;
    engine::Ref<engine::GameObject> m_targetTileBomb;
    engine::Ref<Tile> m_clickedTile;
    engine::Ref<Tile> m_targetTile;
    engine::Ref<Tile> m_selectedTile;
    // The press left its tile: its release is a drag's end, not a tap.
    bool m_pressLeftTile = false;
    bool m_playerInputEnabled = true;
    int m_scoreMultiplier = 0;
    engine::Ref<BoardDeadlock> m_boardDeadlock;
    engine::Ref<BoardShuffler> m_boardShuffler;
    engine::Ref<ParticleManager> m_particleManager;
    // Cascades running at once (the shuffle starts one inside another); the flags return with
    // the last one.
    int m_runningCascades = 0;

    // The grid's kinds, kept current (CurrentCells); the walks read it. With the scratch below a
    // walk allocates nothing.
    GridSnapshot m_snapshot;
    CellMarks m_resultMarks;
    CellMarks m_cellMarks;
    CellMarks m_lineMarks;
    CellMarks m_walkMarks;
    std::vector<int> m_forward;
    std::vector<int> m_backward;
    std::vector<int> m_line;
    std::vector<int> m_cellList;
    PieceList m_allMatches;
    // The matchValue each piece template carries, read once from its data.
    std::map<std::string, std::optional<MatchValue>, std::less<>> m_templateValues;
};

}  // namespace orbita
