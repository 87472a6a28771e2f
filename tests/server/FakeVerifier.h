#pragma once
// A verifier for tests: the "replay" is a JSON object that says what the check finds, e.g.
// {"level":1,"seed":"42","score":500,"stars":2,"won":true,"frames":3600} or
// {"error":"the seed does not match"}.

#include <nlohmann/json.hpp>

#include "server/ReplayVerifier.h"

namespace server_test {

class FakeVerifier : public server::ReplayVerifier {
public:
    std::optional<server::ReplayHeading> Heading(std::string_view replay, std::string& error) override {
        const nlohmann::json play = nlohmann::json::parse(replay, nullptr, false);
        if (!play.is_object()) {
            error = "the replay cannot be read";
            return std::nullopt;
        }
        return server::ReplayHeading{play.value("level", 1), std::stoull(play.value("seed", std::string("1")))};
    }

    server::Verdict Verify(std::string_view replay) override {
        ++plays;
        const nlohmann::json play = nlohmann::json::parse(replay, nullptr, false);
        server::Verdict verdict;
        if (!play.is_object()) {
            verdict.error = "the replay cannot be read";
        } else if (play.contains("error")) {
            verdict.error = play["error"].get<std::string>();
        } else {
            verdict.ok = true;
            verdict.level = play.value("level", 1);
            verdict.levelHash = play.value("hash", "h1");
            verdict.seed = std::stoull(play.value("seed", std::string("1")));
            verdict.won = play.value("won", true);
            verdict.score = play.value("score", std::int64_t{0});
            verdict.stars = play.value("stars", 1);
        }
        if (play.is_object()) verdict.frames = play.value("frames", std::int64_t{0});
        return verdict;
    }

    // A play of `level` on the dealt `seed` (its decimal text, as a deal gives it).
    static std::string Replay(int level, const std::string& seed, std::int64_t score, int stars = 1, bool won = true) {
        return nlohmann::json{{"level", level}, {"seed", seed}, {"score", score}, {"stars", stars}, {"won", won}}
            .dump();
    }

    // How many replays were played: a refusal by the deal plays none.
    int plays = 0;
};

}  // namespace server_test
