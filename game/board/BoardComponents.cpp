/*
 * Ties the string names used in scene and template data to the C++ types and members of the match
 * board, so that a level can be described as data. Each chain adds one component type, then its
 * fields, some with a permitted range. The board's chain also hooks in a check of its data and two
 * actions that can be called by name.
 */
#include "game/board/BoardComponents.h"

#include <limits>

#include "engine/data/ComponentRegistry.h"
#include "game/board/Board.h"
#include "game/board/BoardDeadlock.h"
#include "game/board/BoardHint.h"
#include "game/board/BoardShuffler.h"
#include "game/board/Bomb.h"
#include "game/board/Collectible.h"
#include "game/board/Tile.h"

namespace orbita {

void RegisterBoardComponents(engine::ComponentRegistry& registry) {
    registry.Add<GamePiece>("GamePiece")
        .Field("xIndex", &GamePiece::xIndex)
        .Field("yIndex", &GamePiece::yIndex)
        .Field("interpolation", &GamePiece::interpolation)
        .Field("matchValue", &GamePiece::matchValue)
        .Field("scoreValue", &GamePiece::scoreValue)
        .Field("clearSound", &GamePiece::clearSound);
    // Must follow the GamePiece entry it looks up. The reference is still used after Bomb and
    // Collectible are added, so it relies on the registry keeping its entries in place.
    const engine::TypeInfo& piece = registry.Get("GamePiece");
    registry.Add<Bomb>("Bomb").Base(piece).Field("bombType", &Bomb::bombType);
    // clearedAtBottom decides whether the cascade collects the piece once it reaches row 0.
    registry.Add<Collectible>("Collectible")
        .Base(piece)
        .Field("clearedByBomb", &Collectible::clearedByBomb)
        .Field("clearedAtBottom", &Collectible::clearedAtBottom);

    // "Tile" and "tileType" are also spelled out in Board::IsObstacleTemplate, which reads raw
    // template data; renamed only here, no template would count as an obstacle and layout pieces
    // on obstacles would pass the check.
    registry.Add<Tile>("Tile")
        .Field("xIndex", &Tile::xIndex)
        .Field("yIndex", &Tile::yIndex)
        .Field("tileType", &Tile::tileType)
        .Field("breakableValue", &Tile::breakableValue, {0, std::numeric_limits<int>::max()})
        .Field("breakableSprites", &Tile::breakableSprites)
        .Field("normalColor", &Tile::normalColor);

    // CheckData covers what a range on one field cannot: enough distinct piece kinds, and starting
    // pieces that lie within width and height, off obstacles and one to a cell. Its errors carry
    // the field names used here, so keep both in step. collectibleCount is also running state:
    // FillBoard raises it, the cascade lowers it, and a collectible is drawn only while it is
    // below maxCollectibles.
    registry.Add<Board>("Board")
        .Field("width", &Board::width, {Board::MIN_SIZE, Board::MAX_SIZE})
        .Field("height", &Board::height, {Board::MIN_SIZE, Board::MAX_SIZE})
        .Field("borderSize", &Board::borderSize)
        .Field("tileNormalTemplate", &Board::tileNormalTemplate)
        .Field("tileObstacleTemplate", &Board::tileObstacleTemplate)
        .Field("gamePieceTemplates", &Board::gamePieceTemplates)
        .Field("adjacentBombTemplates", &Board::adjacentBombTemplates)
        .Field("columnBombTemplates", &Board::columnBombTemplates)
        .Field("rowBombTemplates", &Board::rowBombTemplates)
        .Field("colorBombTemplate", &Board::colorBombTemplate)
        .Field("maxCollectibles", &Board::maxCollectibles)
        .Field("collectibleCount", &Board::collectibleCount)
        .Field("chanceForCollectible", &Board::chanceForCollectible)
        .Field("collectibleTemplates", &Board::collectibleTemplates)
        .Field("swapTime", &Board::swapTime)
        .Field("startingTiles", &Board::startingTiles)
        .Field("startingGamePieces", &Board::startingGamePieces)
        .Field("fillYOffset", &Board::fillYOffset, {0, Board::MAX_FILL_Y_OFFSET})
        .Field("fillMoveTime", &Board::fillMoveTime)
        .Check(&Board::CheckData)
        .Action("SetupBoard", &Board::SetupBoard)
        .Action("ShuffleBoard", &Board::ShuffleBoard);

    // No fields: the run length to test comes from the caller, as with the cascade's MATCH_LENGTH
    // of 3.
    registry.Add<BoardDeadlock>("BoardDeadlock");
    registry.Add<BoardShuffler>("BoardShuffler");
    registry.Add<BoardHint>("BoardHint")
        .Field("board", &BoardHint::board)
        .Field("delay", &BoardHint::delay)
        .Field("pulseScale", &BoardHint::pulseScale)
        .Field("pulsePeriod", &BoardHint::pulsePeriod)
        .Field("selectedScale", &BoardHint::selectedScale)
        .Field("selectedPeriod", &BoardHint::selectedPeriod);
}

}  // namespace orbita
