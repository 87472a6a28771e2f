#pragma once
// The settings-store keys that a level's play reads: all that a replay of it carries, and all
// that its playback fills in. Anything else the store holds (the services' token and queue, the
// map's scroll, the gifts) cannot change the play, and some of it is a secret or would make each
// replay hold the ones before it. tests/replay/LevelReadsTest plays every level on a store that
// notes its reads and holds the play to this list; docs/replays.md says why each key is read.
//
//   for (const auto& e : store.All())
//       if (keys::ReadByLevel(e.key, "Level 3")) replay.store.push_back(e);

#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/SettingsStore.h"

namespace orbita::keys {

// Whether the play of the level scene named `level` (its load to its end window) reads `key`.
bool ReadByLevel(std::string_view key, std::string_view level);

// Why the game could never have held `entry` as a level starts, naming its key: booster uses
// beyond a shop pack, lives beyond the lives store's slots, a negative coin count. Nothing for
// an entry in reach, or for a key without a bound. The bounds are the game's own constants.
std::optional<std::string> OutOfReach(const engine::SettingsStore::Entry& entry);

}  // namespace orbita::keys
