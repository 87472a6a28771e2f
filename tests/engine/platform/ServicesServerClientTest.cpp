/*
 * Tests the services client with a recording HTTP fake, so that each test plays the server by
 * hand. A call on the client or one of its Update frames sends a request, the test answers it with
 * a status and a body, and a further Update handles that answer. A submitted replay waits in a
 * saved queue until the player is registered and has a token, then goes out with that token. The
 * store and the fake belong to the fixture and outlive a client, so building a second client on
 * the same store stands for the next run of the game.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/RecordingHttpClient.h"
#include "engine/platform/ServicesServerClient.h"
#include "engine/platform/SettingsStore.h"
#include "tests/support/TempAssets.h"

namespace {

using engine::HttpRequest;
using engine::ServicesServerClient;

constexpr double STEP = 1.0 / 60;
constexpr const char* BASE = "http://127.0.0.1:8787";
// Any byte must reach the server as it was written.
const std::string REPLAY = std::string("orbita-replay\n\0\xff\x01", 17);

// Gives the first header whose name matches exactly, case included. A missing header and an empty
// one both come back as "", which the check for a request without a token relies on.
std::string HeaderOf(const HttpRequest& r, const std::string& name) {
    for (const auto& [n, v] : r.headers) {
        if (n == name) return v;
    }
    return "";
}

class ServicesServerClientTest : public testing::Test {
protected:
    void SetUp() override { log.SetEcho(false); }

    std::unique_ptr<ServicesServerClient> Client() {
        // The name counter belongs to the fixture, so a test sees "Piloto 1", then "Piloto 2",
        // even across clients. The client is handed the current store, and the tests that replace
        // the store do so while no client exists.
        auto client = std::make_unique<ServicesServerClient>(
            engine::ServicesServerConfig{.baseUrl = BASE,
                                         .drawName = [this] { return "Piloto " + std::to_string(++names); }},
            http, *store, log);
        return client;
    }
    // Frames at the fixed step for `seconds`, the answers delivered in each.
    void Run(ServicesServerClient& client, double seconds) {
        // Rounding keeps a quotient that lands just under a whole number from losing a frame: 5 s
        // must give 300 frames, not 299.
        for (long i = 0; i < std::lround(seconds / STEP); ++i) client.Update(STEP);
    }
    // Answers the one waiting request, and runs the frame that handles the answer.
    HttpRequest Answer(ServicesServerClient& client, int status, const std::string& body = "") {
        // Exactly one request may be waiting, so each use of this helper also checks that the
        // client has not sent two at once.
        EXPECT_EQ(http.Waiting().size(), 1u);
        // Copied before answering, because an answered request leaves the waiting list.
        const HttpRequest asked = http.Waiting().at(0);
        http.Answer(status, body);
        client.Update(STEP);
        return asked;
    }
    // Needs something queued beforehand, since the client asks for nothing while it has nothing to
    // send. The first Update sends the registration and Answer hands over the token.
    void Register(ServicesServerClient& client) {
        client.Update(STEP);
        const HttpRequest r = Answer(client, 201, R"({"token":"secret-token"})");
        ASSERT_EQ(r.url, std::string(BASE) + "/v1/players");
    }

    // Declared before the store, whose initialiser takes it; members are built in the order of
    // declaration.
    engine::Log log;
    std::unique_ptr<engine::SettingsStore> store = engine::SettingsStore::OpenInMemory(log);
    engine::RecordingHttpClient http;
    int names = 0;
};

TEST_F(ServicesServerClientTest, RegistersOnceAndSendsEveryReplayWithTheKeptToken) {
    auto client = Client();
    client->Update(STEP);
    EXPECT_TRUE(http.Sent().empty()) << "nothing is asked before there is something to send";

    client->SubmitReplay(REPLAY);
    client->SubmitReplay("second");
    client->Update(STEP);
    // Two replays are queued, yet the registration is the one request waiting: replays are held
    // back until there is a token.
    const HttpRequest registering = Answer(*client, 201, R"({"token":"secret-token"})");
    EXPECT_EQ(registering.method, "POST");
    EXPECT_EQ(registering.url, std::string(BASE) + "/v1/players");
    EXPECT_EQ(registering.body, R"({"name":"Piloto 1"})");
    EXPECT_EQ(store->GetString(ServicesServerClient::TOKEN_KEY), "secret-token");
    EXPECT_EQ(store->GetString(ServicesServerClient::NAME_KEY), "Piloto 1");

    // The replays leave in the order of submission, and the second is not sent until the first has
    // been answered.
    for (const std::string& replay : {REPLAY, std::string("second")}) {
        client->Update(STEP);
        const HttpRequest sent = Answer(*client, 200, R"({"score":4200,"stars":3})");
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
    EXPECT_EQ(Answer(*client, 200, "{}").url, std::string(BASE) + "/v1/replays");
    // One registration and three replays. No achievement sink is set here, so a verified replay
    // brings no request for achievements.
    EXPECT_EQ(http.Sent().size(), 4u);
}

TEST_F(ServicesServerClientTest, WaitingReplaysSurviveARestartByteForByte) {
    testing_support::TempDir dir;
    store = engine::SettingsStore::Open(dir.Path(), log);
    auto client = Client();
    client->SubmitReplay(REPLAY);
    client->SubmitReplay("second");
    client->Update(STEP);
    // Status 0 fails the registration, and both replays stay in the queue.
    Answer(*client, 0);  // no server
    client.reset();
    store.reset();  // the game is closed, or killed: the queue was saved at the submission

    store = engine::SettingsStore::Open(dir.Path(), log);
    client = Client();
    EXPECT_EQ(client->QueuedCount(), 2u);
    // The new client registers on its first frame, so no wait left over from the failed answer is
    // carried into the next run.
    Register(*client);
    client->Update(STEP);
    EXPECT_EQ(Answer(*client, 200).body, REPLAY);
    client->Update(STEP);
    EXPECT_EQ(Answer(*client, 200).body, "second");
    // Once the last replay has gone, the key is removed from the store and no empty list is left
    // behind.
    EXPECT_FALSE(store->HasKey(ServicesServerClient::QUEUE_KEY));
}

TEST_F(ServicesServerClientTest, RetriesWaitLongerEachTimeUpToTheBound) {
    auto client = Client();
    client->SubmitReplay(REPLAY);
    Register(*client);
    client->Update(STEP);
    // The delay doubles from 5 s; after 160 s the next would be 320 s, so it is held at 300 s from
    // there on.
    const double expected[] = {5, 10, 20, 40, 80, 160, 300, 300, 300};
    for (double delay : expected) {
        SCOPED_TRACE(delay);
        Answer(*client, 503);
        EXPECT_EQ(client->RetryDelay(), delay);
        // For 5 s this runs 299 frames, in which nothing may be sent. The two frames after it must
        // bring the request, with one to spare for rounding in the summed steps.
        Run(*client, delay - STEP);
        EXPECT_TRUE(http.Waiting().empty()) << "not before the delay";
        Run(*client, 2 * STEP);
        EXPECT_EQ(http.Waiting().size(), 1u) << "tried again once the delay has passed";
    }
    Answer(*client, 200);
    EXPECT_EQ(client->RetryDelay(), 0) << "a success starts the delays anew";
    EXPECT_EQ(client->QueuedCount(), 0u);
}

TEST_F(ServicesServerClientTest, ARefusalDropsTheReplayAndAnUnreachableServerKeepsIt) {
    struct Case {
        int status;
        bool kept;
    };
    // With no answer, a server error, 408 or 429 the same replay may still succeed later, so it is
    // kept. The other 4xx statuses here are verdicts on the replay itself. An unknown token, 401,
    // has a test of its own.
    const Case cases[] = {{0, true},    {500, true},  {503, true},  {408, true},  {429, true},
                          {400, false}, {403, false}, {409, false}, {413, false}, {422, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // A fresh store for each case, as a token kept from the last one would skip the
        // registration that Register expects.
        store = engine::SettingsStore::OpenInMemory(log);
        log.Clear();
        auto client = Client();
        client->SubmitReplay(REPLAY);
        Register(*client);
        client->Update(STEP);
        Answer(*client, c.status, R"({"error":"the replay does not reach its score"})");
        EXPECT_EQ(client->QueuedCount(), c.kept ? 1u : 0u);
        // The log line carries the status and the text of the answer's "error" field. For a kept
        // replay it must be absent.
        EXPECT_EQ(log.Contains("refused a replay, which is dropped: HTTP " + std::to_string(c.status) +
                               " \"the replay does not reach its score\""),
                  !c.kept);
        // Long enough for the first retry to fall due, so a kept replay is waiting again by the
        // end, still unanswered.
        Run(*client, ServicesServerClient::MAX_RETRY_SECONDS);
        EXPECT_EQ(http.Waiting().size(), c.kept ? 1u : 0u) << "a refused replay is never sent again";
        while (!http.Waiting().empty()) http.Answer(200);
        // The fake is shared by the cases, so nothing may be left waiting in it: the next case's
        // Answer counts on a single request.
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
    // The replay is still queued, and the new registration waits out the first retry delay before
    // it goes.
    Run(*client, ServicesServerClient::FIRST_RETRY_SECONDS + STEP);
    const HttpRequest again = Answer(*client, 201, R"({"token":"new-token"})");
    EXPECT_EQ(again.url, std::string(BASE) + "/v1/players");
    client->Update(STEP);
    EXPECT_EQ(HeaderOf(Answer(*client, 200), "Authorization"), "Bearer new-token");
    EXPECT_EQ(client->QueuedCount(), 0u);

    // A ranking read that finds the token unknown is asked again without it, once.
    client->RefreshRanking("total");
    Answer(*client, 401);
    EXPECT_FALSE(store->HasKey(ServicesServerClient::TOKEN_KEY));
    // No Update is called in between: the frame that handled the 401 has already asked again. The
    // second 401 ends it, and the ranking is marked offline.
    const HttpRequest plain = Answer(*client, 401);
    EXPECT_EQ(HeaderOf(plain, "Authorization"), "");
    EXPECT_TRUE(http.Waiting().empty());
    EXPECT_TRUE(client->RankingOf("total").offline);
}

TEST_F(ServicesServerClientTest, ATakenNameIsRedrawn) {
    auto client = Client();
    client->SubmitReplay(REPLAY);
    client->Update(STEP);
    // A 409 on a registration draws the next name and asks again within the same frame, unlike a
    // 409 on a replay, which drops the replay.
    EXPECT_EQ(Answer(*client, 409, R"({"error":"name taken"})").body, R"({"name":"Piloto 1"})");
    EXPECT_EQ(Answer(*client, 201, R"({"token":"t"})").body, R"({"name":"Piloto 2"})");
    EXPECT_EQ(store->GetString(ServicesServerClient::NAME_KEY), "Piloto 2");
}

TEST_F(ServicesServerClientTest, TheLastRankingSeenStaysOnHandOfflineAndAcrossRuns) {
    const std::string answer = R"({"entries":[{"rank":1,"name":"Lucía","score":9000},
                                              {"rank":2,"name":"Piloto 1","score":4200}],
                                   "me":{"rank":2,"name":"Piloto 1","score":4200}})";
    auto client = Client();
    EXPECT_FALSE(client->RankingOf("total").known);
    // The request goes out at once and needs no registration first; this player has no token yet.
    client->RefreshRanking("total");
    EXPECT_EQ(Answer(*client, 200, answer).url, std::string(BASE) + "/v1/leaderboard/total");
    ServicesServerClient::Ranking ranking = client->RankingOf("total");
    ASSERT_TRUE(ranking.known);
    EXPECT_FALSE(ranking.offline);
    ASSERT_EQ(ranking.entries.size(), 2u);
    EXPECT_EQ(ranking.entries[0], (ServicesServerClient::Entry{1, "Lucía", 9000}));
    EXPECT_EQ(ranking.me, (ServicesServerClient::Entry{2, "Piloto 1", 4200}));

    const std::uint64_t version = client->Version();
    client->RefreshRanking("total");
    Answer(*client, 0);
    EXPECT_GT(client->Version(), version) << "a screen redraws with the news";
    ranking = client->RankingOf("total");
    EXPECT_TRUE(ranking.offline);
    EXPECT_EQ(ranking.entries.size(), 2u) << "the last ranking seen";

    // A new client on the same store shows the saved ranking before it has asked for anything.
    client = Client();
    EXPECT_EQ(client->RankingOf("total").entries.size(), 2u);
    client->RefreshRanking("3");
    // A level is asked for by query, while "total" has a path of its own. An empty list with a
    // null "me" is still a known ranking.
    EXPECT_EQ(Answer(*client, 200, R"({"entries":[],"me":null})").url, std::string(BASE) + "/v1/leaderboard?level=3");
    EXPECT_TRUE(client->RankingOf("3").known);
    client->RefreshRanking("total");
    Answer(*client, 200, R"({"entries":"not a list"})");
    EXPECT_TRUE(client->RankingOf("total").offline) << "an answer that is no ranking counts as none";
}

TEST_F(ServicesServerClientTest, AVerifiedReplayBringsTheServersAchievements) {
    auto client = Client();
    std::vector<std::string> unlocked;
    client->SetAchievementSink([&](const std::string& id) { unlocked.push_back(id); });
    client->SubmitReplay(REPLAY);
    Register(*client);
    client->Update(STEP);
    Answer(*client, 200, R"({"score":16000})");
    // With a sink set, the frame that handles the verified replay also asks for the achievements.
    // Only ids marked as unlocked reach the sink.
    const HttpRequest asked = Answer(*client, 200, R"({"achievements":[{"id":"achievement_beginner","unlocked":true},
                                                                    {"id":"achievement_elementary","unlocked":false}]})");
    EXPECT_EQ(asked.url, std::string(BASE) + "/v1/achievements");
    EXPECT_EQ(HeaderOf(asked, "Authorization"), "Bearer secret-token");
    EXPECT_EQ(unlocked, std::vector<std::string>{"achievement_beginner"});
    EXPECT_TRUE(client->Idle());
}

TEST_F(ServicesServerClientTest, BadReplaysAndADamagedQueueAreNotSent) {
    // The saved queue is a list of base64 strings. The number and the text with a "*" are dropped
    // one by one, and the first entry stays.
    store->SetString(ServicesServerClient::QUEUE_KEY, R"(["b3JiaXRh", 7, "not*base64"])");
    auto client = Client();
    EXPECT_EQ(client->QueuedCount(), 1u);
    EXPECT_TRUE(log.Contains("a damaged waiting replay is dropped"));
    client->SubmitReplay("");
    client->SubmitReplay(std::string(ServicesServerClient::MAX_REPLAY_BYTES + 1, 'x'));
    EXPECT_EQ(client->QueuedCount(), 1u);
    // With the one already waiting, MAX_QUEUED + 4 replays have come in, so four must go to stay
    // at the limit.
    for (std::size_t i = 0; i < ServicesServerClient::MAX_QUEUED + 3; ++i)
        client->SubmitReplay("r" + std::to_string(i));
    EXPECT_EQ(client->QueuedCount(), ServicesServerClient::MAX_QUEUED) << "the oldest are pushed out";

    // Text that does not parse as a list at all costs the whole queue, and the client starts
    // empty.
    store->SetString(ServicesServerClient::QUEUE_KEY, "{");
    client = Client();
    EXPECT_EQ(client->QueuedCount(), 0u);
    EXPECT_TRUE(log.Contains("are not a list"));
}

TEST_F(ServicesServerClientTest, AnAnswerAfterTheClientHasGoneIsDropped) {
    auto client = Client();
    client->RefreshRanking("total");
    client.reset();
    http.Answer(200, R"({"entries":[]})");
    http.DeliverPending();  // must not reach the client that has gone
    // There is no value to compare: getting this far after the delivery is the result.
    SUCCEED();
}

TEST(ServicesServerAddressTest, OnlyAnHttpAddressOfAHostIsTaken) {
    struct Case {
        const char* url;
        bool taken;
    };
    // An address is a scheme, a host and perhaps a port, because the client appends paths such as
    // "/v1/players" itself. A path, a query, a user name or a space is refused, as is a missing
    // scheme.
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
