#pragma once
// What a level shows once its end window is up: the result a replay records and checks.

#include <cstdint>
#include <optional>

#include "replay/Replay.h"

namespace engine {
class Engine;
}

namespace orbita::replay {

// Whether the active scene is a level: it has a game manager and a board.
bool IsLevel(engine::Engine& engine);
// The level's result once its end window is up, with `frame` as its end frame; nothing before.
std::optional<ReplayResult> EndedLevel(engine::Engine& engine, std::int64_t frame);

}  // namespace orbita::replay
