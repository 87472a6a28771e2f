/*
 * Sends queued replays to a ranking server one at a time, and reads rankings and unlocked
 * achievements back from it. SubmitReplay only queues and stores; Update drives the rest: it
 * advances the clock, lets the HTTP client run completions, then sends the front replay if no
 * submission is in flight and the retry delay has passed. Without a token, that step registers a
 * player first. Registered and Submitted clear m_busy and either go on or call Failed, which sets
 * the time of the next try. Reads run beside this, outside m_busy, and share only the token and
 * the store with it.
 */
#include "engine/platform/ServicesServerClient.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"

namespace engine {

namespace {

constexpr std::string_view BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A name the server keeps refusing as taken is not worth more tries in one run.
constexpr int MAX_NAMES_TRIED = 5;

// The queue holds replays as base64, so that any byte survives every store.
std::string ToBase64(const std::string& bytes) {
    // New bits enter at the low end of `bits`, and `count` says how many are not written yet. That
    // is 12 at most (4 left over plus 8 new), so older bits may shift out of the 32 without loss.
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (unsigned char c : bytes) {
        bits = (bits << 8) | c;
        count += 8;
        while (count >= 6) out += BASE64[(bits >> (count -= 6)) & 63];
    }
    // One or two bytes past a multiple of three leave 2 or 4 bits, filled up with zeros on the
    // right. The single byte 0x4D gives 19 (T), then its last bits 01 become 010000, 16 (Q); the
    // padding makes it "TQ==".
    if (count > 0) out += BASE64[(bits << (6 - count)) & 63];
    while (out.size() % 4 != 0) out += '=';
    return out;
}

// Reverses ToBase64, stopping at the first '='. "TQ==" gives 19 and 16, 12 bits in all: the upper
// 8 are 0x4D again and the 4 left over are dropped unchecked. One character outside the alphabet
// makes the whole text nullopt.
std::optional<std::string> FromBase64(const std::string& text) {
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=') break;
        const auto at = BASE64.find(c);
        if (at == std::string_view::npos) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(at);
        count += 6;
        if (count >= 8) out += static_cast<char>((bits >> (count -= 8)) & 0xFF);
    }
    return out;
}

// True for failures that may pass by themselves: no answer (0), a request timeout (408), too many
// requests (429) and server errors such as 503. A 400 is final, since the same bytes would meet
// the same refusal.
bool RetryLater(int status) { return status == 0 || status == 408 || status == 429 || status >= 500; }

// The server's reason for a refusal, as it goes into a log line.
std::string ReasonOf(const HttpResponse& response) {
    if (response.status == 0) return response.error;
    // With exceptions switched off, text that is not JSON parses to a discarded value, which fails
    // is_object; the raw body then serves as the reason. The other parses here rely on the same.
    const auto body = nlohmann::json::parse(response.body, nullptr, false);
    std::string reason = body.is_object() ? body.value("error", std::string()) : std::string();
    if (reason.empty()) reason = response.body;
    return "HTTP " + std::to_string(response.status) + " " + QuoteForLog(reason, 120);
}

std::optional<ServicesServerClient::Entry> EntryOf(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    const auto rank = j.find("rank");
    const auto name = j.find("name");
    const auto score = j.find("score");
    // All three fields must be there with the right type. A score written as 1200.0 parses as a
    // floating-point number and is refused.
    if (rank == j.end() || !rank->is_number_integer() || name == j.end() || !name->is_string() || score == j.end() ||
        !score->is_number_integer()) {
        return std::nullopt;
    }
    return ServicesServerClient::Entry{rank->get<std::int64_t>(), name->get<std::string>(), score->get<std::int64_t>()};
}

// The server's answer for a ranking; nullopt when it is not one.
std::optional<ServicesServerClient::Ranking> ParseRanking(const std::string& text) {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("entries") || !j["entries"].is_array()) return std::nullopt;
    ServicesServerClient::Ranking ranking;
    for (const auto& e : j["entries"]) {
        auto entry = EntryOf(e);
        // One malformed entry rejects the whole list, so a ranking with silent gaps is never
        // shown.
        if (!entry) return std::nullopt;
        ranking.entries.push_back(std::move(*entry));
    }
    // Unlike a bad entry in the list, a missing or malformed "me" only leaves the player's own
    // place empty.
    if (j.contains("me")) ranking.me = EntryOf(j["me"]);
    ranking.known = true;
    return ranking;
}

// The ids the server names as unlocked: {"achievements":[{"id":…,"unlocked":true}, …]}, or
// plain ids in that list.
std::vector<std::string> UnlockedIds(const std::string& text) {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    std::vector<std::string> ids;
    if (!j.is_object() || !j.contains("achievements") || !j["achievements"].is_array()) return ids;
    for (const auto& a : j["achievements"]) {
        if (a.is_string()) {
            ids.push_back(a.get<std::string>());
        } else if (a.is_object() && a.value("unlocked", false) && a.contains("id") && a["id"].is_string()) {
            ids.push_back(a["id"].get<std::string>());
        }
    }
    return ids;
}

}  // namespace

// Only lower-case schemes pass, and the 255 characters cover host and port together. Brackets and
// colons let an IPv6 literal through. A slash is refused even at the end, because the paths added
// to the base begin with their own.
bool ServicesServerClient::IsServerAddress(const std::string& url) {
    std::string_view rest = url;
    if (rest.starts_with("https://")) {
        rest.remove_prefix(8);
    } else if (rest.starts_with("http://")) {
        rest.remove_prefix(7);
    } else {
        return false;
    }
    if (rest.empty() || rest.size() > 255) return false;
    // A host and maybe a port: the client adds the paths itself.
    return std::all_of(rest.begin(), rest.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == ':' || c == '[' || c == ']';
    });
}

// Restores the token, the name and the queue of earlier runs but sends nothing; that waits for
// Update. m_self holds a pointer to this client, and completions keep only a weak_ptr to it, so an
// answer that arrives after the client is gone finds nothing to call.
ServicesServerClient::ServicesServerClient(ServicesServerConfig config, HttpClient& http, SettingsStore& store,
                                           Log& log)
    : m_config(std::move(config)),
      m_http(http),
      m_store(store),
      m_log(log),
      m_self(std::make_shared<ServicesServerClient*>(this)) {
    m_token = m_store.GetString(TOKEN_KEY);
    m_name = m_store.GetString(NAME_KEY);
    LoadQueue();
    m_log.Line("Services: server " + m_config.baseUrl + ", " + std::to_string(m_queue.size()) + " replays waiting" +
               (m_token.empty() ? ", not registered yet" : ", registered as " + QuoteForLog(m_name)));
}

// The replay is in the store before this returns, so it outlives the run even if no Update
// follows.
void ServicesServerClient::SubmitReplay(std::string replay) {
    if (replay.empty() || replay.size() > MAX_REPLAY_BYTES) {
        m_log.Warning("Services: a replay of " + std::to_string(replay.size()) + " bytes is not sent (at most " +
                      std::to_string(MAX_REPLAY_BYTES) + ")");
        return;
    }
    m_queue.push_back(std::move(replay));
    while (m_queue.size() > MAX_QUEUED) {
        m_log.Warning("Services: " + std::to_string(MAX_QUEUED) + " replays wait already; the oldest is dropped");
        m_queue.pop_front();
    }
    SaveQueue();
}

void ServicesServerClient::Update(double realSeconds) {
    // Zero or negative steps are ignored, so m_now never runs backwards and a retry time already
    // passed stays passed.
    if (realSeconds > 0) m_now += realSeconds;
    m_http.DeliverPending();
    // Checked after DeliverPending, so that an answer that has just cleared m_busy lets the next
    // replay go out in this same call.
    if (!m_busy && !m_queue.empty() && m_now >= m_nextTry) SendNext();
}

void ServicesServerClient::SendNext() {
    if (m_token.empty()) {
        Register();
        return;
    }
    // Set before the request leaves, and cleared in Submitted; without it each Update would send
    // the same front replay again. Sending does not take the replay off the stored queue, so a
    // crash before the answer means it is sent again in the next run.
    m_busy = true;
    HttpRequest request{.method = "POST",
                        .url = m_config.baseUrl + "/v1/replays",
                        .headers = Headers("application/octet-stream"),
                        .body = m_queue.front(),
                        .timeoutSeconds = m_config.timeoutSeconds};
    m_http.Send(std::move(request), [self = std::weak_ptr(m_self)](const HttpResponse& r) {
        if (auto alive = self.lock()) (*alive)->Submitted(r);
    });
}

void ServicesServerClient::Register() {
    // A stored name is offered once before a new one is drawn. From the second try on, each try
    // draws afresh, whatever made the last one fail.
    if (m_config.drawName && (m_name.empty() || m_namesTried > 0)) m_name = m_config.drawName();
    ++m_namesTried;
    m_busy = true;
    HttpRequest request{.method = "POST",
                        .url = m_config.baseUrl + "/v1/players",
                        .headers = Headers("application/json"),
                        .body = nlohmann::json{{"name", m_name}}.dump(),
                        .timeoutSeconds = m_config.timeoutSeconds};
    m_http.Send(std::move(request), [self = std::weak_ptr(m_self)](const HttpResponse& r) {
        if (auto alive = self.lock()) (*alive)->Registered(r);
    });
}

void ServicesServerClient::Registered(const HttpResponse& response) {
    m_busy = false;
    const auto body = nlohmann::json::parse(response.body, nullptr, false);
    // An empty token counts as a failure even with a 2xx status: SendNext takes an empty token to
    // mean not registered and would register again at once, without a delay.
    const bool ok = response.status / 100 == 2 && body.is_object() && body.contains("token") &&
                    body["token"].is_string() && !body["token"].get<std::string>().empty();
    if (ok) {
        m_token = body["token"].get<std::string>();
        m_store.SetString(TOKEN_KEY, m_token);
        m_store.SetString(NAME_KEY, m_name);
        m_store.Save();
        m_namesTried = 0;
        m_retryDelay = 0;
        m_log.Line("Services: registered as " + QuoteForLog(m_name));
        if (!m_queue.empty()) SendNext();
        return;
    }
    // Taken: another name is drawn at the next try, a few times at most.
    if (response.status == 409 && m_namesTried < MAX_NAMES_TRIED) {
        // These tries follow each other without a delay. The fifth refusal finds m_namesTried at 5
        // and goes to Failed instead; the count is reset only by a success, so each later try
        // offers one name and then waits.
        m_log.Line("Services: the name " + QuoteForLog(m_name) + " is taken; trying another");
        Register();
        return;
    }
    Failed("registering", response);
}

// A 2xx or a final refusal takes a replay off the queue; a 401 or a passing failure keeps it for a
// later try. The 401 is tested before RetryLater, which would otherwise let it count as a final
// refusal.
void ServicesServerClient::Submitted(const HttpResponse& response) {
    m_busy = false;
    if (response.status / 100 == 2) {
        const auto body = nlohmann::json::parse(response.body, nullptr, false);
        const std::string score = body.is_object() && body.contains("score") ? body["score"].dump() : "?";
        m_log.Line("Services: the server verified a replay: score " + score);
        m_queue.pop_front();
        SaveQueue();
        m_retryDelay = 0;
        // Rankings on screen are old now.
        ++m_version;
        ReadAchievements();
        return;
    }
    if (response.status == 401) {
        ForgetToken();
        Failed("submitting a replay", response);
        return;
    }
    if (RetryLater(response.status)) {
        Failed("submitting a replay", response);
        return;
    }
    // Dropping it keeps a replay that can never be accepted from blocking those behind it.
    m_log.Warning("Services: the server refused a replay, which is dropped: " + ReasonOf(response));
    m_queue.pop_front();
    SaveQueue();
}

// The name is kept, so the next registration offers it first. The empty token is what makes
// SendNext register and Headers leave out the Authorization line.
void ServicesServerClient::ForgetToken() {
    m_log.Warning("Services: the server does not know this device's token; the player registers again");
    m_token.clear();
    m_store.DeleteKey(TOKEN_KEY);
}

void ServicesServerClient::Failed(const std::string& what, const HttpResponse& response) {
    // A delay of 0 means no failure since the last success. Failures in a row wait the first
    // delay, then twice, then four times as long, up to MAX_RETRY_SECONDS; a success sets it back
    // to 0.
    m_retryDelay = m_retryDelay == 0 ? FIRST_RETRY_SECONDS : std::min(m_retryDelay * 2, MAX_RETRY_SECONDS);
    m_nextTry = m_now + m_retryDelay;
    m_log.Line("Services: " + what + " failed (" + ReasonOf(response) + "); next try in " +
               std::to_string(static_cast<int>(m_retryDelay)) + " s");
}

void ServicesServerClient::ReadAchievements() {
    if (!m_achievementSink) return;
    ++m_readsInFlight;
    HttpRequest request{.method = "GET",
                        .url = m_config.baseUrl + "/v1/achievements",
                        .headers = Headers(nullptr),
                        .timeoutSeconds = m_config.timeoutSeconds};
    m_http.Send(std::move(request), [self = std::weak_ptr(m_self)](const HttpResponse& r) {
        auto alive = self.lock();
        if (!alive) return;
        ServicesServerClient& client = **alive;
        // Counted down before the early returns, so that a failed read does not stay counted as in
        // flight.
        --client.m_readsInFlight;
        if (r.status == 401 && !client.m_token.empty()) client.ForgetToken();
        if (r.status != 200) return;
        // Every read passes on all the ids the server lists as unlocked, so the sink gets the same
        // id again after later replays.
        for (const std::string& id : UnlockedIds(r.body)) client.m_achievementSink(id);
    });
}

void ServicesServerClient::RefreshRanking(const std::string& board) {
    ++m_readsInFlight;
    HttpRequest request{.method = "GET",
                        .url = m_config.baseUrl + RankingPath(board),
                        .headers = Headers(nullptr),
                        .timeoutSeconds = m_config.timeoutSeconds};
    m_http.Send(std::move(request), [self = std::weak_ptr(m_self), board](const HttpResponse& r) {
        auto alive = self.lock();
        if (!alive) return;
        ServicesServerClient& client = **alive;
        --client.m_readsInFlight;
        // Raised for failures too, because the offline mark may have changed and a ranking on
        // screen has to show it.
        ++client.m_version;
        // A server that has forgotten the player still shows its ranking to anyone.
        if (r.status == 401 && !client.m_token.empty()) {
            // The token must go before the read is repeated: the second request then carries no
            // Authorization, and a second 401 finds the token empty and ends as an ordinary
            // failure instead of looping.
            client.ForgetToken();
            client.RefreshRanking(board);
            return;
        }
        // The body is parsed only as a check and stored as received. A bad answer therefore never
        // replaces the last good ranking, which RankingOf goes on showing, marked offline.
        if (r.status == 200 && ParseRanking(r.body)) {
            client.m_store.SetString(RANKING_KEY_PREFIX + board, r.body);
            client.m_offline[board] = false;
            return;
        }
        client.m_offline[board] = true;
        client.m_log.Line("Services: the ranking " + board + " could not be read (" + ReasonOf(r) + ")");
    });
}

ServicesServerClient::Ranking ServicesServerClient::RankingOf(const std::string& board) const {
    // Reads only the store and sends nothing. With no usable text it gives a default Ranking, on
    // which ParseRanking has not set `known`.
    Ranking ranking = ParseRanking(m_store.GetString(RANKING_KEY_PREFIX + board)).value_or(Ranking{});
    const auto offline = m_offline.find(board);
    // A board with no finished read in this run has no mark and does not count as offline.
    ranking.offline = offline != m_offline.end() && offline->second;
    return ranking;
}

// Board "12" asks for level=12. An empty name, one of ten digits or more, or one such as "12a"
// asks for level=0.
std::string ServicesServerClient::RankingPath(const std::string& board) {
    if (board == "total") return "/v1/leaderboard/total";
    // Only digits reach the address.
    const bool number = !board.empty() && board.size() < 10 &&
                        std::all_of(board.begin(), board.end(), [](char c) { return c >= '0' && c <= '9'; });
    return "/v1/leaderboard?level=" + (number ? board : std::string("0"));
}

std::vector<std::pair<std::string, std::string>> ServicesServerClient::Headers(const char* contentType) const {
    std::vector<std::pair<std::string, std::string>> headers{{"Accept", "application/json"}};
    // A page's GET without one needs no preflight from the browser.
    if (contentType) headers.emplace_back("Content-Type", contentType);
    if (!m_token.empty()) headers.emplace_back("Authorization", "Bearer " + m_token);
    return headers;
}

void ServicesServerClient::LoadQueue() {
    const std::string text = m_store.GetString(QUEUE_KEY);
    if (text.empty()) return;
    const auto list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) {
        m_log.Warning("Services: the waiting replays " + QuoteForLog(text) + " are not a list; none are sent");
        return;
    }
    for (const auto& item : list) {
        auto bytes = item.is_string() ? FromBase64(item.get<std::string>()) : std::nullopt;
        // The same limits as in SubmitReplay, applied again because the stored text may have been
        // damaged. One bad item is skipped and the rest keep their order; entries past MAX_QUEUED
        // are left out.
        if (!bytes || bytes->empty() || bytes->size() > MAX_REPLAY_BYTES) {
            m_log.Warning("Services: a damaged waiting replay is dropped");
            continue;
        }
        if (m_queue.size() < MAX_QUEUED) m_queue.push_back(std::move(*bytes));
    }
}

// Writes the whole queue anew each time, so it must follow every change to m_queue. An empty queue
// removes the key instead of storing an empty list.
void ServicesServerClient::SaveQueue() {
    if (m_queue.empty()) {
        m_store.DeleteKey(QUEUE_KEY);
    } else {
        nlohmann::json list = nlohmann::json::array();
        for (const std::string& replay : m_queue) list.push_back(ToBase64(replay));
        m_store.SetString(QUEUE_KEY, list.dump());
    }
    // A won level's replay must survive a crash right after the win.
    m_store.Save();
}

}  // namespace engine
