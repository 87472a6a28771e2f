#pragma once
// The runner's replays: `--replay FILE` plays one back at full speed and prints the bot's
// report line with "matches"; `--autoplay --record FILE` keeps the bot's play as one.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace orbita::replay {
struct Replay;
}

namespace orbita::app {

// 0 with the report printed when the play reaches what the replay records; 2 with
// {"error":...} printed (after the report, when the play ran) when the file is refused or the
// play ends elsewhere.
int PlayReplayHeadless(const std::filesystem::path& file, std::ostream& out);
// Writes the replay to `file`; false with `error` set.
bool WriteReplay(const std::filesystem::path& file, const replay::Replay& replay, std::string& error);

}  // namespace orbita::app
