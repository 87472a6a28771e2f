/*
 * Carries plays, deals and reads between the game and its server, with the settings store as
 * memory between runs. Each Update first delivers the answers that have come, then starts at most
 * one of the exclusive requests: a registration, a replay or a deal, which share m_busy and one
 * retry clock. Queued replays go ahead of deals, and either one registers first when no token is
 * held. Achievement and ranking reads run beside these, counted in m_readsInFlight, and a failed
 * read does not move the retry clock. Callbacks hold a weak pointer to m_self, so an answer
 * arriving after the client is destroyed does nothing.
 */
#include "game/services/ServicesServerClient.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "game/progress/Keys.h"

namespace orbita {

using engine::HttpRequest;
using engine::HttpResponse;
using engine::QuoteForLog;

namespace {

constexpr std::string_view BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A name the server keeps refusing as taken is not worth more tries in one run.
constexpr int MAX_NAMES_TRIED = 5;

// The queue holds replays as base64, so that any byte survives every store.
std::string ToBase64(const std::string& bytes) {
    // Bytes are shifted into `bits` and leave six at a time. At most 4 bits stay over between
    // bytes, so `count` peaks at 12, and older bits falling off the top of the 32-bit value do no
    // harm.
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (unsigned char c : bytes) {
        bits = (bits << 8) | c;
        count += 8;
        while (count >= 6) out += BASE64[(bits >> (count -= 6)) & 63];
    }
    // The last 2 or 4 bits are padded with zeros on the right. The single byte 77 first gives 77
    // >> 2 = 19, 'T', then its low bits give (77 << 4) & 63 = 16, 'Q', and the fill to a multiple
    // of four makes "TQ==".
    if (count > 0) out += BASE64[(bits << (6 - count)) & 63];
    while (out.size() % 4 != 0) out += '=';
    return out;
}

// Reverses ToBase64: "TQ==" gives 19 and 16, so bits = 19 * 64 + 16 = 1232, and 1232 >> 4 = 77 is
// the byte. Reading ends at the first '=', and the zero bits left over are discarded. A character
// outside the alphabet fails the whole text, while empty text gives an empty string, which
// LoadQueue drops.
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

// Statuses that call for waiting, not for giving up; 0 is no HTTP status and stands for no usable
// answer. 401 is not among them: the callers handle it before they ask Refused.
bool RetryLater(int status) { return status == 0 || status == 408 || status == 429 || status >= 500; }

// A refusal the server means: a 4xx in its own shape. A proxy's page or a broken body says
// nothing about the replay, so it is never a reason to drop one.
bool Refused(const HttpResponse& response) {
    // All three tests must hold: a 429 is a 4xx but is retried, and a 404 with an HTML page has no
    // refusal reason, so its replay stays queued.
    return response.status / 100 == 4 && !RetryLater(response.status) && RefusalReason(response.body);
}

// What a refusal of a play says, for the log: the ranking's own rules, or the replay itself.
std::string RefusalKind(int status) {
    // The text is for the log line alone; Submitted drops the replay whatever the status given
    // here.
    if (status == 403) return " (a board not dealt to this player: it never ranks)";
    if (status == 409) return " (its deal is closed: it never ranks)";
    return "";
}

}  // namespace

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

// LoadQueue runs in the body because it needs the store, the log and m_config.isWin, all set by
// then. Nothing is sent here: the first request leaves from Update or from a ranking refresh.
ServicesServerClient::ServicesServerClient(ServicesServerConfig config, engine::HttpClient& http,
                                           engine::SettingsStore& store, engine::Log& log)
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

// Stores the replay before any attempt to send it; a later Update does the sending. It may be
// called while another replay is in flight, since appending leaves the front, the one being sent,
// where it is.
void ServicesServerClient::SubmitReplay(std::string replay) {
    if (replay.empty() || replay.size() > MAX_REPLAY_BYTES) {
        m_log.Warning("Services: a replay of " + std::to_string(replay.size()) + " bytes is not sent (at most " +
                      std::to_string(MAX_REPLAY_BYTES) + ")");
        return;
    }
    m_queue.push_back(std::move(replay));
    TrimQueue();
    SaveQueue();
}

// The clock m_now is the sum of the seconds passed in here, and the retry times are measured on
// it.
void ServicesServerClient::Update(double realSeconds) {
    if (realSeconds > 0) m_now += realSeconds;
    // Comes before the m_busy test because an answer clears m_busy, which lets the next request
    // leave in this same call.
    m_http.DeliverPending();
    if (m_busy || m_now < m_nextTry) return;
    // Plays first: asking a level's next deal closes the one its waiting play is on.
    if (!m_queue.empty()) {
        SendNext();
    } else if (const auto level = DealDue()) {
        if (m_token.empty()) {
            Register();
        } else {
            AskDeal(*level);
        }
    }
}

// A replay waiting out a retry delay still counts as work, so the client is not idle until the
// queue is empty. A deal counts only once its retry time has come.
bool ServicesServerClient::Idle() const {
    return !m_busy && m_queue.empty() && m_readsInFlight == 0 && !(DealDue() && m_now >= m_nextTry);
}

bool ServicesServerClient::BoardComing(int level) const {
    // One failure is enough to answer false for every level: m_retryDelay stays above 0 until a
    // registration, a verdict or a deal succeeds, even after the delay itself has run out.
    if (m_retryDelay > 0 || m_refusedLevels.contains(level) || m_inPlay == level || DealOf(level)) return false;
    if (m_config.isLevel && !m_config.isLevel(level)) return false;
    // Plays go first, then the boards, one level after another: it comes once it is due.
    return m_wanted.contains(level) || std::max(1, m_store.GetInt(keys::LEVEL_INDEX.name)) == level;
}

std::optional<int> ServicesServerClient::DealDue() const {
    // The player's next level, and each level loaded or played meanwhile.
    std::set<int> levels = m_wanted;
    // A stored index below 1 counts as level 1.
    levels.insert(std::max(1, m_store.GetInt(keys::LEVEL_INDEX.name)));
    // The set is sorted, so the lowest level in need comes first: with 3 and 7 wanted and 5 stored
    // as next, a seed already held for 3 makes 5 the answer.
    for (const int level : levels) {
        const bool known = !m_config.isLevel || m_config.isLevel(level);
        // A level in play is skipped because asking for its next deal would close the one being
        // played. A deal number kept without a seed does not stop the request, since that board
        // has been taken.
        if (!known || m_refusedLevels.contains(level) || m_inPlay == level || KeptDeal(level).second) continue;
        return level;
    }
    return std::nullopt;
}

// Returns the deal number, 0 when there is none, and the seed if unplayed. {"deal": 12, "seed":
// "77"} reads as 12 and 77, while {"deal": 12} reads as 12 without a seed: taken, but still the
// number the next request names.
std::pair<std::int64_t, std::optional<std::uint64_t>> ServicesServerClient::KeptDeal(int level) const {
    const std::string text = m_store.GetString(DEAL_KEY_PREFIX + std::to_string(level));
    if (text.empty()) return {0, std::nullopt};
    // With exceptions turned off, broken JSON parses to a discarded value that is not an object,
    // so it ends as deal 0 like a missing entry.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    const auto deal = j.is_object() ? j.find("deal") : j.end();
    if (deal == j.end() || !deal->is_number_integer() || deal->get<std::int64_t>() < 1) return {0, std::nullopt};
    const auto seed = j.find("seed");
    if (seed == j.end() || !seed->is_string()) return {deal->get<std::int64_t>(), std::nullopt};
    return {deal->get<std::int64_t>(), ReadSeedText(seed->get<std::string>())};
}

// Replaces the level's whole entry and commits it. Leaving the seed out is what marks a deal as
// taken; the number must stay, because AskDeal sends it and Dealt measures the answer against it.
void ServicesServerClient::KeepDeal(int level, std::int64_t deal, std::optional<std::uint64_t> seed) {
    nlohmann::json kept{{"deal", deal}};
    // Text, as the server sends it: every reader takes the seed whole, never as a double.
    if (seed) kept["seed"] = std::to_string(*seed);
    m_store.SetString(DEAL_KEY_PREFIX + std::to_string(level), kept.dump());
    m_store.Save();
}

// Finds only unplayed deals: one that TakeDeal has stripped of its seed gives none, though its
// number is still kept.
std::optional<HeldDeal> ServicesServerClient::DealOf(int level) const {
    const auto [deal, seed] = KeptDeal(level);
    if (!seed) return std::nullopt;
    return HeldDeal{deal, *seed};
}

std::optional<HeldDeal> ServicesServerClient::TakeDeal(int level) {
    // Comes before the check for a held deal, so a play that starts without a board also gets its
    // level asked for.
    m_wanted.insert(level);
    const auto held = DealOf(level);
    if (!held) {
        m_log.Line("Services: level " + std::to_string(level) + " has no dealt board; this play does not rank");
        return std::nullopt;
    }
    // Gone from the store before the play begins, so that no crash lets it deal a second one.
    KeepDeal(level, held->deal, std::nullopt);
    // Until EndPlay clears this, DealDue passes over the level.
    m_inPlay = level;
    m_log.Line("Services: level " + std::to_string(level) + " plays the board of deal " + std::to_string(held->deal));
    return held;
}

// Sends the last deal number held, or 0 for a level that never had one, and hands the same number
// to the callback, so the answer is judged against what was asked. Needs a token; Update registers
// first when there is none.
void ServicesServerClient::AskDeal(int level) {
    const std::int64_t after = KeptDeal(level).first;
    m_busy = true;
    HttpRequest request{.method = "POST",
                        .url = m_config.baseUrl + "/v1/deals",
                        .headers = Headers("application/json"),
                        .body = nlohmann::json{{"level", level}, {"after", after}}.dump(),
                        .timeoutSeconds = m_config.timeoutSeconds};
    m_http.Send(std::move(request), [self = std::weak_ptr(m_self), level, after](const HttpResponse& r) {
        if (auto alive = self.lock()) (*alive)->Dealt(level, after, r);
    });
}

void ServicesServerClient::Dealt(int level, std::int64_t after, const HttpResponse& response) {
    // Cleared before any branch, since every path out of here must let Update send again.
    m_busy = false;
    const std::string what = "asking a board for level " + std::to_string(level);
    if (response.status / 100 == 2) {
        ServerDeal deal;
        std::string error;
        // A 2xx answer is kept only if it parses, is for the level asked and has a higher number
        // than the last deal. After deal 12, a repeated 12 counts as a failure and is retried,
        // which keeps a played seed from being stored as new.
        if (!ReadDeal(response.body, deal, error)) {
            Failed(what, "HTTP " + std::to_string(response.status) + " is not a deal (" + error + ")");
        } else if (deal.level != level) {
            Failed(what, "the deal is for level " + std::to_string(deal.level));
        } else if (deal.deal <= after) {
            // Not newer than the last one held: that board was played or given up already.
            Failed(what, "deal " + std::to_string(deal.deal) + " is not newer than deal " + std::to_string(after));
        } else {
            // The level stays in m_wanted. The stored seed is what stops further requests, and
            // once it is taken and the play has ended, the level comes due again.
            KeepDeal(level, deal.deal, deal.seed);
            m_retryDelay = 0;
            m_log.Line("Services: level " + std::to_string(level) + " was dealt a board (deal " +
                       std::to_string(deal.deal) + ", " + std::to_string(deal.attempts) + " attempts counted)");
        }
        return;
    }
    if (response.status == 401) {
        // With the token gone, the next try after the delay registers, and the deal is asked for
        // on a later turn.
        ForgetToken();
        Failed(what, ReasonOf(response), response.retryAfterSeconds);
        return;
    }
    if (!Refused(response)) {
        Failed(what, ReasonOf(response), response.retryAfterSeconds);
        return;
    }
    // No retry delay is set: other levels can still be asked for right away, while this one is
    // passed over until the client is built anew.
    m_refusedLevels.insert(level);
    m_log.Warning("Services: the server deals no board for level " + std::to_string(level) +
                  "; its plays do not rank in this run: " + ReasonOf(response));
}

// Sends a copy of the oldest replay and leaves the original at the front, so a failure or a crash
// loses nothing. Without a token it registers instead, and Registered calls back here on success.
void ServicesServerClient::SendNext() {
    if (m_token.empty()) {
        Register();
        return;
    }
    m_busy = true;
    // Tells DropIndex to leave the front alone; Submitted removes the front by position and would
    // otherwise drop a replay that was not sent.
    m_sending = true;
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
    // A name from an earlier registration is offered once more on the first try. After any failed
    // try, taken name or not, a new one is drawn if drawName is set; without it the same name is
    // sent again.
    if (m_config.drawName && (m_name.empty() || m_namesTried > 0)) m_name = m_config.drawName();
    ++m_namesTried;
    m_busy = true;
    // Bytes in the name that are not valid UTF-8 are replaced, where a plain dump would throw.
    HttpRequest request{
        .method = "POST",
        .url = m_config.baseUrl + "/v1/players",
        .headers = Headers("application/json"),
        .body = nlohmann::json{{"name", m_name}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
        .timeoutSeconds = m_config.timeoutSeconds};
    m_http.Send(std::move(request), [self = std::weak_ptr(m_self)](const HttpResponse& r) {
        if (auto alive = self.lock()) (*alive)->Registered(r);
    });
}

// Stores token and name together, so a name is saved only once the server has accepted it. Waiting
// replays follow at once; with none waiting, the next Update looks for a deal.
void ServicesServerClient::Registered(const HttpResponse& response) {
    m_busy = false;
    std::string token;
    std::string error;
    if (response.status / 100 == 2 && ReadToken(response.body, token, error)) {
        m_token = std::move(token);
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
        m_log.Line("Services: the name " + QuoteForLog(m_name) + " is taken; trying another");
        // Repeats without a delay for tries one to four; a fifth 409 goes to Failed. The count is
        // reset only by success, so later refusals in the same run each wait for the retry delay.
        Register();
        return;
    }
    const bool answered = response.status / 100 == 2;
    Failed("registering", answered ? "the answer is no registration: " + error : ReasonOf(response),
           response.retryAfterSeconds);
}

// Decides the fate of the queue's front. A readable verdict or a real refusal removes it, and
// every other outcome goes through Failed and leaves it first in line.
void ServicesServerClient::Submitted(const HttpResponse& response) {
    m_busy = false;
    m_sending = false;
    if (response.status / 100 == 2) {
        ServerVerdict verdict;
        std::string error;
        if (ReadVerdict(response.body, verdict, error)) {
            Verified(verdict);
        } else {
            Failed("submitting a replay",
                   "HTTP " + std::to_string(response.status) + " is not the server's verdict (" + error + ")");
        }
        return;
    }
    if (response.status == 401) {
        ForgetToken();
        Failed("submitting a replay", ReasonOf(response), response.retryAfterSeconds);
        return;
    }
    if (!Refused(response)) {
        Failed("submitting a replay", ReasonOf(response), response.retryAfterSeconds);
        return;
    }
    m_log.Warning("Services: the server refused a replay, which is dropped: " + ReasonOf(response) +
                  RefusalKind(response.status));
    // The refusal sets no delay, so the next waiting replay can go out in the same Update.
    m_queue.pop_front();
    SaveQueue();
}

// Removes the replay and saves before asking for achievements, so a crash during that read does
// not send the play again.
void ServicesServerClient::Verified(const ServerVerdict& verdict) {
    m_log.Line("Services: the server verified a replay: score " + std::to_string(verdict.score) + " on level " +
               std::to_string(verdict.level));
    m_queue.pop_front();
    SaveQueue();
    m_retryDelay = 0;
    // Rankings on screen are old now.
    ++m_version;
    AskAchievements();
}

// Clears the token but keeps m_name, so the next registration tries the player's present name
// first.
void ServicesServerClient::ForgetToken() {
    m_log.Warning("Services: the server does not know this device's token; the player registers again");
    m_token.clear();
    m_store.DeleteKey(TOKEN_KEY);
}

// Delays run 5, 10, 20, 40, 80, 160 and then 300, as 320 is cut to the maximum. A Retry-After of
// 60 on the first failure lifts 5 to 60, and the next failure doubles that to 120; one of 3600
// counts as 300. The default of 0 changes nothing.
void ServicesServerClient::Failed(const std::string& what, const std::string& reason, int retryAfterSeconds) {
    m_retryDelay = m_retryDelay == 0 ? FIRST_RETRY_SECONDS : std::min(m_retryDelay * 2, MAX_RETRY_SECONDS);
    m_retryDelay = std::max(m_retryDelay, std::min(static_cast<double>(retryAfterSeconds), MAX_RETRY_SECONDS));
    m_nextTry = m_now + m_retryDelay;
    m_log.Line("Services: " + what + " failed (" + reason + "); next try in " +
               std::to_string(static_cast<int>(m_retryDelay)) + " s");
}

// Without a sink nothing would use the answer, so no request is made.
void ServicesServerClient::AskAchievements() {
    if (!m_achievementSink) return;
    ++m_readsInFlight;
    HttpRequest request{.method = "GET",
                        .url = m_config.baseUrl + "/v1/achievements",
                        .headers = Headers(nullptr),
                        .timeoutSeconds = m_config.timeoutSeconds};
    m_http.Send(std::move(request), [self = std::weak_ptr(m_self)](const HttpResponse& r) {
        if (auto alive = self.lock()) (*alive)->AchievementsRead(r);
    });
}

void ServicesServerClient::AchievementsRead(const HttpResponse& response) {
    --m_readsInFlight;
    // The token may already have been cleared by another answer while this read was under way,
    // hence the second test. The read is not repeated here; the next verified replay asks again.
    if (response.status == 401 && !m_token.empty()) ForgetToken();
    std::vector<AchievementState> achievements;
    std::string error;
    if (response.status != 200 || !ReadAchievements(response.body, achievements, error)) {
        m_log.Line("Services: the achievements could not be read (" +
                   (response.status == 200 ? "the answer is no list of achievements: " + error : ReasonOf(response)) +
                   ")");
        return;
    }
    // The full list is passed on each time, so the sink hears an id again after every later
    // verified replay and must accept repeats.
    for (const AchievementState& a : achievements) {
        if (a.unlocked) m_achievementSink(a.id);
    }
}

// Does not look at m_busy or the retry delay, so it may overlap a submission or another read. The
// callback holds its own copy of the board's name.
void ServicesServerClient::RefreshRanking(const std::string& board) {
    ++m_readsInFlight;
    HttpRequest request{.method = "GET",
                        .url = m_config.baseUrl + RankingPath(board),
                        .headers = Headers(nullptr),
                        .timeoutSeconds = m_config.timeoutSeconds};
    m_http.Send(std::move(request), [self = std::weak_ptr(m_self), board](const HttpResponse& r) {
        if (auto alive = self.lock()) (*alive)->RankingRead(board, r);
    });
}

void ServicesServerClient::RankingRead(const std::string& board, const HttpResponse& response) {
    --m_readsInFlight;
    // Counts failures too, because they can change the offline mark a screen shows.
    ++m_version;
    // A server that has forgotten the player still shows its ranking to anyone.
    if (response.status == 401 && !m_token.empty()) {
        ForgetToken();
        // Repeats at most once for this answer: the new request carries no token, so a second 401
        // falls through to the offline branch unless a registration has succeeded meanwhile.
        RefreshRanking(board);
        return;
    }
    ServerRanking ranking;
    std::string error;
    if (response.status == 200 && ReadRanking(response.body, ranking, error)) {
        // The raw body is kept only after ReadRanking has accepted it, so a bad answer leaves the
        // last good ranking in place.
        m_store.SetString(RANKING_KEY_PREFIX + board, response.body);
        m_offline[board] = false;
        return;
    }
    m_offline[board] = true;
    m_log.Line("Services: the ranking " + board + " could not be read (" +
               (response.status == 200 ? "the answer is no ranking: " + error : ReasonOf(response)) + ")");
}

ServicesServerClient::Ranking ServicesServerClient::RankingOf(const std::string& board) const {
    // A ranking kept by an older build is read by today's rules, so a bad one shows as none.
    Ranking ranking;
    std::string error;
    const std::string kept = m_store.GetString(RANKING_KEY_PREFIX + board);
    // A failed read may have filled part of the ranking, so it is reset to an empty one.
    if (!kept.empty() && !ReadRanking(kept, ranking, error)) ranking = Ranking{};
    const auto offline = m_offline.find(board);
    // Set after the read because the reset above would wipe it. A board not asked for in this run
    // counts as not offline.
    ranking.offline = offline != m_offline.end() && offline->second;
    return ranking;
}

std::string ServicesServerClient::RankingPath(const std::string& board) {
    if (board == "total") return "/v1/leaderboard/total";
    // Only digits reach the address.
    const bool number = !board.empty() && board.size() < 10 &&
                        std::all_of(board.begin(), board.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Up to nine digits pass, so "3" asks for level=3, while an empty, longer or non-numeric board
    // asks for level=0.
    return "/v1/leaderboard?level=" + (number ? board : std::string("0"));
}

// A null contentType leaves that header out, as the GET requests do. Registration runs only while
// m_token is empty, so it carries no Authorization header.
std::vector<std::pair<std::string, std::string>> ServicesServerClient::Headers(const char* contentType) const {
    std::vector<std::pair<std::string, std::string>> headers{{"Accept", "application/json"}};
    // A page's GET without one needs no preflight from the browser.
    if (contentType) headers.emplace_back("Content-Type", contentType);
    if (!m_token.empty()) headers.emplace_back("Authorization", "Bearer " + m_token);
    return headers;
}

// Restores the replays in their saved order, skipping damaged entries one by one, so a single bad
// one does not cost the rest. The stored text itself is left as it is until the next SaveQueue.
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
        if (!bytes || bytes->empty() || bytes->size() > MAX_REPLAY_BYTES) {
            m_log.Warning("Services: a damaged waiting replay is dropped");
            continue;
        }
        m_queue.push_back(std::move(*bytes));
    }
    TrimQueue();
}

void ServicesServerClient::TrimQueue() {
    if (m_queue.size() <= MAX_QUEUED) return;
    int wins = 0;
    int losses = 0;
    while (m_queue.size() > MAX_QUEUED) {
        const auto at = m_queue.begin() + static_cast<std::ptrdiff_t>(DropIndex());
        // The replay is judged before it is erased, as `at` is invalid afterwards. Without isWin
        // each dropped replay is counted as a win.
        ++(m_config.isWin && !m_config.isWin(*at) ? losses : wins);
        m_queue.erase(at);
    }
    auto count = [](int n, const char* one, const char* many) { return std::to_string(n) + (n == 1 ? one : many); };
    m_log.Warning("Services: more than " + std::to_string(MAX_QUEUED) +
                  " replays wait; the oldest are dropped unsent: " +
                  (losses ? count(losses, " lost play", " lost plays") : std::string()) + (losses && wins ? ", " : "") +
                  (wins ? count(wins, " win", " wins") : std::string()));
}

std::size_t ServicesServerClient::DropIndex() const {
    // While a replay is in flight the search starts at 1. TrimQueue asks only when more than 20
    // wait, so the index returned exists. With wins at 0 and 1 and a loss at 2, the answer is 2;
    // with wins alone it is 0, or 1 during a send.
    const std::size_t first = m_sending ? 1 : 0;
    if (m_config.isWin) {
        for (std::size_t i = first; i < m_queue.size(); ++i) {
            if (!m_config.isWin(m_queue[i])) return i;
        }
    }
    return first;
}

// Rewrites the whole list on each change. A replay of the full 262144 bytes becomes 349528
// characters of base64, so twenty of them come to about 7 million.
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

}  // namespace orbita
