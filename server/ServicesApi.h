#pragma once
// The services' answers, apart from HTTP: register a player, take a replay and keep the score
// the server itself reaches with it, read the boards and the achievements. Every input is
// checked here; the HTTP layer only carries bytes in and out.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "server/ReplayVerifier.h"
#include "server/Store.h"

namespace engine {
class Clock;
}

namespace server {

class ReplayVerifier;

struct Answer {
    int status = 200;
    nlohmann::json body;
    // Frames the replay's check played, refused or not; 0 when none was played. The router
    // charges them to the player's budget of verified play.
    std::int64_t frames = 0;
};

class ServicesApi {
public:
    // The replay reader's own bound: no sound replay is bigger.
    static constexpr std::size_t MAX_REPLAY_BYTES = 1024 * 1024;
    static constexpr std::size_t MAX_REGISTRATION_BYTES = 1024;
    static constexpr int TOP = 50;
    static constexpr int NEIGHBOURS = 5;
    static constexpr int MAX_LEVEL = 9999;

    ServicesApi(Store& store, ReplayVerifier& verifier, const engine::Clock& clock);

    Answer Register(std::string_view body);
    // `authorization` is the request's Authorization header, empty when it has none. `body` is
    // {"level": N, "after": D}: D the deal the client last held for N, 0 or absent for none.
    Answer Deal(std::string_view authorization, std::string_view body);
    // Ranks only a play on a board dealt to the player and not yet reported; a loss counts.
    Answer Submit(std::string_view authorization, std::string_view replay);
    // `level` is the query's text, or nothing for the total's board.
    Answer Leaderboard(std::optional<std::string_view> level, std::string_view authorization);
    Answer Achievements(std::string_view authorization);
    // Whether the database answers: the readiness a load balancer asks.
    Answer Health();

    Store& Storage() const { return m_store; }

    // The token of "Bearer TOKEN", or nothing.
    static std::optional<std::string_view> BearerToken(std::string_view authorization);

private:
    // The player a token belongs to, compared in constant time.
    std::optional<PlayerRecord> Authenticate(std::string_view authorization);
    // The answer a deal no longer open gives to a report of `replayHash`.
    static Answer Closed(const DealRecord& deal, const std::string& replayHash);
    // Plays the replay of the open deal and records what it reached.
    Answer Record(const PlayerRecord& player, const DealRecord& deal, std::string_view replay,
                  const std::string& replayHash);
    // Records what the check found, or refuses it.
    Answer Checked(const PlayerRecord& player, const DealRecord& deal, const Verdict& verdict,
                   const std::string& replayHash);

    Store& m_store;
    ReplayVerifier& m_verifier;
    const engine::Clock& m_clock;
};

}  // namespace server
