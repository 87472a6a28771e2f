#include "game/services/ServicesAnswers.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/core/Log.h"

using engine::FieldCodec;
using engine::FieldReader;
using nlohmann::json;

namespace {

// The server's names are 3 to 16 characters; a longer text is no name of its.
constexpr std::size_t MAX_NAME_BYTES = 64;
constexpr std::size_t MAX_TOKEN_BYTES = 512;
constexpr int MAX_STARS = 3;

bool Fail(FieldReader& r, std::string error) {
    r.error = std::move(error);
    return false;
}

std::optional<json> ObjectOf(std::string_view text, FieldReader& r) {
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (!j.is_object()) {
        Fail(r, "not a JSON object");
        return std::nullopt;
    }
    return j;
}

// A member the answer must have, read through its field codec.
template <class T>
bool Member(const json& j, const char* key, T& out, FieldReader& r) {
    const auto it = j.find(key);
    if (it == j.end()) return Fail(r, std::string(key) + ": missing");
    if (FieldCodec<T>::Read(*it, out, r)) return true;
    return Fail(r, std::string(key) + ": " + r.error);
}

// A whole number member from `least` to `most`.
bool Within(const json& j, const char* key, int least, int most, int& out, FieldReader& r) {
    int n = 0;
    if (!Member(j, key, n, r)) return false;
    if (n < least || n > most) {
        return Fail(r, std::string(key) + ": " + std::to_string(n) + " is outside " + std::to_string(least) + " to " +
                           std::to_string(most));
    }
    out = n;
    return true;
}

constexpr int INT_MOST = std::numeric_limits<int>::max();

// A name may hold letters of any script and spaces; an id or a token goes into a key or a
// header, so only visible ASCII; a token, even a refused one, is never quoted in a log.
enum class Letters { Name, Visible, Secret };

// A text of 1 to `most` bytes with no control character (it goes into a row, a log or a header).
bool PlainText(const json& j, const char* key, std::size_t most, Letters letters, std::string& out, FieldReader& r) {
    std::string text;
    if (!Member(j, key, text, r)) return false;
    const bool name = letters == Letters::Name;
    const std::string shown = letters == Letters::Secret ? "the text" : engine::QuoteForLog(text);
    const bool plain = std::all_of(text.begin(), text.end(), [name](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u > 0x20 && u < 0x7F) || (name && (u == 0x20 || u >= 0x80));
    });
    if (text.empty() || text.size() > most || !plain) {
        return Fail(r,
                    std::string(key) + ": " + shown + " is not 1 to " + std::to_string(most) + " bytes of plain text");
    }
    out = std::move(text);
    return true;
}

}  // namespace

bool engine::FieldCodec<orbita::RankingEntry>::Read(const json& j, orbita::RankingEntry& out, FieldReader& r) {
    if (!j.is_object()) return Fail(r, "expected {\"rank\": n, \"name\": text, \"score\": n}");
    orbita::RankingEntry e;
    int rank = 0;
    int score = 0;
    if (!Within(j, "rank", 1, INT_MOST, rank, r) || !PlainText(j, "name", MAX_NAME_BYTES, Letters::Name, e.name, r) ||
        !Within(j, "score", 0, INT_MOST, score, r)) {
        return false;
    }
    e.rank = rank;
    e.score = score;
    // Older servers send neither; when sent, each is checked like the rest.
    if (j.contains("attempts")) {
        int attempts = 0;
        if (!Within(j, "attempts", 0, INT_MOST, attempts, r)) return false;
        e.attempts = attempts;
    }
    if (j.contains("dealt")) {
        bool dealt = false;
        if (!Member(j, "dealt", dealt, r)) return false;
        e.dealt = dealt;
    }
    out = std::move(e);
    return true;
}

json engine::FieldCodec<orbita::RankingEntry>::Write(const orbita::RankingEntry& e) {
    json j = {{"rank", e.rank}, {"name", e.name}, {"score", e.score}};
    if (e.attempts) j["attempts"] = *e.attempts;
    if (e.dealt) j["dealt"] = *e.dealt;
    return j;
}

bool engine::FieldCodec<orbita::AchievementState>::Read(const json& j, orbita::AchievementState& out, FieldReader& r) {
    if (!j.is_object()) return Fail(r, "expected {\"id\": text, \"unlocked\": true or false}");
    orbita::AchievementState a;
    if (!PlainText(j, "id", MAX_NAME_BYTES, Letters::Visible, a.id, r) || !Member(j, "unlocked", a.unlocked, r))
        return false;
    out = std::move(a);
    return true;
}

json engine::FieldCodec<orbita::AchievementState>::Write(const orbita::AchievementState& a) {
    return {{"id", a.id}, {"unlocked", a.unlocked}};
}

namespace orbita {

namespace {
bool Refuse(std::string why, std::string& error) {
    error = std::move(why);
    return false;
}
}  // namespace

bool ReadRanking(std::string_view text, ServerRanking& out, std::string& error) {
    FieldReader r;
    const auto j = ObjectOf(text, r);
    ServerRanking ranking;
    if (!j || !Member(*j, "entries", ranking.entries, r)) return Refuse(r.error, error);
    // The server writes null before the player has a verified score.
    const auto me = j->find("me");
    if (me != j->end() && !me->is_null()) {
        RankingEntry own;
        if (!FieldCodec<RankingEntry>::Read(*me, own, r)) return Refuse("me: " + r.error, error);
        ranking.me = std::move(own);
    }
    ranking.known = true;
    out = std::move(ranking);
    return true;
}

bool ReadVerdict(std::string_view text, ServerVerdict& out, std::string& error) {
    FieldReader r;
    const auto j = ObjectOf(text, r);
    ServerVerdict v;
    double submission = 0;
    const bool read = j && Within(*j, "level", 1, INT_MOST, v.level, r) &&
                      Within(*j, "score", 0, INT_MOST, v.score, r) && Within(*j, "stars", 0, MAX_STARS, v.stars, r) &&
                      Within(*j, "best", 0, INT_MOST, v.best, r) && Member(*j, "improved", v.improved, r) &&
                      Within(*j, "total", 0, INT_MOST, v.total, r) && Member(*j, "submission", submission, r);
    if (!read) return Refuse(r.error, error);
    // Stored before the answer is sent: a verdict without its number is not the server's.
    if (!(submission >= 1)) return Refuse("submission: not a number from 1", error);
    out = v;
    return true;
}

std::optional<std::uint64_t> ReadSeedText(std::string_view text) {
    // Digits only: no sign, no space, no exponent, at most 2^64 - 1.
    if (text.empty() || text.size() > 20 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::uint64_t seed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return seed;
}

bool ReadDeal(std::string_view text, ServerDeal& out, std::string& error) {
    FieldReader r;
    const auto j = ObjectOf(text, r);
    ServerDeal d;
    double deal = 0;
    std::string seed;
    const bool read = j && Within(*j, "level", 1, INT_MOST, d.level, r) && Member(*j, "deal", deal, r) &&
                      Member(*j, "seed", seed, r) && Within(*j, "attempts", 0, INT_MOST, d.attempts, r);
    if (!read) return Refuse(r.error, error);
    // A whole number a double holds exactly: the next request sends it back as it came.
    if (!(deal >= 1 && deal <= 9007199254740992.0) || deal != static_cast<double>(static_cast<std::int64_t>(deal)))
        return Refuse("deal: not a whole number from 1", error);
    const auto number = ReadSeedText(seed);
    if (!number)
        return Refuse("seed: " + engine::QuoteForLog(seed, 40) + " is not the decimal text of a 64-bit seed", error);
    d.deal = static_cast<std::int64_t>(deal);
    d.seed = *number;
    out = d;
    return true;
}

bool ReadToken(std::string_view text, std::string& out, std::string& error) {
    FieldReader r;
    const auto j = ObjectOf(text, r);
    std::string token;
    if (!j || !PlainText(*j, "token", MAX_TOKEN_BYTES, Letters::Secret, token, r)) return Refuse(r.error, error);
    out = std::move(token);
    return true;
}

bool ReadAchievements(std::string_view text, std::vector<AchievementState>& out, std::string& error) {
    FieldReader r;
    const auto j = ObjectOf(text, r);
    std::vector<AchievementState> list;
    if (!j || !Member(*j, "achievements", list, r)) return Refuse(r.error, error);
    out = std::move(list);
    return true;
}

std::optional<std::string> RefusalReason(std::string_view text) {
    FieldReader r;
    const auto j = ObjectOf(text, r);
    std::string reason;
    if (!j || !Member(*j, "error", reason, r)) return std::nullopt;
    return reason;
}

std::string ReasonOf(const engine::HttpResponse& response) {
    if (response.status == 0) return response.error;
    return "HTTP " + std::to_string(response.status) + " " +
           engine::QuoteForLog(RefusalReason(response.body).value_or(response.body), 120);
}

}  // namespace orbita
