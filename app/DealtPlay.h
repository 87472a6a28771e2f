#pragma once
// A level's play on a board the services server dealt. The recorder hands on each end window
// of an attempt (a loss may go on after "+5 movimientos" and end again); only the attempt's
// final end is submitted, once: at a win, or when its level is left. A play on a local seed is
// never submitted, and one left before its end window is not either: the level's next deal
// request gives its board up.
//
//   DealtPlay dealt(server);
//   seed = dealt.Begin(buildIndex).value_or(localSeed);   // as each level begins
//   recorder.AddFinished([&](const Replay& r) { dealt.Finished(r); });
//   dealt.Over();                                         // the level was left

#include <cstdint>
#include <optional>
#include <string>

#include "replay/Replay.h"

namespace orbita {
class ServicesServerClient;
}

namespace orbita::app {

class DealtPlay {
public:
    // `server` must outlive this.
    explicit DealtPlay(ServicesServerClient& server) : m_server(server) {}

    // A level begins, after the last one's play is over: the dealt seed it plays, if one is held.
    std::optional<std::uint64_t> Begin(int buildIndex);
    // An end window of the level's play.
    void Finished(const replay::Replay& replay);
    // The level's play is over (left, or the game closed): its last end goes, if it had one.
    void Over();
    bool OnDeal() const { return m_onDeal; }

private:
    void Submit(std::string text);

    ServicesServerClient& m_server;
    bool m_onDeal = false;
    // The attempt's last end so far, a loss that may still go on.
    std::optional<std::string> m_lastEnd;
};

}  // namespace orbita::app
