#include "replay/FolderReplayShelf.h"

#include <fstream>

#include "engine/platform/FileReplace.h"
#include "replay/ReplayFile.h"

namespace orbita::replay {

std::optional<std::string> FolderReplayShelf::Read(const std::string& name) const {
    std::ifstream in(m_dir / (name + ".replay"), std::ios::binary);
    if (!in) return std::nullopt;
    // A byte past the limit is enough for the reader to refuse it.
    std::string text(ReplayFile::MAX_BYTES + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

bool FolderReplayShelf::Write(const std::string& name, const std::string& text, std::string& error) {
    return engine::ReplaceFile(m_dir / (name + ".replay"), text, error);
}

}  // namespace orbita::replay
