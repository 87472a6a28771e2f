#pragma once
// Keeps a level's last play and its best win on a shelf: "Level 3.last" and "Level 3.best", so
// at most two a level, however often it is played. A better win is a higher score; the same
// score with more moves or seconds left does not count. A kept best that cannot be read counts
// as none. What goes to the services server is the host's affair: the plays on dealt boards.

#include <memory>
#include <optional>
#include <string>

#include "replay/Replay.h"
#include "replay/ReplayShelf.h"

namespace engine {
class EngineCore;
}

namespace orbita::replay {

class ReplayKeeper {
public:
    ReplayKeeper(std::unique_ptr<ReplayShelf> shelf, engine::EngineCore& engine);

    void Keep(const Replay& replay);
    // The kept best win of a level, as its file's text; nothing when there is none.
    std::optional<std::string> BestWin(const std::string& level) const;
    std::optional<std::string> LastPlay(const std::string& level) const;

    static std::string BestName(const std::string& level) { return level + ".best"; }
    static std::string LastName(const std::string& level) { return level + ".last"; }

private:
    bool Beats(const Replay& replay) const;

    std::unique_ptr<ReplayShelf> m_shelf;
    engine::EngineCore& m_engine;
};

}  // namespace orbita::replay
