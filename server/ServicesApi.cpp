/*
 * Turns each service request into a status and a JSON body. Calls made for a player first resolve
 * the bearer token to a player record, then check the input, then go to the store. Play takes two
 * calls: Deal hands out a board with its seed, and Submit takes a replay only when its level and
 * seed match a board dealt to that player, then has the verifier play it and the store record the
 * result. The answer is kept with the deal, so the same replay sent again gets the same reply.
 * Exceptions from the store pass through to the caller, except in Health.
 */
#include "server/ServicesApi.h"

#include <charconv>

#include "engine/platform/Clock.h"
#include "game/services/GooglePlayGamesManager.h"
#include "server/DealSeed.h"
#include "server/DeviceToken.h"
#include "server/PlayerName.h"
#include "server/ReplayVerifier.h"

namespace server {

namespace {

Answer Refuse(int status, std::string reason) { return {status, {{"error", std::move(reason)}}}; }

nlohmann::json EntryJson(const BoardEntry& entry) {
    return {{"rank", entry.rank},
            {"name", entry.name},
            {"score", entry.score},
            {"attempts", entry.attempts},
            {"dealt", entry.dealt}};
}

nlohmann::json EntriesJson(const std::vector<BoardEntry>& entries) {
    // Made an array from the start, so that an empty board is written as [] and not as null.
    nlohmann::json list = nlohmann::json::array();
    for (const BoardEntry& entry : entries) list.push_back(EntryJson(entry));
    return list;
}

// Accepts one spelling for each level. "12a" fails because parsing stops before the end, "007"
// because of its leading zero, and "-5" and "10000" by range. The empty test must stay ahead of
// text[0].
std::optional<int> ParseLevel(std::string_view text) {
    int level = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, level);
    if (error != std::errc() || ptr != end || text.empty() || text[0] == '0') return std::nullopt;
    if (level < 1 || level > ServicesApi::MAX_LEVEL) return std::nullopt;
    return level;
}

// One answer for a missing, malformed or unknown token, so the reply does not tell which it was.
const Answer UNKNOWN_TOKEN = Refuse(401, "unknown or missing token");

// The deal's request: {"level": 1..MAX_LEVEL, "after": a deal's id, 0 or absent}.
std::optional<std::pair<int, std::int64_t>> ParseDealRequest(std::string_view body) {
    if (body.size() > ServicesApi::MAX_REGISTRATION_BYTES) return std::nullopt;
    // With false as the last argument a syntax error gives a discarded value instead of an
    // exception, so bad input ends as a refusal and not as a 500.
    const nlohmann::json request = nlohmann::json::parse(body, nullptr, false);
    if (request.is_discarded() || !request.is_object()) return std::nullopt;
    const auto level = request.find("level");
    if (level == request.end() || !level->is_number_integer()) return std::nullopt;
    // Read as 64 bits and narrowed only after the range check: 4294967297 cut to 32 bits first
    // would pass as level 1.
    const std::int64_t number = level->get<std::int64_t>();
    if (number < 1 || number > ServicesApi::MAX_LEVEL) return std::nullopt;
    std::int64_t after = 0;
    if (const auto given = request.find("after"); given != request.end()) {
        // Only an absent "after" means 0; an explicit null is no integer and is refused.
        if (!given->is_number_integer() || given->get<std::int64_t>() < 0) return std::nullopt;
        after = given->get<std::int64_t>();
    }
    return std::pair{static_cast<int>(number), after};
}

// Joins what this play reached with the player's standing after it. The text is stored with the
// deal, so a change to these fields shows only in plays recorded afterwards.
nlohmann::json PlayJson(const Verdict& verdict, const RecordedScore& recorded) {
    return {{"level", verdict.level},        {"score", verdict.score},
            {"stars", verdict.stars},        {"won", verdict.won},
            {"best", recorded.best},         {"improved", recorded.improved},
            {"total", recorded.total},       {"submission", recorded.submission},
            {"attempts", recorded.attempts}, {"dealt", true}};
}

}  // namespace

// Only references are kept, so the store, the verifier and the clock must outlive this object.
ServicesApi::ServicesApi(Store& store, ReplayVerifier& verifier, const engine::Clock& clock)
    : m_store(store), m_verifier(verifier), m_clock(clock) {}

// The scheme is matched in any case, so "BEARER abc" gives "abc", while "Bearer " with nothing
// after it gives nothing. The result is a view into the caller's text and must not outlive it.
std::optional<std::string_view> ServicesApi::BearerToken(std::string_view authorization) {
    constexpr std::string_view SCHEME = "bearer ";
    if (authorization.size() <= SCHEME.size()) return std::nullopt;
    for (std::size_t i = 0; i < SCHEME.size(); ++i) {
        const char c = authorization[i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != SCHEME[i]) return std::nullopt;
    }
    return authorization.substr(SCHEME.size());
}

// The selector finds the row and the hash of the whole token proves it, so knowing a selector
// alone is not enough. Malformed tokens never reach the store.
std::optional<PlayerRecord> ServicesApi::Authenticate(std::string_view authorization) {
    const std::optional<std::string_view> token = BearerToken(authorization);
    if (!token || !DeviceToken::WellFormed(*token)) return std::nullopt;
    std::optional<PlayerRecord> player = m_store.FindPlayer(DeviceToken::Selector(*token));
    if (!player || !DeviceToken::SameHash(DeviceToken::Hash(*token), player->tokenHash)) return std::nullopt;
    return player;
}

Answer ServicesApi::Register(std::string_view body) {
    if (body.size() > MAX_REGISTRATION_BYTES) return Refuse(413, "the body is too big");
    const nlohmann::json request = nlohmann::json::parse(body, nullptr, false);
    if (request.is_discarded() || !request.is_object()) return Refuse(400, "the body is not a JSON object");
    const auto name = request.find("name");
    if (name == request.end() || !name->is_string()) return Refuse(400, "the body has no name");
    const std::string text = name->get<std::string>();
    if (!PlayerName::IsValid(text)) {
        return Refuse(400, "a name is 3 to 16 letters, digits or single spaces");
    }
    // The store is given the selector and the hash but not the token, so this answer is where the
    // client learns it.
    const std::string token = DeviceToken::Issue();
    if (!m_store.AddPlayer(DeviceToken::Selector(token), DeviceToken::Hash(token), text)) {
        return Refuse(409, "the name is taken");
    }
    return {201, {{"token", token}, {"name", text}}};
}

Answer ServicesApi::Deal(std::string_view authorization, std::string_view body) {
    const std::optional<PlayerRecord> player = Authenticate(authorization);
    if (!player) return UNKNOWN_TOKEN;
    const auto request = ParseDealRequest(body);
    if (!request) return Refuse(400, "the body is {\"level\": 1 to 9999, \"after\": the last deal's id or 0}");
    // A seed is drawn for every call, but the answer carries the seed of the deal the store
    // returns. The type is qualified because Deal alone names this method here.
    const server::Deal deal = m_store.DealFor(player->id, request->first, request->second, DealSeed::Draw());
    // The seed is sent as text, since a client that reads JSON numbers as doubles would round
    // integers above 2^53.
    return {
        200,
        {{"level", deal.level}, {"deal", deal.id}, {"seed", std::to_string(deal.seed)}, {"attempts", deal.attempts}}};
}

// A client that lost the first reply can send the same bytes again and get the stored answer with
// 200; a different replay of the same board gets 409.
Answer ServicesApi::Closed(const DealRecord& deal, const std::string& replayHash) {
    if (deal.state == DealState::GivenUp) return Refuse(409, "the board was given up for a later one");
    if (deal.replayHash != replayHash) return Refuse(409, "the board's play was already reported");
    return {200, nlohmann::json::parse(deal.answer)};
}

Answer ServicesApi::Record(const PlayerRecord& player, const DealRecord& deal, std::string_view replay,
                           const std::string& replayHash) {
    const Verdict verdict = m_verifier.Verify(replay);
    Answer answer = Checked(player, deal, verdict, replayHash);
    // Set after Checked, whose answers leave frames at 0, so that refused replays are charged for
    // their play too.
    answer.frames = verdict.frames;
    return answer;
}

Answer ServicesApi::Checked(const PlayerRecord& player, const DealRecord& deal, const Verdict& verdict,
                            const std::string& replayHash) {
    if (!verdict.ok) return Refuse(422, verdict.error.empty() ? "the replay was refused" : verdict.error);
    if (verdict.score < 0) return Refuse(422, "the replay's score is below nothing");
    // The best score and the total are known only once the store has recorded the play, so the
    // store calls back for the answer's text. The lambda holds references to locals and must run
    // before ReportPlay returns.
    const ReportOutcome outcome =
        m_store.ReportPlay({player.id, deal.id, verdict.level, verdict.levelHash, verdict.won, verdict.score,
                            verdict.stars, m_clock.UtcSecondsSince1970(), replayHash},
                           [&](const RecordedScore& recorded) { return PlayJson(verdict, recorded).dump(); });
    // Another request reported or gave up the deal while this one played it.
    if (!outcome.recorded) return Closed(outcome.deal, replayHash);
    // Parsed from the store's text and not built anew, so that the first reply and a repeated one
    // say the same.
    return {200, nlohmann::json::parse(outcome.answer)};
}

// Checks run from cheap to dear: token, size, heading, board, and only then the play.
Answer ServicesApi::Submit(std::string_view authorization, std::string_view replay) {
    const std::optional<PlayerRecord> player = Authenticate(authorization);
    if (!player) return UNKNOWN_TOKEN;
    if (replay.empty()) return Refuse(400, "the body holds no replay");
    if (replay.size() > MAX_REPLAY_BYTES) return Refuse(413, "the replay is too big");
    std::string error;
    const std::optional<ReplayHeading> heading = m_verifier.Heading(replay, error);
    if (!heading) return Refuse(422, error.empty() ? "the replay cannot be read" : error);
    if (heading->level < 1 || heading->level > MAX_LEVEL) return Refuse(422, "the replay names no level of this game");
    // The board is checked before the play, which costs far more.
    const std::optional<DealRecord> deal = m_store.FindDeal(player->id, heading->level, heading->seed);
    if (!deal) return Refuse(403, "the board was not dealt to this player");
    // Taken over the raw bytes, so a replay that differs in a single byte counts as another one.
    const std::string replayHash = DeviceToken::Sha256(replay);
    // Nothing is played for a closed deal, so the answer's frames stay 0.
    if (deal->state != DealState::Open) return Closed(*deal, replayHash);
    return Record(*player, *deal, replay, replayHash);
}

Answer ServicesApi::Leaderboard(std::optional<std::string_view> level, std::string_view authorization) {
    std::optional<int> number;
    if (level) {
        number = ParseLevel(*level);
        if (!number) return Refuse(400, "level is a whole number from 1 to 9999");
    }
    std::optional<std::int64_t> playerId;
    // The token is optional here, but one that is sent must be good: a bad one gets 401, not the
    // anonymous board.
    if (!authorization.empty()) {
        const std::optional<PlayerRecord> player = Authenticate(authorization);
        if (!player) return UNKNOWN_TOKEN;
        playerId = player->id;
    }
    const BoardView view = m_store.Board(number, playerId, TOP, NEIGHBOURS);
    return {200,
            {{"entries", EntriesJson(view.top)},
             {"me", view.me ? EntryJson(*view.me) : nlohmann::json(nullptr)},
             {"around", EntriesJson(view.around)}}};
}

Answer ServicesApi::Achievements(std::string_view authorization) {
    const std::optional<PlayerRecord> player = Authenticate(authorization);
    if (!player) return UNKNOWN_TOKEN;
    const std::int64_t total = m_store.Total(player->id);
    nlohmann::json list = nlohmann::json::array();
    for (const auto& rung : orbita::GooglePlayGamesManager::ACHIEVEMENT_LADDER) {
        // Worked out from the total on each call; a total equal to the threshold already unlocks.
        list.push_back(
            {{"id", rung.achievement}, {"threshold", rung.threshold}, {"unlocked", total >= rung.threshold}});
    }
    return {200, {{"total", total}, {"achievements", list}}};
}

Answer ServicesApi::Health() {
    // Starts false, so a store that throws and one that reports itself unhealthy both end in the
    // 503.
    bool healthy = false;
    try {
        healthy = m_store.Healthy();
    } catch (const std::exception&) {
        // A database that throws does not answer either.
    }
    if (!healthy) return {503, {{"status", "unavailable"}, {"database", "down"}}};
    return {200, {{"status", "ok"}, {"database", "ok"}}};
}

}  // namespace server
