#pragma once
// Reads and writes a replay as JSON lines: a header line, one line per input, and the result
// last. Reading trusts nothing in the text: every member is checked for its type and range, and
// anything out of place refuses the whole file with a line that says what and where.
//
//   std::string text = ReplayFile::Write(replay);
//   std::string error;
//   if (auto again = ReplayFile::Read(text, error)) ...

#include <optional>
#include <string>
#include <string_view>

#include "replay/Replay.h"

namespace orbita::replay {

class ReplayFile {
public:
    // Larger than any level's inputs need by far; more is refused unread.
    static constexpr std::size_t MAX_BYTES = 1 << 20;

    static std::string Write(const Replay& replay);
    // Nothing, with `error` set, when the text is not a whole, sound replay of this format.
    static std::optional<Replay> Read(std::string_view text, std::string& error);
};

}  // namespace orbita::replay
