#include "server/ServicesApi.h"

#include <charconv>

#include "engine/platform/Clock.h"
#include "game/services/GooglePlayGamesManager.h"
#include "server/DeviceToken.h"
#include "server/PlayerName.h"
#include "server/ReplayVerifier.h"

namespace server {

namespace {

Answer Refuse(int status, std::string reason) { return {status, {{"error", std::move(reason)}}}; }

nlohmann::json EntryJson(const BoardEntry& entry) {
    return {{"rank", entry.rank}, {"name", entry.name}, {"score", entry.score}};
}

nlohmann::json EntriesJson(const std::vector<BoardEntry>& entries) {
    nlohmann::json list = nlohmann::json::array();
    for (const BoardEntry& entry : entries) list.push_back(EntryJson(entry));
    return list;
}

std::optional<int> ParseLevel(std::string_view text) {
    int level = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, level);
    if (error != std::errc() || ptr != end || text.empty() || text[0] == '0') return std::nullopt;
    if (level < 1 || level > ServicesApi::MAX_LEVEL) return std::nullopt;
    return level;
}

const Answer UNKNOWN_TOKEN = Refuse(401, "unknown or missing token");

}  // namespace

ServicesApi::ServicesApi(Store& store, ReplayVerifier& verifier, const engine::Clock& clock)
    : m_store(store), m_verifier(verifier), m_clock(clock) {}

std::optional<std::string_view> ServicesApi::BearerToken(std::string_view authorization) {
    constexpr std::string_view SCHEME = "bearer ";
    if (authorization.size() <= SCHEME.size()) return std::nullopt;
    for (std::size_t i = 0; i < SCHEME.size(); ++i) {
        const char c = authorization[i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != SCHEME[i]) return std::nullopt;
    }
    return authorization.substr(SCHEME.size());
}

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
    const std::string token = DeviceToken::Issue();
    m_store.AddPlayer(DeviceToken::Selector(token), DeviceToken::Hash(token), text);
    return {201, {{"token", token}, {"name", text}}};
}

Answer ServicesApi::Submit(std::string_view authorization, std::string_view replay) {
    const std::optional<PlayerRecord> player = Authenticate(authorization);
    if (!player) return UNKNOWN_TOKEN;
    if (replay.empty()) return Refuse(400, "the body holds no replay");
    if (replay.size() > MAX_REPLAY_BYTES) return Refuse(413, "the replay is too big");
    const Verdict verdict = m_verifier.Verify(replay);
    if (!verdict.ok) return Refuse(422, verdict.error.empty() ? "the replay was refused" : verdict.error);
    if (!verdict.won) return Refuse(422, "the replay does not win its level");
    if (verdict.level < 1 || verdict.level > MAX_LEVEL || verdict.score < 0) {
        return Refuse(422, "the replay names no level of this game");
    }
    const RecordedScore recorded =
        m_store.RecordScore({player->id, verdict.level, verdict.levelHash, verdict.score, verdict.stars,
                             m_clock.UtcSecondsSince1970(), DeviceToken::Sha256(replay)});
    return {200,
            {{"level", verdict.level},
             {"score", verdict.score},
             {"stars", verdict.stars},
             {"best", recorded.best},
             {"improved", recorded.improved},
             {"total", recorded.total},
             {"submission", recorded.submission}}};
}

Answer ServicesApi::Leaderboard(std::optional<std::string_view> level, std::string_view authorization) {
    std::optional<int> number;
    if (level) {
        number = ParseLevel(*level);
        if (!number) return Refuse(400, "level is a whole number from 1 to 9999");
    }
    std::optional<std::int64_t> playerId;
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
        list.push_back(
            {{"id", rung.achievement}, {"threshold", rung.threshold}, {"unlocked", total >= rung.threshold}});
    }
    return {200, {{"total", total}, {"achievements", list}}};
}

Answer ServicesApi::Health() {
    if (!m_store.Healthy()) return {503, {{"status", "unavailable"}}};
    return {200, {{"status", "ok"}}};
}

}  // namespace server
