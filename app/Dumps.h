#pragma once
// The runner's dumps: what the game state looks like from outside, as JSON.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace orbita::app {

class GameHost;

// `what` is settings, scene, text, object, objects, log, board, hud, hint, sounds, services or
// watched (the replays the game asked to watch);
// text and object name an object.
std::optional<nlohmann::ordered_json> DumpOf(GameHost& host, const std::string& what, const std::string& object,
                                             std::string& error);

}  // namespace orbita::app
