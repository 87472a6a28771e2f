#include "replay/FolderReplayShelf.h"

#include "engine/platform/FileReplace.h"
#include "replay/ReplayText.h"

namespace orbita::replay {

std::optional<std::string> FolderReplayShelf::Read(const std::string& name) const {
    // A fifo or a folder in a kept replay's place is no replay, and must not hold the game up.
    std::string error;
    return ReadReplayText(m_dir / (name + ".replay"), error);
}

bool FolderReplayShelf::Write(const std::string& name, const std::string& text, std::string& error) {
    return engine::ReplaceFile(m_dir / (name + ".replay"), text, error);
}

}  // namespace orbita::replay
