// The request parser on bytes alone: what it reads, what it waits for, what it refuses before
// reading a body.

#include <gtest/gtest.h>

#include "server/HttpRequestParser.h"

namespace server_test {
namespace {

using server::HttpRequestParser;
using server::ParsedRequest;
using State = ParsedRequest::State;

// Caps of 256 bytes for the head and 1000 for the body. One constant parser serves all the tests,
// since each call is given the whole input from its first byte.
const HttpRequestParser PARSER(256, 1000);

// Blank lines ahead of a request count against the head's cap: 150 of them are 300 bytes, past
// 256, and are refused though no request line ever came.
std::string EmptyLines(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += "\r\n";
    return lines;
}

TEST(HttpRequestParserTest, ReadsTheTargetHeadersAndBodyAndStopsWhereTheNextRequestBegins) {
    const std::string first =
        "POST /v1/a%20b?level=3&name=Ana+Mar%C3%ADa&level=9&flag HTTP/1.1\r\n"
        "Host: x\r\ncontent-length: 5\r\nX-Twice: a\r\nX-Twice: b\r\n\r\nhello";
    // A second request follows in the same input, so `consumed` must stop at the end of the first,
    // where the caller would parse next.
    const ParsedRequest parsed = PARSER.Parse(first + "GET / HTTP/1.1\r\n\r\n");
    ASSERT_EQ(parsed.state, State::Complete);
    EXPECT_EQ(parsed.consumed, first.size());
    EXPECT_EQ(parsed.request.method, "POST");
    EXPECT_EQ(parsed.request.path, "/v1/a b");
    // The first of two equal names wins, so level is 3 and not 9. A name without '=' gets an empty
    // value, and %C3%AD is the UTF-8 form of í.
    EXPECT_EQ(parsed.request.query,
              (std::map<std::string, std::string>{{"level", "3"}, {"name", "Ana María"}, {"flag", ""}}));
    EXPECT_EQ(parsed.request.Header("Content-Length"), "5");
    // Header names match in any case, and repeated ones are joined with a comma in the order they
    // came.
    EXPECT_EQ(parsed.request.Header("x-twice"), "a, b");
    EXPECT_EQ(parsed.request.body, "hello");
    EXPECT_TRUE(parsed.keepAlive);
}

TEST(HttpRequestParserTest, WaitsForTheWholeHeadAndBody) {
    for (const std::string input :
         {"", "GET / HTTP/1.1\r\nHost: x\r\n", "POST / HTTP/1.1\r\nContent-Length: 4\r\n\r\nabc"}) {
        EXPECT_EQ(PARSER.Parse(input).state, State::Incomplete) << input;
    }
    const std::string head = "POST / HTTP/1.1\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n";
    const ParsedRequest waiting = PARSER.Parse(head);
    EXPECT_EQ(waiting.state, State::Incomplete);
    EXPECT_TRUE(waiting.expectsContinue);
    // Even while incomplete, `consumed` gives the full size the request will have: the head plus
    // the four bytes still to come.
    EXPECT_EQ(waiting.consumed, head.size() + 4);
}

TEST(HttpRequestParserTest, KeepsAliveByVersionAndConnectionHeader) {
    // HTTP/1.1 stays open unless told to close, and HTTP/1.0 closes unless told to stay open. The
    // header is read as a list in any case, so "TE, Close" closes too.
    const std::pair<std::string, bool> cases[] = {
        {"GET / HTTP/1.1\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", false},
        {"GET / HTTP/1.1\r\nConnection: TE, Close\r\n\r\n", false},
        {"GET / HTTP/1.0\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true},
    };
    for (const auto& [input, keepAlive] : cases) {
        const ParsedRequest parsed = PARSER.Parse(input);
        ASSERT_EQ(parsed.state, State::Complete) << input;
        EXPECT_EQ(parsed.keepAlive, keepAlive) << input;
    }
}

TEST(HttpRequestParserTest, RefusesWhatItWillNotReadBeforeItsBody) {
    const std::string longHeader = "X: " + std::string(300, 'a');
    // Some cases fix which check wins. A gzip body of 900000000 bytes gets 415 and not 413, so the
    // encoding is judged before the size. A length too long for a 64-bit integer is 413, like
    // 1001, while -1 and 0x10 are no lengths at all and get 400.
    const std::pair<std::string, int> cases[] = {
        {"GET / HTTP/1.1\r\n" + longHeader, 431},  // still no end of head in sight
        {"GET / HTTP/1.1\r\n" + longHeader + "\r\n\r\n", 431},
        {EmptyLines(150), 431},
        {"POST / HTTP/1.1\r\nContent-Length: 1001\r\n\r\n", 413},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 413},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
        {"POST / HTTP/1.1\r\nContent-Encoding: gzip\r\nContent-Length: 900000000\r\n\r\n", 415},
        {"POST / HTTP/1.1\r\nContent-Encoding: deflate\r\nContent-Length: 3\r\n\r\n", 415},
        {"POST / HTTP/1.1\r\nExpect: magic\r\n\r\n", 417},
        {"GET / HTTP/2.0\r\n\r\n", 505},
        {"GET /\r\n\r\n", 400},
        {"GET  / HTTP/1.1\r\n\r\n", 400},
        {"GET http://evil/ HTTP/1.1\r\n\r\n", 400},
        {"GET /%zz HTTP/1.1\r\n\r\n", 400},
        {"GET /a%00 HTTP/1.1\r\n\r\n", 400},
        {"GET /?q=%4 HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nNo colon\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nName : v\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nA: b\r\n folded\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nA: b\nC: d\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 400},
        {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 0x10\r\n\r\n", 400},
    };
    for (const auto& [input, status] : cases) {
        const ParsedRequest parsed = PARSER.Parse(input);
        EXPECT_EQ(parsed.state, State::Refused) << input;
        EXPECT_EQ(parsed.status, status) << input;
        EXPECT_FALSE(parsed.error.empty()) << input;
    }
}

TEST(HttpRequestParserTest, AcceptsIdentityAndTheSameLengthTwice) {
    // Two equal lengths leave no doubt where the body ends, unlike the 3 and 4 refused above, and
    // identity means the body is not encoded.
    const ParsedRequest parsed = PARSER.Parse(
        "POST / HTTP/1.1\r\nContent-Encoding: identity\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nok");
    ASSERT_EQ(parsed.state, State::Complete);
    EXPECT_EQ(parsed.request.body, "ok");
}

}  // namespace
}  // namespace server_test
