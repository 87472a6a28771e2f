// The board's check of its scene data, run by the loader before anything wakes: data the fill
// could never settle, or a layout piece the grid cannot take, refuses the level at load.

#include <map>
#include <set>
#include <string>

#include "engine/runtime/Engine.h"
#include "game/board/Board.h"
#include "game/common/TileType.h"

namespace orbita {

namespace {
std::string CellText(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }
}  // namespace

std::optional<engine::FieldError> Board::CheckData() {
    if (auto error = CheckPieceKinds()) return error;
    return CheckStartingPieces();
}

std::optional<engine::FieldError> Board::CheckPieceKinds() {
    // A kind is a distinct matchValue: two templates that match each other are one kind.
    std::set<MatchValue> kinds;
    for (std::size_t i = 0; i < gamePieceTemplates.size(); ++i) {
        const engine::TemplateRef& t = gamePieceTemplates[i];
        if (!t) continue;
        // The fill would place it and find no piece in the cell.
        const auto value = TemplateMatchValue(t);
        if (!value) {
            return engine::FieldError{"gamePieceTemplates",
                                      "item " + std::to_string(i) + ": template \"" + t.name + "\" has no GamePiece"};
        }
        kinds.insert(*value);
    }
    if (static_cast<int>(kinds.size()) >= MIN_PIECE_KINDS) return std::nullopt;
    return engine::FieldError{"gamePieceTemplates", "pieces of " + std::to_string(kinds.size()) +
                                                        " kinds (distinct matchValue); the fill needs at least " +
                                                        std::to_string(MIN_PIECE_KINDS)};
}

bool Board::IsObstacleTemplate(const engine::TemplateRef& tileTemplate) const {
    const nlohmann::json* tile = GetEngine().TemplateComponentData(tileTemplate.name, "Tile");
    if (!tile || !tile->contains("tileType") || !(*tile)["tileType"].is_string()) return false;
    return FromName<TileType>((*tile)["tileType"].get<std::string>()) == TileType::Obstacle;
}

std::optional<engine::FieldError> Board::CheckStartingPieces() const {
    auto onBoard = [this](int x, int y) { return x >= 0 && x < width && y >= 0 && y < height; };
    // The layout's last tile for a cell is the one the cell keeps.
    std::set<std::pair<int, int>> obstacles;
    for (const auto& entry : startingTiles) {
        if (!entry.objectTemplate || !onBoard(entry.x, entry.y)) continue;
        if (IsObstacleTemplate(entry.objectTemplate)) {
            obstacles.insert({entry.x, entry.y});
        } else {
            obstacles.erase({entry.x, entry.y});
        }
    }
    std::map<std::pair<int, int>, std::size_t> taken;
    for (std::size_t i = 0; i < startingGamePieces.size(); ++i) {
        const StartingObject& entry = startingGamePieces[i];
        if (!entry.objectTemplate) continue;
        auto fault = [&](const std::string& what) {
            return engine::FieldError{"startingGamePieces", "item " + std::to_string(i) + ": \"" +
                                                                entry.objectTemplate.name + "\" at " +
                                                                CellText(entry.x, entry.y) + " " + what};
        };
        if (!onBoard(entry.x, entry.y)) {
            return fault("is off the board of " + std::to_string(width) + " x " + std::to_string(height));
        }
        if (obstacles.contains({entry.x, entry.y})) return fault("is on an obstacle");
        if (const auto [it, added] = taken.emplace(std::pair{entry.x, entry.y}, i); !added) {
            return fault("is in the cell of item " + std::to_string(it->second));
        }
    }
    return std::nullopt;
}

}  // namespace orbita
