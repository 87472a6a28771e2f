#pragma once
// Where kept replays live: files in the data folder on the desktop and in the runner
// (FolderReplayShelf), the page's storage in the browser (StorageReplayShelf). Names are the
// keeper's own ("Level 3.best"), never a player's text.

#include <optional>
#include <string>

namespace orbita::replay {

class ReplayShelf {
public:
    virtual ~ReplayShelf() = default;
    // The text kept under `name`; nothing when none is.
    virtual std::optional<std::string> Read(const std::string& name) const = 0;
    // False, with `error` set, when it could not be kept.
    virtual bool Write(const std::string& name, const std::string& text, std::string& error) = 0;
};

}  // namespace orbita::replay
