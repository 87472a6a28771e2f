#pragma once
// What a check of a replay found: the one record that the game's playback answers with and the
// game-services server ranks by (server/ReplayVerifier.h hands it on as it is).

#include <cstdint>
#include <string>

namespace orbita::replay {

struct ReplayVerdict {
    // The file is sound, names this build's version of its level, and its play reaches the
    // result it records.
    bool ok = false;
    // Why not, when not ok: a line a person can read.
    std::string error;
    // The build index of the level and its LevelHash, as the file gives them (0 and empty when
    // the file could not be read).
    int level = 0;
    std::string levelHash;
    // The result the play reached (the recorded one, when ok).
    bool won = false;
    std::int64_t score = 0;
    // 0 to 3.
    int stars = 0;
    // The first frame whose board check differed from the recorded one; -1 when none did (or
    // the file carries no checks).
    std::int64_t partedFrame = -1;
};

}  // namespace orbita::replay
