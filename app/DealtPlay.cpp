#include "app/DealtPlay.h"

#include "game/services/ServicesServerClient.h"
#include "replay/ReplayFile.h"

namespace orbita::app {

std::optional<std::uint64_t> DealtPlay::Begin(int buildIndex) {
    Over();
    const auto deal = m_server.TakeDeal(buildIndex);
    m_onDeal = deal.has_value();
    if (!deal) return std::nullopt;
    return deal->seed;
}

void DealtPlay::Finished(const replay::Replay& replay) {
    if (!m_onDeal) return;
    std::string text = replay::ReplayFile::Write(replay);
    // A win ends the attempt; a loss waits for the level to be left, or to be won after all.
    if (replay.result.won) {
        Submit(std::move(text));
    } else {
        m_lastEnd = std::move(text);
    }
}

void DealtPlay::Over() {
    if (!m_onDeal) return;
    if (m_lastEnd) {
        Submit(std::move(*m_lastEnd));
        return;
    }
    m_onDeal = false;
    m_server.EndPlay();
}

void DealtPlay::Submit(std::string text) {
    m_server.SubmitReplay(std::move(text));
    m_lastEnd.reset();
    m_onDeal = false;
    m_server.EndPlay();
}

}  // namespace orbita::app
