/*
 * Runs the curl-backed client against a loopback server in the same process and checks what the
 * completion receives. AnswerOf drives most of the tests: it sends one request, then calls
 * DeliverPending between short sleeps until the callback has stored a response. The failures tried
 * here arrive the same way as an answer, with status 0, so one path serves both. The last test
 * sends directly instead, because it destroys the client while its request is still open.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "engine/platform/CurlHttpClient.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using engine::CurlHttpClient;
using engine::HttpResponse;
using testing_support::LoopbackHttpServer;

// Frames until the answer has been delivered; a bound only against a hang, never a measure.
std::optional<HttpResponse> AnswerOf(CurlHttpClient& http, engine::HttpRequest request) {
    std::optional<HttpResponse> got;
    http.Send(std::move(request), [&](const HttpResponse& r) { got = r; });
    http.DeliverPending();
    // At 5 ms a round the bound comes to 15 s or more, above the longest timeout a caller sets,
    // which is 10 s. If it runs out, the empty optional trips the caller's ASSERT_TRUE.
    for (int i = 0; i < 3000 && !got; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        http.DeliverPending();
    }
    return got;
}

TEST(CurlHttpClientTest, SendsTheRequestAndHandsTheAnswerOverAtDeliverPending) {
    LoopbackHttpServer server(LoopbackHttpServer::Answer(201, R"({"token":"t"})"));
    CurlHttpClient http;
    // The explicit length of 7 keeps the zero byte and the one after it; built from the literal
    // alone, the string would stop at "bytes".
    const std::string body = std::string("bytes\0\xff", 7);
    const auto got = AnswerOf(http, {.method = "POST",
                                     .url = server.Url() + "/v1/players",
                                     .headers = {{"Authorization", "Bearer abc"}},
                                     .body = body});
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 201);
    EXPECT_EQ(got->body, R"({"token":"t"})");
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string request = server.Requests()[0];
    EXPECT_TRUE(request.starts_with("POST /v1/players HTTP/1.1\r\n")) << request;
    EXPECT_NE(request.find("Authorization: Bearer abc\r\n"), std::string::npos) << request;
    EXPECT_TRUE(request.ends_with("\r\n\r\n" + body)) << request;
}

TEST(CurlHttpClientTest, ReadsTheSecondsOfRetryAfter) {
    struct Case {
        const char* header;
        int seconds;
    };
    // The header name matches in either case and spaces round the number are ignored; a date or a
    // missing header gives 0.
    const Case cases[] = {{"Retry-After: 5\r\n", 5},
                          {"retry-after:  120 \r\n", 120},
                          {"Retry-After: Wed, 21 Oct 2026 07:28:00 GMT\r\n", 0},
                          {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        LoopbackHttpServer server(std::string("HTTP/1.1 503 Service Unavailable\r\n") + c.header +
                                  "Content-Length: 2\r\nConnection: close\r\n\r\n{}");
        CurlHttpClient http;
        const auto got = AnswerOf(http, {.url = server.Url() + "/v1/replays"});
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, 503);
        EXPECT_EQ(got->retryAfterSeconds, c.seconds);
    }
}

TEST(CurlHttpClientTest, NoAnswerIsStatusZeroWithTheReason) {
    struct Case {
        const char* name;
        std::string answer;
        double timeout;
    };
    // An empty answer keeps the server silent, so the 0.2 s timeout ends the first request; the
    // second answer is one byte over the cap.
    const Case cases[] = {
        {"a silent server past the timeout", "", 0.2},
        {"an answer over the size cap",
         LoopbackHttpServer::Answer(200, std::string(engine::HttpClient::MAX_ANSWER_BYTES + 1, 'x')), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server(c.answer);
        CurlHttpClient http;
        const auto got = AnswerOf(http, {.url = server.Url() + "/v1/health", .timeoutSeconds = c.timeout});
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, 0);
        EXPECT_FALSE(got->error.empty());
    }
    // No server at all: the port of a server that has gone.
    std::string url;
    {
        LoopbackHttpServer gone("");
        url = gone.Url();
    }
    CurlHttpClient http;
    const auto got = AnswerOf(http, {.url = url + "/v1/health"});
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 0);
    EXPECT_FALSE(got->error.empty());
}

TEST(CurlHttpClientTest, OnlyHttpAddressesAreFollowed) {
    CurlHttpClient http;
    const auto got = AnswerOf(http, {.url = "file:///etc/passwd"});
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 0);
    EXPECT_TRUE(got->body.empty());
}

TEST(CurlHttpClientTest, GoingAwayCutsARequestShortAndRunsNoCompletion) {
    LoopbackHttpServer server("");
    bool ran = false;
    {
        CurlHttpClient http;
        // A timeout of 600 s cannot end the request first, and the loop below waits until the
        // server has it, so the client is destroyed with the request open.
        http.Send({.url = server.Url() + "/v1/health", .timeoutSeconds = 600},
                  [&](const HttpResponse&) { ran = true; });
        while (server.Requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(ran);
}

}  // namespace
