#pragma once
// The runner's dumps: what the game state looks like from outside, as JSON.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace orbita::app {

class GameHost;

// `what` is settings, scene, text, object, log, board, hud or sounds; text and object name an object.
std::optional<nlohmann::ordered_json> DumpOf(GameHost& host, const std::string& what, const std::string& object,
                                     std::string& error);

}  // namespace orbita::app
