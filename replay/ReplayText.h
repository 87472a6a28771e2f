#pragma once
// The text of a replay file as the reader takes it: at most a byte more than a replay may hold
// (enough for the reader to refuse a larger one), and only from a plain file, so that a fifo
// nobody writes never holds the game up and a folder is called one.

#include <filesystem>
#include <optional>
#include <string>

namespace orbita::replay {

// Nothing, with `error` set ("PATH: not a plain file (a fifo)", "cannot read PATH"), when the
// file is missing, is not a plain file or cannot be read.
std::optional<std::string> ReadReplayText(const std::filesystem::path& file, std::string& error);

}  // namespace orbita::replay
