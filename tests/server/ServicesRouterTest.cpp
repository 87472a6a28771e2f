// The router without sockets: plain requests in, answers out, over SQLite behind a store the
// test can make fail.

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "engine/platform/FakeClock.h"
#include "server/AccessLog.h"
#include "server/BoundedVerifier.h"
#include "server/ServiceError.h"
#include "server/ServiceMetrics.h"
#include "server/ServicesApi.h"
#include "server/ServicesRouter.h"
#include "server/SqliteStore.h"
#include "tests/server/FakeVerifier.h"
#include "tests/server/FaultyStore.h"
#include "tests/support/TempAssets.h"

namespace server_test {
namespace {

using nlohmann::json;
using server::HttpRequest;
using server::HttpResponse;

// What a request answered: the status, the headers by name, the body.
struct Got {
    int status = 0;
    // Looked up by exact spelling, unlike the request's headers, whose map ignores case.
    std::map<std::string, std::string> headers;
    std::string body;

    // With exceptions off, a body that is not JSON gives a discarded value, on which contains() is
    // false. The expectation then fails with the body shown instead of the test ending in a parse
    // exception.
    json Json() const { return json::parse(body, nullptr, false); }
    bool Has(const std::string& name) const { return headers.contains(name); }
    std::string Header(const std::string& name) const { return Has(name) ? headers.at(name) : std::string(); }
};

// Holds each play until the test lets it go.
class HeldVerifier : public FakeVerifier {
public:
    // Entry is announced before the wait, so AwaitEntered can return while the play is still held.
    // The lock is dropped before the base class plays, which keeps the replay itself outside the
    // mutex.
    server::Verdict Verify(std::string_view replay) override {
        std::unique_lock lock(m_mutex);
        ++m_entered;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_released; });
        lock.unlock();
        return FakeVerifier::Verify(replay);
    }
    // Waits for at least `count` entries, so it returns at once if the plays got there first.
    void AwaitEntered(int count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_entered >= count; });
    }
    // The release is permanent: later plays pass straight through.
    void Release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // This count and the release flag are read and written under m_mutex; the condition variable's
    // predicates depend on that.
    int m_entered = 0;
    bool m_released = false;
};

class ServicesRouterTest : public ::testing::Test {
protected:
    // Runs on the real store, not through the faulty wrapper, so the tables exist before a test
    // sets a fault.
    void SetUp() override { m_inner.Migrate(); }

    // Tests call this themselves, since their settings differ, and need it before the first Ask.
    // The metrics are the fixture's own, so a test can hand the same object to a BoundedVerifier
    // and read both through /metrics. The router's time is m_now, apart from the m_clock the API
    // uses: moving one does not move the other.
    void Make(server::HttpSettings settings = {}, server::ReplayVerifier* verifier = nullptr) {
        m_api = std::make_unique<server::ServicesApi>(m_store, verifier ? *verifier : m_verifier, m_clock);
        settings.parts.metrics = m_metrics;
        m_router = std::make_unique<server::ServicesRouter>(*m_api, settings, [this] { return m_now.load(); });
    }

    // Builds the request by hand and calls Handle directly. Only one query pair is understood, and
    // nothing is percent-decoded, so a path may carry raw line breaks to the router.
    Got Ask(const std::string& method, const std::string& path, std::string body = {},
            std::map<std::string, std::string, server::Caseless> headers = {}, std::string peer = "127.0.0.1") {
        HttpRequest request;
        request.method = method;
        const std::size_t query = path.find('?');
        request.path = path.substr(0, query);
        if (query != std::string::npos) {
            const std::string pair = path.substr(query + 1);
            request.query[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
        }
        request.headers = std::move(headers);
        request.body = std::move(body);
        request.remoteAddress = std::move(peer);
        HttpResponse response;
        m_router->Handle(request, response);
        Got got{response.status, {}, response.body};
        for (const auto& [name, value] : response.headers) got.headers[name] = value;
        // The response keeps its content type apart from the other headers; it is added here so
        // that tests can look it up like them.
        got.headers["Content-Type"] = response.contentType;
        return got;
    }

    static std::map<std::string, std::string, server::Caseless> Bearer(const std::string& token) {
        return {{"Authorization", "Bearer " + token}};
    }

    // The peer matters where registrations are limited, because the budget belongs to the address.
    std::string Register(const std::string& name, const std::string& peer = "127.0.0.1") {
        const Got got = Ask("POST", "/v1/players", json{{"name", name}}.dump(), {}, peer);
        EXPECT_EQ(got.status, 201) << got.body;
        return got.Json().value("token", std::string());
    }

    // A play of `minutes` on a newly dealt board of level 1.
    Got Submit(const std::string& token, double minutes) {
        // A token not seen before reads as 0, which asks for a first board. After that the
        // previous deal is named, so each call gets a new board and not a repeat of one already
        // played.
        const Got deal =
            Ask("POST", "/v1/deals", R"({"level":1,"after":)" + std::to_string(m_lastDeal[token]) + "}", Bearer(token));
        EXPECT_EQ(deal.status, 200) << deal.body;
        m_lastDeal[token] = deal.Json()["deal"];
        // The verifier is told frames, 3600 to a minute: a play of 5 minutes is 18000 frames. Play
        // budgets are counted in minutes.
        const json replay{{"level", 1},
                          {"seed", deal.Json()["seed"]},
                          {"score", 100},
                          {"frames", static_cast<std::int64_t>(minutes * 3600)}};
        return Ask("POST", "/v1/replays", replay.dump(), Bearer(token));
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // router goes before the API it refers to, the API before the stores, and the database before
    // its directory.
    testing_support::TempDir m_dir;
    engine::FakeClock m_clock;
    server::SqliteStore m_inner{m_dir.Path() / "services.db", m_clock};
    FaultyStore m_store{m_inner};
    FakeVerifier m_verifier;
    std::shared_ptr<server::ServiceMetrics> m_metrics = std::make_shared<server::ServiceMetrics>();
    std::unique_ptr<server::ServicesApi> m_api;
    std::unique_ptr<server::ServicesRouter> m_router;
    // Atomic because a request can run on another thread while the test holds this object.
    std::atomic<double> m_now{1000.0};
    std::map<std::string, std::int64_t> m_lastDeal;
};

TEST_F(ServicesRouterTest, AnswersWhatTheStoreThrowsWithItsOwnStatus) {
    Make();
    struct Case {
        std::function<void()> fault;
        int status;
        bool retryAfter;
    };
    using server::ServiceError;
    using server::ServiceFault;
    // The faults known to the service keep their own status, and of these only the two 503s invite
    // a retry. An exception of another type becomes a plain 500.
    const Case cases[] = {
        {[] { throw ServiceError(ServiceFault::UnknownPlayer, "gone"); }, 401, false},
        {[] { throw ServiceError(ServiceFault::Conflict, "raced"); }, 409, false},
        {[] { throw ServiceError(ServiceFault::Unavailable, "connection refused"); }, 503, true},
        {[] { throw ServiceError(ServiceFault::Busy, "full"); }, 503, true},
        {[] { throw std::logic_error("a bug's own words"); }, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        m_store.fault = c.fault;
        std::ostringstream logged;
        // std::cerr is captured for this one request and given back before the checks, so that
        // their own output is not caught and the stream does not outlive its buffer.
        std::streambuf* const was = std::cerr.rdbuf(logged.rdbuf());
        const Got got = Ask("GET", "/v1/leaderboard/total");
        std::cerr.rdbuf(was);
        EXPECT_EQ(got.status, c.status) << got.body;
        EXPECT_EQ(got.Has("Retry-After"), c.retryAfter);
        EXPECT_TRUE(got.Json().contains("error")) << got.body;
        const std::string id = got.Header("X-Request-Id");
        ASSERT_FALSE(id.empty());
        // The client gets the request's id and the log gets the id with the exception's text, so a
        // report can be matched to its log line without the text leaving the server.
        if (c.status == 500) {
            EXPECT_EQ(got.Json()["request"], id);
            EXPECT_NE(logged.str().find(id), std::string::npos) << logged.str();
            EXPECT_NE(logged.str().find("a bug's own words"), std::string::npos) << logged.str();
            EXPECT_EQ(got.body.find("a bug's own words"), std::string::npos) << "a bug's text stays in the log";
        }
    }
    m_store.fault = [] {};
    const Got fine = Ask("GET", "/v1/leaderboard/total");
    EXPECT_EQ(fine.status, 200);
    // Two requests for the same path must not share an id, or log lines could not be told apart.
    EXPECT_NE(fine.Header("X-Request-Id"), Ask("GET", "/v1/leaderboard/total").headers["X-Request-Id"]);
}

// A budget whose store does not answer, or fails as a bug would.
class ThrowingLimit : public server::RateLimit {
public:
    explicit ThrowingLimit(std::function<void()> fault) : m_fault(std::move(fault)) {}
    // The key and the rates are ignored: the fault decides, and a fault that returns lets the
    // request through.
    bool Spend(const std::string&, double, double) override {
        m_fault();
        return true;
    }

private:
    std::function<void()> m_fault;
};

TEST_F(ServicesRouterTest, LogsTheRouteAndNoLineBreakOfTheClients) {
    using server::ServiceError;
    using server::ServiceFault;
    // Both texts carry a line break followed by what looks like a log line of the server; the
    // second also has a carriage return.
    const std::pair<std::function<void()>, int> cases[] = {
        {[] { throw ServiceError(ServiceFault::Unavailable, "gone\nservices: forged"); }, 503},
        {[] { throw std::logic_error("bad\r\nservices: forged"); }, 500},
    };
    for (const auto& [fault, status] : cases) {
        SCOPED_TRACE(status);
        server::HttpSettings settings;
        // The fault sits in the address budget because the path below matches no route, so the
        // store would not be reached.
        settings.parts.byAddress = std::make_shared<ThrowingLimit>(fault);
        Make(settings);
        std::ostringstream logged;
        std::streambuf* const was = std::cerr.rdbuf(logged.rdbuf());
        const Got got = Ask("GET", "/v1/nothing\r\nservices: request forged");
        std::cerr.rdbuf(was);
        EXPECT_EQ(got.status, status);
        const std::string line = logged.str();
        // The one line break allowed is the log line's own end. Breaks from the exception's text
        // or from the path would raise the count.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
        // The log names the matched route, or "unmatched", and not the path the client sent.
        EXPECT_NE(line.find("GET unmatched"), std::string::npos) << line;
        EXPECT_EQ(line.find("/v1/nothing"), std::string::npos) << line;
    }
}

TEST_F(ServicesRouterTest, AnswersHeadAsTheGetOfTheSamePath) {
    Make();
    for (const char* path : {"/v1/health/live", "/v1/health", "/v1/leaderboard/total", "/metrics"}) {
        SCOPED_TRACE(path);
        const Got head = Ask("HEAD", path);
        EXPECT_EQ(head.status, 200);
        // Only the status and the content type are compared here, not the body.
        EXPECT_EQ(head.Header("Content-Type"), Ask("GET", path).Header("Content-Type"));
    }
    EXPECT_EQ(Ask("HEAD", "/v1/replays").status, 404) << "a POST route has no HEAD";
}

TEST_F(ServicesRouterTest, ReadinessFollowsTheDatabaseAndLivenessTheProcess) {
    server::HttpSettings settings;
    // With a budget of one, the second of the three probes below would get 429 if probes were
    // charged.
    settings.addressBurst = 1;
    Make(settings);
    // Probes spend no budget: a probe every second would otherwise be refused, or write a
    // shared limit's row each time.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Ask("GET", "/v1/health").Json(), json::parse(R"({"status":"ok","database":"ok"})")) << i;
    }
    // Only the store's health changes. Readiness turns to 503 with it, while liveness still
    // answers 200 because the process itself is running.
    m_store.healthy = false;
    const Got down = Ask("GET", "/v1/health");
    EXPECT_EQ(down.status, 503);
    EXPECT_EQ(down.Json(), json::parse(R"({"status":"unavailable","database":"down"})"));
    EXPECT_EQ(Ask("GET", "/v1/health/live").status, 200);
}

// Every line of the Prometheus text format: a HELP or TYPE comment, or `name{labels} value`.
std::map<std::string, double> Samples(const std::string& text) {
    static const std::regex comment(R"(# (HELP [a-z_]+ .+|TYPE [a-z_]+ (counter|gauge|histogram)))");
    // Group 1 is the name with its labels and becomes the key; group 4 is the value. A label value
    // holding a quote or a backslash does not match and so fails the test.
    static const std::regex sample(R"(([a-z_]+(\{([a-z_]+="[^"\\]*",?)*\})?) ([0-9.e+-]+|\+Inf))");
    std::map<std::string, double> samples;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, comment)) continue;
        EXPECT_TRUE(std::regex_match(line, match, sample)) << "not Prometheus text: " << line;
        // An unmatched line has already been recorded as a failure and is skipped, since it has no
        // groups to read. std::stod also reads "+Inf".
        if (!match.empty()) samples[match[1]] = std::stod(match[4]);
    }
    return samples;
}

TEST_F(ServicesRouterTest, CountsRequestsByRouteInPrometheusTextUnlimitedAndWithoutCors) {
    server::HttpSettings settings;
    settings.allowOrigin = "https://orbita.example";
    // Three requests pass: two for the board and the unmatched one, which spends budget too. The
    // fourth gets 429, and as m_now stands still nothing is earned back.
    settings.addressBurst = 3;
    Make(settings);
    const std::string total = "/v1/leaderboard/total";
    EXPECT_EQ(Ask("GET", total, {}, {{"Origin", "https://orbita.example"}}).Header("Access-Control-Expose-Headers"),
              "Retry-After, X-Request-Id");
    Ask("GET", total);
    Ask("GET", "/v1/players/8f3a9c");  // an id in a path is no label
    Ask("GET", total);                 // the address's budget is spent
    Got metrics;
    // Asked three times after the budget ran out, and still 200: scraping is outside the limit. An
    // allowed origin gets no CORS header here either.
    for (int i = 0; i < 3; ++i) metrics = Ask("GET", "/metrics", {}, {{"Origin", "https://orbita.example"}});
    EXPECT_EQ(metrics.status, 200);
    EXPECT_EQ(metrics.Header("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    EXPECT_FALSE(metrics.Has("Access-Control-Allow-Origin"));
    const auto samples = Samples(metrics.body);
    EXPECT_EQ(samples.at(R"(orbita_http_requests_total{route="/v1/leaderboard/total",method="GET",status="200"})"), 2);
    EXPECT_EQ(samples.at(R"(orbita_http_requests_total{route="/v1/leaderboard/total",method="GET",status="429"})"), 1);
    EXPECT_EQ(samples.at(R"(orbita_http_requests_total{route="unmatched",method="GET",status="404"})"), 1);
    // The refused request is timed as well: two 200s and one 429 make 3.
    EXPECT_EQ(samples.at(R"(orbita_http_request_duration_seconds_count{route="/v1/leaderboard/total"})"), 3);
    EXPECT_EQ(samples.at(R"(orbita_http_request_duration_seconds_bucket{route="/v1/leaderboard/total",le="+Inf"})"),
              3);
    EXPECT_EQ(samples.at("orbita_database_connections_in_use"), 3);
    EXPECT_EQ(samples.at("orbita_database_connections"), 8);
    // Ids kept out of the labels keep the number of series bounded by the routes, whatever paths
    // clients ask for.
    for (const auto& [name, value] : samples) EXPECT_EQ(name.find("8f3a9c"), std::string::npos) << name;
}

TEST_F(ServicesRouterTest, LogsOneJsonLineARequestWithoutTokenOrBody) {
    std::ostringstream lines;
    server::HttpSettings settings;
    settings.parts.accessLog = std::make_shared<server::AccessLog>(lines);
    Make(settings);
    const std::string token = Register("Ana", "192.0.2.7");
    // Drops the line the registration wrote. With two lines left, the parse below would fail and
    // the count would be 2.
    lines.str("");
    const Got got = Ask("POST", "/v1/deals", R"({"level":1})", Bearer(token), "192.0.2.7");
    const std::string text = lines.str();
    const json line = json::parse(text);
    EXPECT_EQ(line["request"], got.Header("X-Request-Id"));
    EXPECT_EQ(line["method"], "POST");
    EXPECT_EQ(line["route"], "/v1/deals");
    EXPECT_EQ(line["status"], 200);
    EXPECT_EQ(line["address"], "192.0.2.7");
    EXPECT_TRUE(line["ms"].is_number());
    EXPECT_TRUE(
        std::regex_match(line["time"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")))
        << line["time"];
    // The token is looked for in two pieces, its first 16 characters and the rest, so a log line
    // that holds either piece alone fails too.
    EXPECT_EQ(text.find(token.substr(16)), std::string::npos);
    EXPECT_EQ(text.find(token.substr(0, 16)), std::string::npos);
    // "level" occurs in the body that was sent, so finding it would mean that the body was logged.
    EXPECT_EQ(text.find("level"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

TEST_F(ServicesRouterTest, BelievesXRealIpOnlyFromATrustedProxy) {
    server::HttpSettings settings;
    settings.behindProxy = true;
    // One registration per address and none earned back, so a 429 shows that two requests were
    // counted as the same address.
    settings.registrationBurst = 1;
    settings.registrationPerSecond = 0;
    Make(settings);
    struct Case {
        std::string peer;
        bool trusted;
    };
    int name = 0;
    for (const Case& c : {Case{"127.0.0.1", true}, Case{"::1", true}, Case{"::ffff:127.0.0.1", true},
                          Case{"203.0.113.5", false}, Case{"::ffff:203.0.113.9", false}}) {
        SCOPED_TRACE(c.peer);
        for (int i = 0; i < 3; ++i) {
            // Each request has a new client address and a new player name, so a taken name cannot
            // be the reason for a refusal. A trusted peer gives 201 three times; an untrusted one
            // gives 201, 429, 429.
            const std::string client = "198.51.100." + std::to_string(++name);
            const Got got = Ask("POST", "/v1/players", json{{"name", "Ana " + std::to_string(name)}}.dump(),
                                {{"X-Real-IP", client}}, c.peer);
            // Made-up addresses from an untrusted peer all count as that peer: one registration.
            EXPECT_EQ(got.status, c.trusted || i == 0 ? 201 : 429) << i;
        }
    }
    // From a trusted proxy too, what is not one address counts as the proxy's own.
    const char* notOne[] = {"not an address", "198.51.100.90, 198.51.100.91", "198.51.100.92\r\nX: y", "[::1]"};
    // The budget of ::1 itself is still whole, because its earlier requests were charged to the
    // clients it named. The first bad value spends it, and the other three are refused.
    for (std::size_t i = 0; i < std::size(notOne); ++i) {
        const Got got = Ask("POST", "/v1/players", json{{"name", "Bo " + std::to_string(i)}}.dump(),
                            {{"X-Real-IP", notOne[i]}}, "::1");
        EXPECT_EQ(got.status, i == 0 ? 201 : 429) << notOne[i];
    }
    // The same proxy, its own budget now spent, still gets through with one valid address, which
    // has a budget of its own.
    EXPECT_EQ(Ask("POST", "/v1/players", R"({"name":"Eva"})", {{"X-Real-IP", "2001:db8::7"}}, "::1").status, 201);
}

TEST_F(ServicesRouterTest, RefusesASubmissionAtOnceWhileEverySlotPlays) {
    HeldVerifier held;
    // One slot, counting into the metrics object the router prints, which is how the checks below
    // can see it.
    server::BoundedVerifier bounded(held, 1, *m_metrics);
    server::HttpSettings settings;
    settings.tokenPlayBurst = 1;  // a minute, not spent by a refusal for want of a slot
    settings.tokenPlayPerSecond = 0;
    Make(settings, &bounded);
    const std::string ana = Register("Ana");
    const std::string luis = Register("Luis");
    // Needs a thread of its own, since the call does not return until the verifier is released.
    auto first = std::async(std::launch::async, [&] { return Submit(ana, 1); });
    // Once the play is inside the verifier, the first Submit is done with m_lastDeal. That map has
    // no lock, so the second Submit must not start sooner.
    held.AwaitEntered(1);
    const Got second = Submit(luis, 1);
    EXPECT_EQ(second.status, 503) << second.body;
    EXPECT_EQ(second.Header("Retry-After"), "2");
    // Metrics are read while the slot is taken: a held play does not block other requests.
    const auto playing = Samples(Ask("GET", "/metrics").body);
    EXPECT_EQ(playing.at("orbita_verifications_in_flight"), 1);
    EXPECT_EQ(playing.at("orbita_verifications_refused_total"), 1);
    held.Release();
    EXPECT_EQ(first.get().status, 200);
    // Luis has one minute and earns none back, so this 200 also proves that the 503 cost him
    // nothing.
    EXPECT_EQ(Submit(luis, 1).status, 200) << "the slot is free again";
    const auto done = Samples(Ask("GET", "/metrics").body);
    EXPECT_EQ(done.at("orbita_verifications_in_flight"), 0);
    // The two plays that ran are timed; the refused one is not.
    EXPECT_EQ(done.at("orbita_verification_duration_seconds_count"), 2);
}

TEST_F(ServicesRouterTest, ChargesVerifiedFramesToTheTokensBudget) {
    server::HttpSettings settings;
    settings.tokenPlayBurst = 10;  // minutes
    // Ten minutes of play are earned back over an hour, given per second.
    settings.tokenPlayPerSecond = 10.0 / 3600;
    Make(settings);
    const std::string ana = Register("Ana");
    EXPECT_EQ(Submit(ana, 5).status, 200);
    EXPECT_EQ(Submit(ana, 5).status, 200);
    // 5 + 5 has used up the 10 minutes, and m_now has not moved.
    const Got spent = Submit(ana, 5);
    EXPECT_EQ(spent.status, 429) << spent.body;
    EXPECT_TRUE(spent.Has("Retry-After"));
    EXPECT_EQ(m_verifier.plays, 2) << "a spent budget plays nothing";
    // Another player's budget is its own; a long play can spend more than what is left.
    const std::string luis = Register("Luis");
    // 60 minutes pass although the budget is 10: a play is let in while budget is left, whatever
    // its length, and the next one is refused.
    EXPECT_EQ(Submit(luis, 60).status, 200);
    EXPECT_EQ(Submit(luis, 1).status, 429);
    // 360 s at 10 / 3600 a second is 1 minute, just what Ana's next play costs.
    m_now = m_now + 6 * 60;  // a minute earned back
    EXPECT_EQ(Submit(ana, 1).status, 200);
}

}  // namespace
}  // namespace server_test
