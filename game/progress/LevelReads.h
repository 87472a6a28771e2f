#pragma once
// The settings-store keys that a level's play reads: all that a replay of it carries, and all
// that its playback fills in. Anything else the store holds (the services' token and queue, the
// map's scroll, the gifts) cannot change the play, and some of it is a secret or would make each
// replay hold the ones before it. tests/replay/LevelReadsTest plays every level on a store that
// notes its reads and holds the play to this list; docs/replays.md says why each key is read.
//
//   for (const auto& e : store.All())
//       if (keys::ReadByLevel(e.key, "Level 3")) replay.store.push_back(e);

#include <string_view>

namespace orbita::keys {

// Whether the play of the level scene named `level` (its load to its end window) reads `key`.
bool ReadByLevel(std::string_view key, std::string_view level);

}  // namespace orbita::keys
