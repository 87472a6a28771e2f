/*
 * Turns the active board into JSON by walking its grid cell by cell, reading each tile directly
 * and leaving whatever stands on it to PieceOf.
 */
#include "app/BoardDump.h"

#include "engine/runtime/Engine.h"
#include "game/board/Board.h"
#include "game/board/Bomb.h"
#include "game/board/Collectible.h"
#include "game/board/Tile.h"

namespace orbita::app {

namespace {

nlohmann::ordered_json PieceOf(const GamePiece* piece) {
    if (!piece) return nullptr;
    // Bomb is tested before Collectible, so a piece carrying both components reads as "bomb".
    const auto* bomb = piece->GetGameObject().GetComponent<Bomb>();
    const bool collectible = piece->GetGameObject().GetComponent<Collectible>() != nullptr;
    nlohmann::ordered_json kindOfBomb = nullptr;
    // Stays null for a Bomb whose type is None too, so kind "bomb" can come with a null bomb.
    if (bomb && bomb->bombType != BombType::None) kindOfBomb = std::string(ToName(bomb->bombType));
    return {{"value", std::string(ToName(piece->matchValue))},
            {"kind", bomb ? "bomb" : collectible ? "collectible" : "piece"},
            {"bomb", kindOfBomb},
            {"x", piece->xIndex},
            {"y", piece->yIndex}};
}

}  // namespace

std::optional<nlohmann::ordered_json> DumpBoard(engine::Engine& engine, std::string& error) {
    const Board* board = engine.FindObjectOfType<Board>();
    if (!board) {
        error = "no active Board";
        return std::nullopt;
    }
    // Before the board's first frame its grids are not made yet: every cell reads empty.
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    // Rows are the outer loop, giving cells[y][x]: width 2 and height 3 make three rows of two.
    for (int y = 0; y < board->height; ++y) {
        nlohmann::ordered_json row = nlohmann::ordered_json::array();
        for (int x = 0; x < board->width; ++x) {
            const Tile* tile = board->TileAt(x, y);
            // A missing tile also gives breakable 0; only the null tile tells it apart.
            row.push_back({{"tile", tile ? nlohmann::ordered_json(std::string(ToName(tile->tileType))) : nullptr},
                           {"breakable", tile ? tile->breakableValue : 0},
                           {"piece", PieceOf(board->PieceAt(x, y))}});
        }
        rows.push_back(std::move(row));
    }
    return nlohmann::ordered_json{
        {"board", {{"width", board->width}, {"height", board->height}, {"cells", std::move(rows)}}}};
}

}  // namespace orbita::app
