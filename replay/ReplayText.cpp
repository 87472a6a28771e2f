/*
 * Loads a replay file into memory up to a fixed cap, turning each failure into an empty result and
 * a message.
 */
#include "replay/ReplayText.h"

#include <fstream>

#include "engine/core/PlainFile.h"
#include "replay/ReplayFile.h"

namespace orbita::replay {

std::optional<std::string> ReadReplayText(const std::filesystem::path& file, std::string& error) {
    if (!engine::IsPlainFile(file, error)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::string text(ReplayFile::MAX_BYTES + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    // A file shorter than the buffer sets eof, not bad, so gcount() gives the true length; an
    // empty file yields an empty string.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

}  // namespace orbita::replay
