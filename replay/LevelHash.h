#pragma once
// A level's version: a hash of its scene and of every template the scene names, directly or
// through other templates, each as parsed JSON (so spacing and key order do not count). Two
// builds that hash a level alike deal and play it alike.
//
// FNV-1a over 64 bits: it tells versions apart, and nothing rests on it being hard to forge,
// since a replay is always played against the player's (or the server's) own level files.

#include <optional>
#include <string>

namespace engine {
class AssetLibrary;
}

namespace orbita::replay {

// "fnv1a64:" and 16 hex digits; nothing, with `error` set, when the scene or a template it
// names cannot be read.
std::optional<std::string> LevelHash(const engine::AssetLibrary& assets, const std::string& sceneName,
                                     std::string& error);

}  // namespace orbita::replay
