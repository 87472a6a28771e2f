#pragma once
// The check a replay takes along the way: a 32-bit hash of what a level's play has come to after
// a frame's step (every cell's piece, its colour and bomb, the score, and the draws taken from the
// game's random source since the level's load). It holds only whole numbers, so that every build
// (the desktop, the page, the server) reaches the same hash for the same play. Cheap: a few
// dozen cells, taken about once a swap.

#include <cstdint>

namespace engine {
class Engine;
}

namespace orbita {
class Board;
class ScoreManager;
}  // namespace orbita

namespace orbita::replay {

// `board` and `score` may be null (a level that lost them hashes as such).
std::uint32_t BoardCheck(const engine::Engine& engine, const Board* board, const ScoreManager* score);

}  // namespace orbita::replay
