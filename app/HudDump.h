#pragma once
// The runner's HUD dump: what the level's HUD shows, read from its components.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace orbita::app {

// {"hud":{"scene","score","fill","stars":[lit...],"timeLeft","flashing","panels":[left...]}}:
// timeLeft and flashing only on a level counted in seconds, panels only on a collected level
// (the numbers the HUD's visible panels show). Null with `error` set when no level HUD is active.
std::optional<nlohmann::ordered_json> DumpHud(engine::Engine& engine, std::string& error);
// A star that the last points reached lights only after its delay: the report's HUD waits for it.
bool AStarIsLighting(engine::Engine& engine);

}  // namespace orbita::app
