/*
 * Drives the client that registers a player, sends replays, asks for boards and reads rankings and
 * achievements from a score server. There is no network: the recording HTTP client holds each
 * request until a test answers it, and Update delivers the answers and starts what is due, so the
 * test controls both time and server. The usual path is submit, register, update, answer. Token,
 * name, queue, rankings and deals live in the store, and a new client on the same store plays the
 * next run. Later cases feed in malformed answers, overfull queues and unusable boards.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/RecordingHttpClient.h"
#include "engine/platform/SettingsStore.h"
#include "game/services/ServicesServerClient.h"
#include "tests/support/TempAssets.h"

namespace {

using engine::HttpRequest;
using orbita::ServicesServerClient;

// One frame at sixty a second. The client's delays pass only through Update, so a wait of 300
// seconds costs 18000 calls and no real time.
constexpr double STEP = 1.0 / 60;
constexpr const char* BASE = "http://127.0.0.1:8787";
// Any byte must reach the server as it was written.
const std::string REPLAY = std::string("orbita-replay\n\0\xff\x01", 17);
// The server's verdict on a submitted replay, as it answers it (docs/services.md).
std::string Verdict(int score = 4200) {
    // Only the score varies, being the member that the log line about a verified replay quotes.
    return R"({"level":1,"score":)" + std::to_string(score) +
           R"(,"stars":3,"best":4200,"improved":true,"total":4200,"submission":17})";
}

// For clients that must never ask for a board, so that replays are their only traffic.
bool NoLevel(int) { return false; }

// Names are compared exactly, case included. A header that is not there gives empty text, which is
// how a request sent without a token is recognised.
std::string HeaderOf(const HttpRequest& r, const std::string& name) {
    for (const auto& [n, v] : r.headers) {
        if (n == name) return v;
    }
    return "";
}

// Log, store and HTTP client live in the fixture and not in the game client, so a test can drop
// the client and build another one on the same state. A test that replaces the store must be done
// with the client that was built on it.
class ServicesServerClientTest : public testing::Test {
protected:
    void SetUp() override { log.SetEcho(false); }

    // Deals are asked only for the levels a case names; the other cases are about the queue.
    std::unique_ptr<ServicesServerClient> Client() {
        // Both callbacks read the fixture when they are called. Names count up over all clients of
        // one test, so the first one drawn is "Piloto 1", and `levels` decides at the moment of
        // asking whether a level may have a board.
        auto client = std::make_unique<ServicesServerClient>(
            orbita::ServicesServerConfig{.baseUrl = BASE,
                                         .drawName = [this] { return "Piloto " + std::to_string(++names); },
                                         .isLevel = [this](int) { return levels; }},
            http, *store, log);
        return client;
    }
    // Frames at the fixed step for `seconds`, the answers delivered in each.
    void Run(ServicesServerClient& client, double seconds) {
        // Rounded, because the quotient can fall just beside a whole number: 5 seconds must be 300
        // frames, and cutting off the fraction could lose one.
        for (long i = 0; i < std::lround(seconds / STEP); ++i) client.Update(STEP);
    }
    // Answers the one waiting request, and runs the frame that handles the answer.
    HttpRequest Answer(ServicesServerClient& client, int status, const std::string& body = "", int retryAfter = 0) {
        // The count is part of the check: a test that answers through here also shows that the
        // client has exactly one request out. If none waits, at() throws instead of reading past
        // the list.
        EXPECT_EQ(http.Waiting().size(), 1u);
        // A copy, since the request leaves the waiting list once it is answered and the caller
        // still wants to look at it.
        const HttpRequest asked = http.Waiting().at(0);
        http.Answer(status, body, retryAfter);
        client.Update(STEP);
        return asked;
    }
    // Needs something that makes the client want a token, such as a queued replay; without that
    // nothing is sent. The first Update sends the registration and the one in Answer takes the
    // token, so the replay itself goes out only in the caller's next Update. It returns nothing
    // because ASSERT_EQ works only in a void function.
    void Register(ServicesServerClient& client) {
        client.Update(STEP);
        const HttpRequest r = Answer(client, 201, R"({"token":"secret-token"})");
        ASSERT_EQ(r.url, std::string(BASE) + "/v1/players");
    }

    engine::Log log;
    std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::OpenInMemory(log);
    engine::RecordingHttpClient http;
    int names = 0;
    // Off, the client asks for no boards and the queue tests see only their own requests. On, each
    // level is accepted as one to ask a board for.
    bool levels = false;
};

TEST_F(ServicesServerClientTest, RegistersOnceAndSendsEveryReplayWithTheKeptToken) {
    auto client = Client();
    client->Update(STEP);
    EXPECT_TRUE(http.Sent().empty()) << "nothing is asked before there is something to send";

    client->SubmitReplay(REPLAY);
    client->SubmitReplay("second");
    // Two replays wait, yet one request goes out, and it is the registration: a replay cannot be
    // sent before there is a token to put in its header.
    client->Update(STEP);
    const HttpRequest registering = Answer(*client, 201, R"({"token":"secret-token"})");
    EXPECT_EQ(registering.method, "POST");
    EXPECT_EQ(registering.url, std::string(BASE) + "/v1/players");
    EXPECT_EQ(registering.body, R"({"name":"Piloto 1"})");
    EXPECT_EQ(store->GetString(ServicesServerClient::TOKEN_KEY), "secret-token");
    EXPECT_EQ(store->GetString(ServicesServerClient::NAME_KEY), "Piloto 1");

    // Oldest first, each one sent only after the one before it was answered. The first replay
    // holds a zero byte and bytes past ASCII, so comparing the whole body shows that nothing was
    // cut or converted.
    for (const std::string& replay : {REPLAY, std::string("second")}) {
        client->Update(STEP);
        const HttpRequest sent = Answer(*client, 200, Verdict());
        EXPECT_EQ(sent.url, std::string(BASE) + "/v1/replays");
        EXPECT_EQ(sent.body, replay);
        EXPECT_EQ(HeaderOf(sent, "Authorization"), "Bearer secret-token");
    }
    EXPECT_EQ(client->QueuedCount(), 0u);
    EXPECT_TRUE(log.Contains("the server verified a replay: score 4200"));
    EXPECT_FALSE(log.Contains("secret-token")) << "the token never goes into the log";

    // The next run has the token: no second registration.
    client = Client();
    client->SubmitReplay("third");
    client->Update(STEP);
    EXPECT_EQ(Answer(*client, 200, Verdict()).url, std::string(BASE) + "/v1/replays");
    // One registration, two replays and the third one make four; a second registration would make
    // five.
    EXPECT_EQ(http.Sent().size(), 4u);
}

TEST_F(ServicesServerClientTest, WaitingReplaysSurviveARestartByteForByte) {
    // A store on disk, because this test has to close it and open the same folder again.
    testing_support::TempDir dir;
    store = engine::SettingsStore::Open(dir.Path(), log);
    auto client = Client();
    client->SubmitReplay(REPLAY);
    client->SubmitReplay("second");
    client->Update(STEP);
    // The request that fails is the registration, so no replay has left yet and no token is
    // stored.
    Answer(*client, 0);  // no server
    client.reset();
    store.reset();  // the game is closed, or killed: the queue was saved at the submission

    store = engine::SettingsStore::Open(dir.Path(), log);
    client = Client();
    EXPECT_EQ(client->QueuedCount(), 2u);
    // The retry delay is not carried over to the new client, which asks in its first frame.
    Register(*client);
    client->Update(STEP);
    EXPECT_EQ(Answer(*client, 200, Verdict()).body, REPLAY);
    client->Update(STEP);
    EXPECT_EQ(Answer(*client, 200, Verdict()).body, "second");
    // An emptied queue removes its key and does not leave an empty list behind.
    EXPECT_FALSE(store->HasKey(ServicesServerClient::QUEUE_KEY));
}

TEST_F(ServicesServerClientTest, RetriesWaitLongerEachTimeUpToTheBound) {
    auto client = Client();
    client->SubmitReplay(REPLAY);
    Register(*client);
    client->Update(STEP);
    // The delay doubles from 5 up to 160; the next would be 320 and is cut to 300, where it stays
    // for further failures.
    const double expected[] = {5, 10, 20, 40, 80, 160, 300, 300, 300};
    for (double delay : expected) {
        SCOPED_TRACE(delay);
        Answer(*client, 503);
        EXPECT_EQ(client->RetryDelay(), delay);
        // Stops one frame short of the delay. Of the two frames that follow, the first reaches it
        // and the second allows for rounding in the sum of so many small steps.
        Run(*client, delay - STEP);
        EXPECT_TRUE(http.Waiting().empty()) << "not before the delay";
        Run(*client, 2 * STEP);
        EXPECT_EQ(http.Waiting().size(), 1u) << "tried again once the delay has passed";
    }
    Answer(*client, 200, Verdict());
    EXPECT_EQ(client->RetryDelay(), 0) << "a success starts the delays anew";
    EXPECT_EQ(client->QueuedCount(), 0u);
}

TEST_F(ServicesServerClientTest, AServerThatAsksForLongerIsLeftAloneThatLongAndThePlayKept) {
    auto client = Client();
    client->SubmitReplay(REPLAY);
    Register(*client);
    client->Update(STEP);
    struct Case {
        int retryAfter;
        double delay;
    };
    // The doubled delay or the server's, whichever is longer, never past the bound.
    const Case cases[] = {{60, 60}, {2, 120}, {1000, 300}, {0, 300}};
    // One client goes through all the cases, so each delay builds on the last. The first failure
    // alone would wait 5, but the server asks for 60. Then 60 doubles to 120, which is more than
    // 2. A request for 1000 is cut to 300, and with no request at all the doubled 300 is cut to
    // 300 again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retryAfter);
        Answer(*client, 503, R"({"error":"the database does not answer; try again later"})", c.retryAfter);
        EXPECT_EQ(client->RetryDelay(), c.delay);
        EXPECT_EQ(client->QueuedCount(), 1u);
        Run(*client, c.delay - STEP);
        EXPECT_TRUE(http.Waiting().empty()) << "not before the delay";
        Run(*client, 2 * STEP);
        ASSERT_EQ(http.Waiting().size(), 1u);
        EXPECT_EQ(http.Waiting()[0].body, REPLAY) << "the same play again";
    }
    Answer(*client, 200, Verdict());
    EXPECT_EQ(client->QueuedCount(), 0u);
}

TEST_F(ServicesServerClientTest, ARefusalDropsTheReplayAndAnUnreachableServerKeepsIt) {
    struct Case {
        int status;
        bool kept;
        const char* reason = "the replay does not reach its score";
        // What the log adds to the server's reason.
        const char* said = "";
    };
    // No answer, a server error, a timeout (408) or too many requests (429) can pass with time, so
    // the play waits. The other statuses are a judgement on the replay itself, which would come
    // out the same at the next try. An unknown token, 401, is neither and has a test of its own.
    const Case cases[] = {
        {0, true},
        {500, true},
        {503, true},
        {408, true},
        {429, true},
        {400, false},
        {413, false},
        {422, false},
        {403, false, "the board was not dealt to this player", " (a board not dealt to this player: it never ranks)"},
        {409, false, "the board was given up for a later one", " (its deal is closed: it never ranks)"},
        {409, false, "the board's play was already reported", " (its deal is closed: it never ranks)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.reason);
        // A new store for each case: the client registers afresh, with an empty queue and no delay
        // left from the case before.
        store = engine::SettingsStore::OpenInMemory(log);
        log.Clear();
        auto client = Client();
        client->SubmitReplay(REPLAY);
        Register(*client);
        client->Update(STEP);
        Answer(*client, c.status, nlohmann::json{{"error", c.reason}}.dump());
        EXPECT_EQ(client->QueuedCount(), c.kept ? 1u : 0u);
        // The same line is looked for in each case. It must be there, with the server's reason and
        // any addition, when the replay was dropped, and must be absent when it was kept.
        EXPECT_EQ(log.Contains("refused a replay, which is dropped: HTTP " + std::to_string(c.status) + " \"" +
                               c.reason + "\"" + c.said),
                  !c.kept);
        // The longest delay there is, so a kept replay is certain to be out again by now, and a
        // dropped one had every chance to show itself.
        Run(*client, ServicesServerClient::MAX_RETRY_SECONDS);
        EXPECT_EQ(http.Waiting().size(), c.kept ? 1u : 0u) << "a refused replay is never sent again";
        while (!http.Waiting().empty()) http.Answer(200, Verdict());
        // Hands over the answers just given while the client still exists.
        client->Update(STEP);
    }
}

TEST_F(ServicesServerClientTest, AnUnknownTokenIsForgottenAndThePlayerRegistersAgain) {
    auto client = Client();
    client->SubmitReplay(REPLAY);
    Register(*client);
    client->Update(STEP);
    Answer(*client, 401, R"({"error":"unknown token"})");
    EXPECT_FALSE(store->HasKey(ServicesServerClient::TOKEN_KEY));
    // The 401 costs the token but not the replay. It counts as a failed try, so the new
    // registration waits out the first delay; the extra frame carries the clock past it.
    Run(*client, ServicesServerClient::FIRST_RETRY_SECONDS + STEP);
    const HttpRequest again = Answer(*client, 201, R"({"token":"new-token"})");
    EXPECT_EQ(again.url, std::string(BASE) + "/v1/players");
    client->Update(STEP);
    EXPECT_EQ(HeaderOf(Answer(*client, 200, Verdict()), "Authorization"), "Bearer new-token");
    EXPECT_EQ(client->QueuedCount(), 0u);

    // A ranking read that finds the token unknown is asked again without it, once.
    client->RefreshRanking("total");
    // No delay here: the request without a token goes out in the very Update that handles the 401,
    // as the next Answer finds it waiting. The second 401 must end the matter, or the client would
    // go on asking for as long as the server refused.
    Answer(*client, 401);
    EXPECT_FALSE(store->HasKey(ServicesServerClient::TOKEN_KEY));
    const HttpRequest plain = Answer(*client, 401);
    EXPECT_EQ(HeaderOf(plain, "Authorization"), "");
    EXPECT_TRUE(http.Waiting().empty());
    EXPECT_TRUE(client->RankingOf("total").offline);
}

TEST_F(ServicesServerClientTest, ATakenNameIsRedrawn) {
    auto client = Client();
    client->SubmitReplay(REPLAY);
    client->Update(STEP);
    // The second name goes out in the same Update that takes the 409, without a retry delay,
    // because a taken name is no sign of a server in trouble.
    EXPECT_EQ(Answer(*client, 409, R"({"error":"name taken"})").body, R"({"name":"Piloto 1"})");
    EXPECT_EQ(Answer(*client, 201, R"({"token":"t"})").body, R"({"name":"Piloto 2"})");
    // The name stored is the one the server accepted, not the first one drawn.
    EXPECT_EQ(store->GetString(ServicesServerClient::NAME_KEY), "Piloto 2");
}

TEST_F(ServicesServerClientTest, TheLastRankingSeenStaysOnHandOfflineAndAcrossRuns) {
    const std::string answer = R"({"entries":[{"rank":1,"name":"Lucía","score":9000,"attempts":3,"dealt":true},
                                              {"rank":2,"name":"Piloto 1","score":4200}],
                                   "me":{"rank":2,"name":"Piloto 1","score":4200}})";
    auto client = Client();
    // `known` tells whether a ranking was ever seen for this board, `offline` whether the last
    // attempt to read it failed. A screen needs both to choose between old lines and none.
    EXPECT_FALSE(client->RankingOf("total").known);
    // The request is sent at once, before any Update, and needs no registration: this client has
    // no token.
    client->RefreshRanking("total");
    EXPECT_EQ(Answer(*client, 200, answer).url, std::string(BASE) + "/v1/leaderboard/total");
    ServicesServerClient::Ranking ranking = client->RankingOf("total");
    ASSERT_TRUE(ranking.known);
    EXPECT_FALSE(ranking.offline);
    ASSERT_EQ(ranking.entries.size(), 2u);
    EXPECT_EQ(ranking.entries[0], (ServicesServerClient::Entry{1, "Lucía", 9000, 3, true}));
    EXPECT_EQ(ranking.entries[1], (ServicesServerClient::Entry{2, "Piloto 1", 4200})) << "an older server's line";
    EXPECT_EQ(ranking.me, (ServicesServerClient::Entry{2, "Piloto 1", 4200}));

    // Version has to grow for a failed read as well, because the offline mark is part of what a
    // screen draws.
    const std::uint64_t version = client->Version();
    client->RefreshRanking("total");
    Answer(*client, 0);
    EXPECT_GT(client->Version(), version) << "a screen redraws with the news";
    ranking = client->RankingOf("total");
    EXPECT_TRUE(ranking.offline);
    EXPECT_EQ(ranking.entries.size(), 2u) << "the last ranking seen";

    client = Client();
    // This client has asked for nothing yet, so the two lines come from the store.
    EXPECT_EQ(client->RankingOf("total").entries.size(), 2u);
    // The total has a path of its own, while a level's ranking is asked for with a query.
    client->RefreshRanking("3");
    EXPECT_EQ(Answer(*client, 200, R"({"entries":[],"me":null})").url, std::string(BASE) + "/v1/leaderboard?level=3");
    // An empty list is still a ranking, so it counts as seen, unlike a board that was never read.
    EXPECT_TRUE(client->RankingOf("3").known);
    client->RefreshRanking("total");
    Answer(*client, 200, R"({"entries":"not a list"})");
    EXPECT_TRUE(client->RankingOf("total").offline) << "an answer that is no ranking counts as none";
}

TEST_F(ServicesServerClientTest, AVerifiedReplayBringsTheServersAchievements) {
    auto client = Client();
    std::vector<std::string> unlocked;
    // Only a client with a sink asks for achievements. The first test sets none and counts just
    // its four requests, with no achievements read among them.
    client->SetAchievementSink([&](const std::string& id) { unlocked.push_back(id); });
    client->SubmitReplay(REPLAY);
    Register(*client);
    client->Update(STEP);
    Answer(*client, 200, Verdict(16000));
    // This request is already waiting when the Update that handled the verdict returns. Of the two
    // entries only the one marked unlocked may reach the sink.
    const HttpRequest asked = Answer(*client, 200, R"({"achievements":[{"id":"achievement_beginner","unlocked":true},
                                                                    {"id":"achievement_elementary","unlocked":false}]})");
    EXPECT_EQ(asked.url, std::string(BASE) + "/v1/achievements");
    EXPECT_EQ(HeaderOf(asked, "Authorization"), "Bearer secret-token");
    EXPECT_EQ(unlocked, std::vector<std::string>{"achievement_beginner"});
    EXPECT_TRUE(client->Idle());
}

TEST_F(ServicesServerClientTest, BadReplaysAndADamagedQueueAreNotSent) {
    // One usable item among three. The number and the text with a character outside base64 are
    // dropped one by one, and the good replay beside them stays.
    store->SetString(ServicesServerClient::QUEUE_KEY, R"(["b3JiaXRh", 7, "not*base64"])");
    auto client = Client();
    EXPECT_EQ(client->QueuedCount(), 1u);
    EXPECT_TRUE(log.Contains("a damaged waiting replay is dropped"));
    // Neither an empty replay nor one a single byte over the limit gets into the queue, so the
    // count stays at the one read from the store.
    client->SubmitReplay("");
    client->SubmitReplay(std::string(ServicesServerClient::MAX_REPLAY_BYTES + 1, 'x'));
    EXPECT_EQ(client->QueuedCount(), 1u);
    for (std::size_t i = 0; i < ServicesServerClient::MAX_QUEUED + 3; ++i)
        client->SubmitReplay("r" + std::to_string(i));
    EXPECT_EQ(client->QueuedCount(), ServicesServerClient::MAX_QUEUED) << "the oldest are pushed out";

    // Text that is not even complete JSON costs the queue but must not keep the client from
    // starting.
    store->SetString(ServicesServerClient::QUEUE_KEY, "{");
    client = Client();
    EXPECT_EQ(client->QueuedCount(), 0u);
    EXPECT_TRUE(log.Contains("are not a list"));
}

TEST_F(ServicesServerClientTest, AnAnswerAfterTheClientHasGoneIsDropped) {
    auto client = Client();
    client->RefreshRanking("total");
    // The request is still held by the HTTP client, which lives on, so its answer has to notice
    // that the one who asked is gone.
    client.reset();
    http.Answer(200, R"({"entries":[]})");
    http.DeliverPending();  // must not reach the client that has gone
    // There is nothing to compare: the test passes when the delivery returns.
    SUCCEED();
}

// What a good server answers to each request the client makes.
std::string GoodAnswer(const HttpRequest& r) {
    // Chosen by the end of the address; whatever is not a registration, a replay or an
    // achievements request is answered as a ranking. A board request would get a ranking too, so
    // this suits only tests that ask for no boards.
    if (r.url.ends_with("/v1/players")) return R"({"token":"secret-token","name":"Piloto 1"})";
    if (r.url.ends_with("/v1/replays")) return Verdict();
    if (r.url.ends_with("/v1/achievements"))
        return R"({"total":4200,"achievements":[{"id":"achievement_beginner","threshold":1,"unlocked":true}]})";
    return R"({"entries":[{"rank":1,"name":"Piloto 1","score":4200}],"me":{"rank":1,"name":"Piloto 1","score":4200},
               "around":[]})";
}

// One malformed or unexpected answer, where it is given, and the words the log must hold
// afterwards. Each row becomes a test of its own.
struct Hostile {
    const char* name;
    // The path whose first answer is hostile; every other answer is a good server's.
    const char* path;
    int status;
    std::string body;
    // What the log says of it.
    const char* said;
};

// The rows cover an `error` member that is no text, numbers out of range, members of the wrong
// type, bodies that are no JSON object, and tokens that cannot go into a header.
// 9223372036854775808 is one more than a signed 64-bit number holds and 18446744073709551615 is
// the largest unsigned one: both are valid JSON, and a plain conversion would turn them into
// negative ranks.
const Hostile HOSTILE[] = {
    {"ranking error an object", "/v1/leaderboard/total", 502, R"({"error":{"code":502}})",
     "could not be read (HTTP 502"},
    {"ranking error a number", "/v1/leaderboard/total", 500, R"({"error":7})", "could not be read (HTTP 500"},
    {"ranking error null", "/v1/leaderboard/total", 503, R"({"error":null})", "could not be read (HTTP 503"},
    {"ranking error a list", "/v1/leaderboard/total", 400, R"({"error":["a"]})", "could not be read (HTTP 400"},
    {"ranking rank past 63 bits", "/v1/leaderboard/total", 200,
     R"({"entries":[{"rank":9223372036854775808,"name":"X","score":1}],"me":null})", "entries: item 0: rank: "},
    {"ranking rank past 64 bits", "/v1/leaderboard/total", 200,
     R"({"entries":[],"me":{"rank":18446744073709551615,"name":"X","score":1}})", "me: rank: "},
    {"ranking rank 0", "/v1/leaderboard/total", 200, R"({"entries":[{"rank":0,"name":"X","score":1}]})",
     "rank: 0 is outside 1 to"},
    {"ranking score below 0", "/v1/leaderboard/total", 200, R"({"entries":[{"rank":1,"name":"X","score":-1}]})",
     "score: -1 is outside 0 to"},
    {"ranking attempts below 0", "/v1/leaderboard/total", 200,
     R"({"entries":[{"rank":1,"name":"X","score":1,"attempts":-1}]})", "attempts: -1 is outside 0 to"},
    {"ranking dealt a text", "/v1/leaderboard/total", 200,
     R"({"entries":[{"rank":1,"name":"X","score":1,"dealt":"yes"}]})", "dealt: expected true or false"},
    {"refusal error an object", "/v1/replays", 422, R"({"error":{"code":502}})",
     "submitting a replay failed (HTTP 422"},
    {"refusal error a number", "/v1/replays", 400, R"({"error":7})", "submitting a replay failed (HTTP 400"},
    {"refusal error null", "/v1/replays", 413, R"({"error":null})", "submitting a replay failed (HTTP 413"},
    {"refusal error a list", "/v1/replays", 422, R"({"error":[]})", "submitting a replay failed (HTTP 422"},
    {"a redirect", "/v1/replays", 302, "", "submitting a replay failed (HTTP 302"},
    {"an html page", "/v1/replays", 200, "<html><body>Bienvenido</body></html>",
     "HTTP 200 is not the server's verdict (not a JSON object)"},
    {"no content", "/v1/replays", 204, "", "HTTP 204 is not the server's verdict"},
    {"a verdict missing fields", "/v1/replays", 200, R"({"score":4200})",
     "is not the server's verdict (level: missing)"},
    {"unlocked a text", "/v1/achievements", 200, R"({"achievements":[{"id":"achievement_beginner","unlocked":"yes"}]})",
     "achievements: item 0: unlocked: expected true or false"},
    {"unlocked a number", "/v1/achievements", 200, R"({"achievements":[{"id":"achievement_beginner","unlocked":1}]})",
     "unlocked: expected true or false"},
    {"unlocked null", "/v1/achievements", 200, R"({"achievements":[{"id":"achievement_beginner","unlocked":null}]})",
     "unlocked: expected true or false"},
    {"a token that is no text", "/v1/players", 201, R"({"token":{"a":1}})", "registering failed (the answer is no"},
    {"a token that breaks a header", "/v1/players", 201, "{\"token\":\"t\\r\\nX-Evil: 1\"}", "token: "},
    {"a token past ASCII", "/v1/players", 201, R"({"token":"tö"})", "token: "},
};

// Reuses the client fixture against a server that misbehaves once and then recovers, with the
// table row as the parameter.
class HostileServerTest : public ServicesServerClientTest, public testing::WithParamInterface<Hostile> {
protected:
    // Frames for `seconds`, each request answered as the server would, the hostile one once.
    void Serve(ServicesServerClient& client, double seconds) {
        for (long i = 0; i < std::lround(seconds / STEP); ++i) {
            // Takes however many requests are waiting, none included, where Answer insists on
            // exactly one.
            while (!http.Waiting().empty()) {
                const HttpRequest r = http.Waiting().front();
                // Only the first request whose address ends in the row's path gets the bad answer.
                // The flag then stays set, so the retry of that request meets a good server.
                const bool hostile = !m_hostileSent && r.url.ends_with(GetParam().path);
                m_hostileSent = m_hostileSent || hostile;
                http.Answer(hostile ? GetParam().status : 200, hostile ? GetParam().body : GoodAnswer(r));
            }
            client.Update(STEP);
        }
    }
    bool m_hostileSent = false;
};

// A won replay and "Clasificación" through one hostile answer: it is a logged refusal of that
// answer, never a crash; the win stays queued until the server turns good and is then verified.
TEST_P(HostileServerTest, IsRefusedAndTheWinIsDeliveredOnceTheServerTurnsGood) {
    auto client = Client();
    std::vector<std::string> unlocked;
    client->SetAchievementSink([&](const std::string& id) { unlocked.push_back(id); });
    client->SubmitReplay(REPLAY);
    client->RefreshRanking("total");
    // Five frames take the client through registration, replay and verdict to the achievements
    // answer, so each path in the table has been reached. They are far fewer than the first retry
    // delay, so a request that failed has not been repeated yet.
    Serve(*client, STEP * 5);
    ASSERT_TRUE(m_hostileSent);
    EXPECT_TRUE(log.Contains(GetParam().said)) << testing::PrintToString(log.Entries().back().text);
    // A bad answer to the registration or to the replay leaves the win waiting. The ranking and
    // the achievements are read apart from it, so in those rows the win is already verified and
    // gone from the queue.
    const bool onTheWin =
        std::string_view(GetParam().path) == "/v1/replays" || std::string_view(GetParam().path) == "/v1/players";
    EXPECT_EQ(client->QueuedCount(), onTheWin ? 1u : 0u) << "a bad answer never drops the win";
    EXPECT_FALSE(log.Contains("which is dropped"));
    if (std::string_view(GetParam().path).starts_with("/v1/leaderboard")) {
        EXPECT_TRUE(client->RankingOf("total").offline);
        EXPECT_FALSE(client->RankingOf("total").known) << "no line of a hostile ranking is shown";
    }

    // The frames since the failure count towards the delay as well. That leaves a few after the
    // retry, enough to register and then send the replay in the rows where the registration
    // failed.
    Serve(*client, ServicesServerClient::FIRST_RETRY_SECONDS + STEP);
    EXPECT_EQ(client->QueuedCount(), 0u);
    EXPECT_TRUE(log.Contains("the server verified a replay: score 4200"));
    client->RefreshRanking("total");
    // One frame is enough: the request went out when it was asked for, is answered at the start of
    // the frame and is taken in its Update.
    Serve(*client, STEP);
    const auto ranking = client->RankingOf("total");
    EXPECT_FALSE(ranking.offline);
    EXPECT_EQ(ranking.me, (ServicesServerClient::Entry{1, "Piloto 1", 4200}));
    EXPECT_FALSE(log.Contains("X-Evil")) << "a refused token is never quoted either";
    // The log alone would not show a refused token that was used all the same. A line break inside
    // a header value would end that header and begin another, so each request sent is looked at.
    for (const HttpRequest& r : http.Sent()) EXPECT_NE(HeaderOf(r, "Authorization"), "Bearer t\r\nX-Evil: 1");
}

INSTANTIATE_TEST_SUITE_P(EachAnswer, HostileServerTest, testing::ValuesIn(HOSTILE),
                         [](const testing::TestParamInfo<Hostile>& info) {
                             // Test names may hold only letters, digits and underscores, so any
                             // other character becomes '_': "ranking rank 0" runs as
                             // "ranking_rank_0". The cast is needed because isalnum is undefined
                             // for a negative char. The names in the table must stay distinct
                             // after this change.
                             std::string name = info.param.name;
                             for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// The store's form of a waiting replay, for queues an older build may have left.
std::string Base64(const std::string& bytes) {
    static constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        // Gathers three bytes into 24 bits, with 0 for those past the end. Each byte is taken as
        // unsigned, or one above 127 would spread its sign over the bits before it.
        std::uint32_t bits = 0;
        for (std::size_t k = 0; k < 3; ++k)
            bits = (bits << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // The shifts are 18, 12, 6 and 0, six bits to a digit. A group of n bytes fills n + 1
        // digits and the rest become '=': one byte gives two digits and two signs, three bytes
        // give four digits.
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? DIGITS[(bits >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

TEST_F(ServicesServerClientTest, AFullQueueDropsTheOldestLostPlayFirstAndSaysSoOnce) {
    struct Case {
        const char* name;
        // "w" a win, "l" a loss, oldest first; one more than the queue holds.
        std::string plays;
        // The play gone, by its place in `plays`.
        std::size_t dropped;
    };
    // Each row has 21 plays for a queue of 20. While there is a loss the oldest loss goes, even
    // with older wins before it: place 7 in the second row, and place 2, not 19, in the last. In
    // the third row the play just handed over is the only loss and goes itself. With wins alone
    // the oldest, place 0, goes.
    const Case cases[] = {{"all wins", std::string(ServicesServerClient::MAX_QUEUED + 1, 'w'), 0},
                          {"one loss among wins", std::string(7, 'w') + "l" + std::string(13, 'w'), 7},
                          {"a new loss", std::string(ServicesServerClient::MAX_QUEUED, 'w') + "l", 20},
                          {"two losses", "wwlwwwwwwwwwwwwwwwwlw", 2}};
    // The client learns what counts as a win from this callback; in these plays the first letter
    // says it.
    auto isWin = [](const std::string& replay) { return replay.starts_with("w"); };
    for (const Case& c : cases) {
        ASSERT_EQ(c.plays.size(), ServicesServerClient::MAX_QUEUED + 1) << c.name;
        // Three bytes each, so that each is four digits in the store.
        std::vector<std::string> replays;
        nlohmann::json stored = nlohmann::json::array();
        for (std::size_t i = 0; i < c.plays.size(); ++i) {
            // The letter and a two-digit place, such as "l07", make each play unlike the others,
            // so the order of sending and the gap can be checked.
            replays.push_back(c.plays[i] + std::string(i < 10 ? "0" : "") + std::to_string(i));
            stored.push_back(Base64(replays.back()));
        }
        const std::string said =
            std::string("the oldest are dropped unsent: 1 ") + (c.plays[c.dropped] == 'l' ? "lost play" : "win");
        // Handed over one at a time, and as a queue of 21 left in the store.
        for (bool fromStore : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fromStore ? ", from the store" : ", handed over"));
            store = engine::SettingsStore::OpenInMemory(log);
            log.Clear();
            // Read from the store, the queue is over its limit before anything is submitted, so
            // the client has to shorten it while it is being built.
            if (fromStore) store->SetString(ServicesServerClient::QUEUE_KEY, stored.dump());
            ServicesServerClient client({.baseUrl = BASE, .isWin = isWin, .isLevel = NoLevel}, http, *store, log);
            if (!fromStore) {
                for (const std::string& r : replays) client.SubmitReplay(r);
            }
            EXPECT_EQ(client.QueuedCount(), ServicesServerClient::MAX_QUEUED);
            std::size_t lines = 0;
            // Counted and not just searched for, because Contains would also pass if the line were
            // written twice.
            for (const auto& e : log.Entries()) lines += e.text.find("dropped unsent") != std::string::npos;
            EXPECT_EQ(lines, 1u);
            EXPECT_TRUE(log.Contains(said));
            // What is left goes out oldest first, the dropped one never.
            store->SetString(ServicesServerClient::TOKEN_KEY, "t");
            // The first client never ran an Update and has sent nothing. This one reads the
            // shortened queue back from the store, which shows that the drop was saved, and with a
            // token already there its first request is a replay and not a registration.
            ServicesServerClient next({.baseUrl = BASE, .isWin = isWin, .isLevel = NoLevel}, http, *store, log);
            for (std::size_t i = 0; i < replays.size(); ++i) {
                if (i == c.dropped) continue;
                next.Update(STEP);
                EXPECT_EQ(Answer(next, 200, Verdict()).body, replays[i]);
            }
            EXPECT_EQ(next.QueuedCount(), 0u);
        }
    }
}

TEST_F(ServicesServerClientTest, TheReplayOnItsWayIsNeverTheOneAFullQueueDrops) {
    auto client = Client();
    client->SubmitReplay(REPLAY);
    Register(*client);
    client->Update(STEP);
    ASSERT_EQ(http.Waiting().size(), 1u);
    // One replay on its way and 20 more make 21. The oldest is REPLAY, but its answer is still to
    // come and would then belong to a play no longer in the queue, so r0, the next oldest, goes
    // instead.
    for (std::size_t i = 0; i < ServicesServerClient::MAX_QUEUED; ++i) client->SubmitReplay("r" + std::to_string(i));
    EXPECT_TRUE(log.Contains("the oldest are dropped unsent: 1 win"));
    Answer(*client, 200, Verdict());
    // Starts at 1 because r0 was dropped: r1 to r19 follow in the order they were handed over.
    for (std::size_t i = 1; i < ServicesServerClient::MAX_QUEUED; ++i) {
        client->Update(STEP);
        EXPECT_EQ(Answer(*client, 200, Verdict()).body, "r" + std::to_string(i)) << "r0 went, and REPLAY was sent";
    }
    EXPECT_EQ(client->QueuedCount(), 0u);
}

// A deal as the server answers it (docs/services.md).
std::string Deal(int level, long deal, const std::string& seed) {
    // The seed travels as decimal text: it may use all 64 bits, and many JSON readers keep large
    // numbers only roughly.
    return nlohmann::json{{"level", level}, {"deal", deal}, {"seed", seed}, {"attempts", 2}}.dump();
}
// `after` is the number of the last deal this player had for the level, or 0 if there was none.
// The server can tell from it whether a new board is due.
std::string DealAsked(int level, long after) { return nlohmann::json{{"level", level}, {"after", after}}.dump(); }

TEST_F(ServicesServerClientTest, ADealIsAskedOnceRegisteredHeldPerLevelTakenOnceAndItsPlayReportedFirst) {
    testing_support::TempDir dir;
    store = engine::SettingsStore::Open(dir.Path(), log);
    levels = true;
    // The level the client wants a board for without being told; where this key is missing, as in
    // the next test, it asks for level 1.
    store->SetInt("LevelIndex", 2);
    auto client = Client();
    // The player's next level wants a board: the client registers for it.
    Register(*client);
    client->Update(STEP);
    const HttpRequest asked = Answer(*client, 200, Deal(2, 7, "18446744073709551615"));
    EXPECT_EQ(asked.url, std::string(BASE) + "/v1/deals");
    EXPECT_EQ(asked.body, DealAsked(2, 0));
    EXPECT_EQ(HeaderOf(asked, "Authorization"), "Bearer secret-token");
    // The board is stored with its seed as soon as it arrives, so that it is still held in a later
    // run.
    EXPECT_EQ(store->GetString("Services.Deal.2"), R"({"deal":7,"seed":"18446744073709551615"})");
    Run(*client, 1);
    EXPECT_TRUE(http.Waiting().empty()) << "one board a level";
    EXPECT_TRUE(client->Idle());

    const auto taken = client->TakeDeal(2);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->deal, 7);
    // The largest unsigned 64-bit value, which would come back changed if the seed passed through
    // a signed or floating-point number on the way.
    EXPECT_EQ(taken->seed, 18446744073709551615ULL);
    EXPECT_FALSE(client->TakeDeal(2)) << "a board deals one play";
    // Committed as it was taken: a game killed now finds no seed to play again.
    auto reopened = engine::SettingsStore::Open(dir.Path(), log);
    // The seed is gone but the deal's number stays, because the next request for this level has to
    // name it as `after`.
    EXPECT_EQ(reopened->GetString("Services.Deal.2"), R"({"deal":7})");
    reopened.reset();

    // A level loaded without a board asks one for its next attempt; the level in play on its
    // board waits for its play to be reported.
    EXPECT_FALSE(client->TakeDeal(5));
    EXPECT_TRUE(log.Contains("level 5 has no dealt board; this play does not rank"));
    client->Update(STEP);
    // LevelIndex still says 2, so it is the TakeDeal that found nothing which makes the client ask
    // for level 5.
    EXPECT_EQ(Answer(*client, 200, Deal(5, 1, "3")).body, DealAsked(5, 0));
    Run(*client, 1);
    EXPECT_TRUE(http.Waiting().empty()) << "no board for level 2 while its play goes on";

    // The order matters: EndPlay frees level 2 to ask for its next board, and by then the replay
    // is already in the queue and so goes out before that request.
    client->SubmitReplay("the loss on deal 7");
    client->EndPlay();
    client->Update(STEP);
    EXPECT_EQ(Answer(*client, 200, Verdict()).body, "the loss on deal 7") << "the play is reported first";
    client->Update(STEP);
    EXPECT_EQ(Answer(*client, 200, Deal(2, 8, "11")).body, DealAsked(2, 7)) << "then the next board, after it";
    EXPECT_EQ(client->DealOf(2)->seed, 11u);
}

TEST_F(ServicesServerClientTest, ADealAnswerThatIsNoNewBoardIsNotHeld) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        const char* said;
        // What the next request is, once the delay has passed: none, the same deal, a registration.
        const char* next;
    };
    // The store names deal 4 as the last one, so an answer must bring a higher number to count as
    // a new board: 4 is refused and 5 would do. 18446744073709551616 is one more than 64 bits can
    // hold. The last column separates failures that are tried again from the 400, which is final
    // for that level.
    const Case cases[] = {
        {"no answer", 0, "", "asking a board for level 1 failed", "/v1/deals"},
        {"a server error", 503, R"({"error":"busy"})", "failed (HTTP 503", "/v1/deals"},
        {"the deal already held", 200, Deal(1, 4, "9"), "deal 4 is not newer than deal 4", "/v1/deals"},
        {"another level", 200, Deal(2, 5, "9"), "the deal is for level 2", "/v1/deals"},
        {"a negative seed", 200, Deal(1, 5, "-1"), "seed: \"-1\" is not the decimal text", "/v1/deals"},
        {"a seed past 64 bits", 200, Deal(1, 5, "18446744073709551616"), "is not the decimal text", "/v1/deals"},
        {"a seed as a number", 200, R"({"level":1,"deal":5,"seed":9,"attempts":0})", "seed: ", "/v1/deals"},
        {"no attempts", 200, R"({"level":1,"deal":5,"seed":"9"})", "attempts: missing", "/v1/deals"},
        {"an unknown token", 401, R"({"error":"unknown token"})", "registers again", "/v1/players"},
        {"a refusal", 400, R"({"error":"no such level"})", "deals no board for level 1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = engine::SettingsStore::OpenInMemory(log);
        log.Clear();
        levels = true;
        // The token spares the case a registration. The deal below has a number but no seed, as
        // after a play, so the client holds no board and asks for one after deal 4.
        store->SetString(ServicesServerClient::TOKEN_KEY, "secret-token");
        store->SetString("Services.Deal.1", R"({"deal":4})");
        auto client = Client();
        client->Update(STEP);
        EXPECT_EQ(Answer(*client, c.status, c.body).body, DealAsked(1, 4));
        EXPECT_TRUE(log.Contains(c.said)) << log.Entries().back().text;
        EXPECT_FALSE(client->DealOf(1));
        // One first delay and a frame, the same for all rows, since each of these failures is the
        // client's first.
        Run(*client, ServicesServerClient::FIRST_RETRY_SECONDS + STEP);
        if (!c.next) {
            EXPECT_TRUE(http.Waiting().empty()) << "a level refused is not asked again";
            continue;
        }
        ASSERT_EQ(http.Waiting().size(), 1u);
        // A retry names the same deal: the server answers its latest board again.
        const HttpRequest again = http.Waiting().at(0);
        EXPECT_TRUE(again.url.ends_with(c.next)) << again.url;
        if (again.url.ends_with("/v1/deals")) {
            EXPECT_EQ(again.body, DealAsked(1, 4));
            // The same client now gets a good board and holds it, so the refused answer has left
            // nothing behind that stands in its way.
            Answer(*client, 200, Deal(1, 5, "9"));
            EXPECT_EQ(client->DealOf(1)->deal, 5);
        }
        while (http.Answer(0)) client->Update(STEP);
    }
}

TEST(ServicesServerAddressTest, OnlyAnHttpAddressOfAHostIsTaken) {
    struct Case {
        const char* url;
        bool taken;
    };
    // What is taken is a scheme, a host and perhaps a port. The client puts "/v1/..." straight
    // after the address, so a path or a query in it would end up in the middle of each request. A
    // user name, a space, an empty host and a missing scheme are refused too. The brackets of an
    // IPv6 host keep its colons apart from the one before the port.
    const Case cases[] = {{"http://127.0.0.1:8787", true},
                          {"https://scores.example.org", true},
                          {"http://[::1]:8787", true},
                          {"ftp://127.0.0.1", false},
                          {"http://", false},
                          {"http://host/v1", false},
                          {"http://host?x=1", false},
                          {"http://user@host", false},
                          {"127.0.0.1:8787", false},
                          {"http://host name", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(ServicesServerClient::IsServerAddress(c.url), c.taken) << c.url;
    }
}

}  // namespace
