#pragma once
// The runner's board dump: the scene's board cell by cell, rows from the bottom.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace orbita::app {

// {"board":{"width":W,"height":H,"cells":[[row 0...],...]}} with cells[y][x] =
// {"tile":"Normal"|"Obstacle"|"Breakable"|null,"breakable":N,"piece":null|{"value","kind","bomb","x","y"}}.
// Ordered, so members print in that order. Null with `error` set when no board is active.
std::optional<nlohmann::ordered_json> DumpBoard(engine::Engine& engine, std::string& error);

}  // namespace orbita::app
