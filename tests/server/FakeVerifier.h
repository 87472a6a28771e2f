#pragma once
// A verifier for tests: the "replay" is a JSON object that says what the check finds, e.g.
// {"level":1,"score":500,"stars":2,"won":true} or {"error":"the seed does not match"}.

#include <nlohmann/json.hpp>

#include "server/ReplayVerifier.h"

namespace server_test {

class FakeVerifier : public server::ReplayVerifier {
public:
    server::Verdict Verify(std::string_view replay) override {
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
            verdict.won = play.value("won", true);
            verdict.score = play.value("score", std::int64_t{0});
            verdict.stars = play.value("stars", 1);
        }
        return verdict;
    }

    static std::string Replay(int level, std::int64_t score, int stars = 1, bool won = true) {
        return nlohmann::json{{"level", level}, {"score", score}, {"stars", stars}, {"won", won}}.dump();
    }
};

}  // namespace server_test
