#pragma once
// Kept replays as files `NAME.replay` in one folder (the data folder's `replays/`), each
// replaced whole (engine::ReplaceFile).

#include <filesystem>

#include "replay/ReplayShelf.h"

namespace orbita::replay {

class FolderReplayShelf final : public ReplayShelf {
public:
    explicit FolderReplayShelf(std::filesystem::path dir) : m_dir(std::move(dir)) {}

    std::optional<std::string> Read(const std::string& name) const override;
    bool Write(const std::string& name, const std::string& text, std::string& error) override;

private:
    std::filesystem::path m_dir;
};

}  // namespace orbita::replay
