#pragma once
// Replaces a file's contents so that a crash leaves the old file or the new one, never half of
// one: the new text is written beside it, put on the disk, renamed over it, and the rename is on
// the disk before this returns. Creates the folder when it is missing.

#include <filesystem>
#include <string>

namespace engine {

// False, with `error` naming the file and the reason, when any step failed; the old file is
// then as it was.
bool ReplaceFile(const std::filesystem::path& file, const std::string& text, std::string& error);

}  // namespace engine
