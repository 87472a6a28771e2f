#pragma once
// The services server's answers as the game reads them (their shapes are in docs/services.md).
// Each field goes through its field codec and a range check, so an answer of any other shape,
// or with a number no real ranking holds, is refused with a reason instead of read in part.
//
//   ServerVerdict verdict;
//   std::string error;
//   if (!ReadVerdict(response.body, verdict, error)) log.Line("not a verdict: " + error);

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/FieldCodec.h"
#include "engine/platform/HttpClient.h"

namespace orbita {

// One line of a ranking. `rank` is 1 or more and `score` 0 or more, both within 32 bits.
struct RankingEntry {
    std::int64_t rank = 0;
    std::string name;
    std::int64_t score = 0;
    // The player's plays counted on that board, 0 or more; none from a server that does not say.
    std::optional<int> attempts{};
    // The score was reached on a board the server dealt; false for one verified before deals.
    std::optional<bool> dealt{};
    bool operator==(const RankingEntry&) const = default;
};

struct ServerRanking {
    std::vector<RankingEntry> entries;
    // The player's own line; none before the player has a verified score.
    std::optional<RankingEntry> me;
    // The last refresh found no server, or an answer that was no ranking: this is the last
    // ranking seen, maybe none.
    bool offline = false;
    // A ranking has been seen, now or in an earlier run.
    bool known = false;
};

// What the server's own playback of a submitted replay reached.
struct ServerVerdict {
    int level = 0;
    int score = 0;
    int stars = 0;
    int best = 0;
    bool improved = false;
    int total = 0;
};

// A board the server dealt to this player for one level (POST /v1/deals).
struct ServerDeal {
    int level = 0;
    // The deal's number, 1 or more; the next request for the level names it as `after`.
    std::int64_t deal = 0;
    std::uint64_t seed = 0;
    // The player's plays counted on the level so far, 0 or more.
    int attempts = 0;
};

// One achievement of GET /v1/achievements.
struct AchievementState {
    std::string id;
    bool unlocked = false;
};

// Each returns false with `error` saying what was wrong, leaving `out` as it was.
bool ReadRanking(std::string_view text, ServerRanking& out, std::string& error);
bool ReadVerdict(std::string_view text, ServerVerdict& out, std::string& error);
bool ReadDeal(std::string_view text, ServerDeal& out, std::string& error);
// A seed as the server writes it: the decimal text of a 64-bit unsigned number, nothing else.
std::optional<std::uint64_t> ReadSeedText(std::string_view text);
// The token of a registration; it goes into a header, so only visible ASCII is taken.
bool ReadToken(std::string_view text, std::string& out, std::string& error);
bool ReadAchievements(std::string_view text, std::vector<AchievementState>& out, std::string& error);

// The reason of a refusal in the server's own shape, {"error": "a text"}; none for any other body.
std::optional<std::string> RefusalReason(std::string_view text);
// The status and the server's reason (or the body), as it goes into a log line.
std::string ReasonOf(const engine::HttpResponse& response);

}  // namespace orbita

template <>
struct engine::FieldCodec<orbita::RankingEntry> {
    static bool Read(const nlohmann::json& j, orbita::RankingEntry& out, FieldReader& r);
    static nlohmann::json Write(const orbita::RankingEntry& e);
};

template <>
struct engine::FieldCodec<orbita::AchievementState> {
    static bool Read(const nlohmann::json& j, orbita::AchievementState& out, FieldReader& r);
    static nlohmann::json Write(const orbita::AchievementState& a);
};
