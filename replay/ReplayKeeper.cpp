/*
 * Writes a play's text to the shelf as the level's last play and, when it is a win that outscores
 * the stored one, writes the same text again as its best. The two readers hand that text back
 * unparsed.
 */
#include "replay/ReplayKeeper.h"

#include "engine/core/EngineCore.h"
#include "replay/ReplayFile.h"

namespace orbita::replay {

ReplayKeeper::ReplayKeeper(std::unique_ptr<ReplayShelf> shelf, engine::EngineCore& engine)
    : m_shelf(std::move(shelf)), m_engine(engine) {}

bool ReplayKeeper::Beats(const Replay& replay) const {
    const auto kept = m_shelf->Read(BestName(replay.level));
    if (!kept) return true;
    std::string error;
    const auto best = ReplayFile::Read(*kept, error);
    return !best || !best->result.won || replay.result.score > best->result.score;
}

void ReplayKeeper::Keep(const Replay& replay) {
    const std::string text = ReplayFile::Write(replay);
    std::string error;
    if (!m_shelf->Write(LastName(replay.level), text, error)) m_engine.GetLog().Warning("Replay not kept: " + error);
    // Losses are turned away before Beats has to read and parse the kept best. A failed write of
    // the last play is logged and does not stop this step.
    if (!replay.result.won || !Beats(replay)) return;
    if (!m_shelf->Write(BestName(replay.level), text, error)) {
        m_engine.GetLog().Warning("Replay not kept: " + error);
    }
}

std::optional<std::string> ReplayKeeper::BestWin(const std::string& level) const {
    return m_shelf->Read(BestName(level));
}

std::optional<std::string> ReplayKeeper::LastPlay(const std::string& level) const {
    return m_shelf->Read(LastName(level));
}

}  // namespace orbita::replay
