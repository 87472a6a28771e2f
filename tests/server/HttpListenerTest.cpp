// The listener on real loopback sockets, with a handler that tells what it was given: slow and
// idle clients, caps, deadlines, refusals before a body is read, keep-alive, pipelining, stop.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "server/HttpListener.h"
#include "tests/server/RawSocket.h"

namespace server_test {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Binds ::1 instead of merely opening a socket, because a system can support the IPv6 family and
// still have no loopback address set up. The port stays zero, so the kernel picks one and a busy
// port cannot be mistaken for missing IPv6.
bool HasIpv6Loopback() {
    const int fd = socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    return bound;
}

// The steady clock does not follow changes of the system time, so a wait measured across one stays
// true.
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The last \r\n ends the head, so `headers` must be whole lines that each carry their own \r\n, as
// in "Connection: close\r\n".
std::string Get(const std::string& target, const std::string& headers = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: test\r\n" + headers + "\r\n";
}

// Start binds a listener and runs it on a second thread, the test talks to it through RawSocket,
// and TearDown stops it and collects what Run returned. The handler answers with JSON of what it
// was given, so a test can check the parsed request from the client's side.
class HttpListenerTest : public ::testing::Test {
protected:
    // The caps are small so that short requests can cross them: a header of 2000 bytes passes the
    // 1024 limit, and a declared length of 1001 is one past the body limit. Tests copy these
    // settings and change just the ones they are about.
    static server::ListenerSettings Settings() {
        server::ListenerSettings settings;
        settings.port = 0;
        settings.workers = 2;
        settings.maxHeaderBytes = 1024;
        settings.maxBodyBytes = 1000;
        settings.drainSeconds = 5;
        return settings;
    }

    void Start(server::ListenerSettings settings = Settings()) {
        m_listener = std::make_unique<server::HttpListener>(settings, [this](const auto& request, auto& response) {
            // Counted before any branch, so that m_handled also shows which requests were refused
            // without reaching the handler.
            ++m_handled;
            if (request.path == "/sleep") {
                // Set before the sleep: a test that sees the flag knows a worker is taken for
                // about 200 ms more. Nothing resets it, so it marks the first /sleep of a test.
                m_sleeping = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            if (request.path == "/header") response.SetHeader("X-Echo", request.Param("v"));
            if (request.path == "/big") {
                // Returns before the JSON is built, so the body has exactly the length asked for.
                // Such an answer is not JSON and cannot be read through Ask.
                response.body.assign(std::stoul(request.Param("bytes")), 'b');
                return;
            }
            response.contentType = "application/json";
            response.body = json{
                {"path", request.path},
                {"query", request.query},
                {"remote", request.remoteAddress},
                {"body",
                 request.body}}.dump();
        });
        std::string error;
        // Bound on the test's own thread, before Run starts, so that m_port is known by the time
        // Start returns.
        m_port = m_listener->Bind(error);
        ASSERT_GT(m_port, 0) << error;
        // Run blocks until the listener stops, hence the thread. The future keeps its result for
        // whoever asks first, TearDown or the test itself.
        m_run = std::async(std::launch::async, [this] { return m_listener->Run(); });
    }

    void TearDown() override {
        // A test that skips itself before calling Start has no listener to stop.
        if (!m_listener) return;
        m_listener->Stop();
        // A future gives its value once. After a test has called get() itself, valid() is false
        // here and the result is not asked for again.
        if (m_run.valid()) {
            EXPECT_TRUE(m_run.get());
        }
    }

    // The answer's path, as the handler saw it, after one request on `socket`.
    static json Ask(RawSocket& socket, const std::string& request) {
        EXPECT_TRUE(socket.Send(request));
        const auto answer = socket.Read();
        // Status 0 stands for no answer at all, so a caller's comparison with 200 or 503 fails
        // there instead of reading an empty optional.
        if (!answer) return json{{"status", 0}};
        json seen = json::parse(answer->body);
        // Added beside the handler's own fields. A refusal's body is a JSON object too, so the
        // same call serves for reading a 503.
        seen["status"] = answer->status;
        return seen;
    }

    std::unique_ptr<server::HttpListener> m_listener;
    int m_port = 0;
    std::future<bool> m_run;
    // Atomic, as is m_sleeping, because the handler writes it off the test's thread while the test
    // reads it.
    std::atomic<int> m_handled{0};
    std::atomic<bool> m_sleeping{false};
};

TEST_F(HttpListenerTest, RefusesToBindAPortInUseOrAHostThatIsNoAddress) {
    Start();
    // Each case pairs the hosts to bind with the text the error must contain, so that the message
    // tells which host and port failed.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"127.0.0.1"}, "127.0.0.1:" + std::to_string(m_port)},
        {{"localhost"}, "localhost:" + std::to_string(m_port)},
    };
    for (const auto& [hosts, named] : cases) {
        server::ListenerSettings settings = Settings();
        settings.hosts = hosts;
        settings.port = m_port;
        server::HttpListener second(settings, [](const auto&, auto&) {});
        std::string error;
        EXPECT_EQ(second.Bind(error), -1);
        EXPECT_NE(error.find(named), std::string::npos) << error;
    }
    // The failed attempts must leave the first listener serving on its port.
    RawSocket socket("127.0.0.1", m_port);
    EXPECT_EQ(Ask(socket, Get("/still"))["path"], "/still");
}

TEST_F(HttpListenerTest, AnswersAnHonestClientPromptlyWhileAThousandSendTheirHeadersSlowly) {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // Raises the soft limit to 4096, or to the hard limit if that is lower, and keeps a soft limit
    // that is already higher. Both ends of each connection live in this process, so 1,000 clients
    // need 2,000 descriptors, and 2200 leaves some for the rest.
    files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4096));
    setrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 2200) GTEST_SKIP() << "too few file descriptors for 1,000 sockets each side";
    Start();
    // Twenty addresses of fifty each: the per-address cap (64) lets every one of them in.
    std::vector<RawSocket> slow;
    for (int i = 0; i < 1000; ++i) {
        slow.emplace_back("127.0.0.1", m_port, "127.0.0." + std::to_string(2 + i % 20));
        ASSERT_TRUE(slow.back().Connected());
        // One byte begins a request, so each of these sockets is in the middle of a head and not
        // merely idle.
        ASSERT_TRUE(slow.back().Send("G"));
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        // Continues the "G" already sent into a valid request line and the start of a header. Past
        // its end the thread sends 'a' each round, so the header's value grows and the head never
        // ends.
        const std::string head = "ET / HTTP/1.1\r\nX-Slow: ";
        for (std::size_t round = 0; !done; ++round) {
            for (RawSocket& socket : slow) socket.Send(std::string(1, round < head.size() ? head[round] : 'a'));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::vector<double> waits;
    // Only non-fatal checks are used while the thread runs: an ASSERT would return past the join,
    // and destroying a joinable std::thread ends the program.
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        RawSocket honest("127.0.0.1", m_port);
        const json seen = Ask(honest, Get("/honest"));
        waits.push_back(SecondsSince(start));
        EXPECT_EQ(seen["status"], 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // a round of slow bytes between
    }
    done = true;
    // Joined before `slow` is used again, since the thread sends on those same sockets.
    trickle.join();
    for (const double wait : waits) EXPECT_LT(wait, 0.1);
    EXPECT_EQ(m_handled, 5);                     // none of the slow ones reached the handler
    EXPECT_FALSE(slow.front().ClosedWithin(0));  // and they are all still held
}

TEST_F(HttpListenerTest, RefusesASocketPastThePerAddressAndTotalCapsAndTakesOneWhenASocketLeaves) {
    server::ListenerSettings settings = Settings();
    settings.maxConnectionsPerAddress = 3;
    settings.maxConnections = 5;
    Start(settings);
    std::vector<std::unique_ptr<RawSocket>> open;
    // Puts the new socket at the back of `open` and keeps it there whatever the answer, so a
    // caller that gets a refusal has to pop it.
    const auto take = [&](const std::string& source) {
        open.push_back(std::make_unique<RawSocket>("127.0.0.1", m_port, source));
        return Ask(*open.back(), Get("/in"))["status"].get<int>();
    };
    for (int i = 0; i < 3; ++i) ASSERT_EQ(take("127.0.0.1"), 200);
    EXPECT_EQ(take("127.0.0.1"), 503);  // the fourth of one address
    EXPECT_TRUE(open.back()->ClosedWithin(2));
    open.pop_back();
    for (int i = 0; i < 2; ++i) ASSERT_EQ(take("127.0.0.2"), 200);
    EXPECT_EQ(take("127.0.0.3"), 503);  // the sixth in all
    open.pop_back();

    open.erase(open.begin());  // a socket of 127.0.0.1 leaves: its place is free again
    int status = 0;
    // The listener learns of the closed socket in its own time, so the place may not be free at
    // once. Forty tries 50 ms apart allow it about two seconds.
    for (int attempt = 0; attempt < 40 && status != 200; ++attempt) {
        status = take("127.0.0.1");
        if (status != 200) open.pop_back(), std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(status, 200);
}

TEST_F(HttpListenerTest, ClosesARequestPastItsDeadlineThoughItsBytesKeepComingAnIdleSocketAndOneThatDoesNotRead) {
    server::ListenerSettings settings = Settings();
    // One short limit for each of the three sockets below: a request that never ends, a connection
    // that sends nothing, and an answer that nobody reads.
    settings.requestSeconds = 0.4;
    settings.idleSeconds = 0.4;
    settings.writeSeconds = 0.4;
    Start(settings);
    RawSocket slow("127.0.0.1", m_port);
    RawSocket idle("127.0.0.1", m_port);
    RawSocket deaf("127.0.0.1", m_port);
    // More than the sockets' buffers hold: the rest waits on a client that never reads.
    ASSERT_TRUE(deaf.Send(Get("/big?bytes=30000000")));
    const auto start = Clock::now();
    std::optional<RawAnswer> answer;
    // Read waits up to 50 ms, so a byte goes out well within each 0.4 s limit. An idle timer
    // renewed by every byte would never fire; the 408 shows that the request's time is counted as
    // a whole.
    for (int i = 0; i < 100 && !answer; ++i) {
        slow.Send(i == 0 ? "GET / HTTP/1.1\r\nX: " : "a");
        answer = slow.Read(0.05);
    }
    const double late = SecondsSince(start);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 408);
    // A little under 0.4, because `start` is read after the sockets were opened. The upper bound
    // is wide to allow for a loaded machine.
    EXPECT_GE(late, 0.35);
    EXPECT_LT(late, 3.0);
    EXPECT_TRUE(slow.ClosedWithin(2));

    EXPECT_TRUE(idle.ClosedWithin(3));
    EXPECT_GE(SecondsSince(start), 0.35);
    EXPECT_EQ(m_handled, 1);  // the deaf one's

    // Longer than writeSeconds, and nothing is read meanwhile, so the write to the deaf client
    // stays stalled past its limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(deaf.Read());  // cut short: what the buffers held, then closed
}

TEST_F(HttpListenerTest, RefusesInTheRoutersJsonWhatItWillNotReadAndCloses) {
    Start();
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // With the 20 zero bytes added below, the body makes up the declared 30.
    const std::string gzipHeader("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    const std::pair<std::string, int> cases[] = {
        // A few bytes that would inflate to gigabytes: never inflated, never handed on.
        {"POST /v1/replays HTTP/1.1\r\nContent-Encoding: gzip\r\nContent-Length: 30\r\n\r\n" + gzipHeader +
             std::string(20, '\0'),
         415},
        {"POST /v1/replays HTTP/1.1\r\nContent-Length: 1001\r\n\r\n", 413},  // the body is never sent
        {"POST /v1/replays HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 411},
        {"GET / HTTP/1.1\r\nX-Big: " + std::string(2000, 'a') + "\r\n\r\n", 431},
        {"HELLO\r\n\r\n", 400},
    };
    for (const auto& [request, status] : cases) {
        // A new socket for each case, since every refusal here closes its connection.
        RawSocket socket("127.0.0.1", m_port);
        ASSERT_TRUE(socket.Send(request));
        const auto answer = socket.Read();
        ASSERT_TRUE(answer) << status;
        EXPECT_EQ(answer->status, status);
        EXPECT_EQ(answer->Header("Content-Type"), "application/json");
        const json body = json::parse(answer->body);
        // Exactly one key, "error", holding a string: nothing else goes out with a refusal.
        EXPECT_TRUE(body.size() == 1 && body["error"].is_string()) << answer->body;
        EXPECT_TRUE(socket.ClosedWithin(2)) << status;
    }
    EXPECT_EQ(m_handled, 0);
}

TEST_F(HttpListenerTest, AnswersEachRequestOnAKeptAliveConnectionWithoutWaiting) {
    Start();
    RawSocket socket("127.0.0.1", m_port);
    // Five requests on one socket, each answer 1,000 bytes longer than the last, from 150,000 to
    // 154,000. The final segment is thus filled differently each time, and a late answer to an
    // earlier request would show by its size.
    for (int i = 0; i < 5; ++i) {
        // Answers of a few segments: without TCP_NODELAY the last waits for a delayed ACK.
        const std::size_t bytes = 150'000 + 1000 * i;
        const auto start = Clock::now();
        ASSERT_TRUE(socket.Send(Get("/big?bytes=" + std::to_string(bytes))));
        const auto answer = socket.Read();
        const double wait = SecondsSince(start);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->body.size(), bytes);
        // A stalled write costs 40 ms.
        EXPECT_LT(wait, 0.03) << "request " << i + 1;
    }
}

TEST_F(HttpListenerTest, AnswersPipelinedRequestsInOrderAndHonoursConnectionClose) {
    Start();
    RawSocket socket("127.0.0.1", m_port);
    // All three requests leave in one send. With two workers, /two could be answered during the
    // 200 ms that /sleep takes, so reading them back in order shows that the order of arrival is
    // kept.
    ASSERT_TRUE(socket.Send(Get("/sleep") + "POST /two?x=a+b%21 HTTP/1.1\r\nContent-Length: 3\r\n\r\nxyz" +
                            Get("/three", "Connection: close\r\n")));
    const std::tuple<std::string, std::string> expected[] = {{"/sleep", ""}, {"/two", "xyz"}, {"/three", ""}};
    for (const auto& [path, body] : expected) {
        const auto answer = socket.Read();
        ASSERT_TRUE(answer) << path;
        const json seen = json::parse(answer->body);
        EXPECT_EQ(seen["path"], path);
        EXPECT_EQ(seen["body"], body);
        // In the query '+' is a space and %21 is '!', so a+b%21 arrives as "a b!".
        EXPECT_EQ(seen["query"].value("x", ""), path == "/two" ? "a b!" : "");
        // Connection is named only in the answer that ends the connection, here the third, whose
        // request asked for it.
        EXPECT_EQ(answer->Header("Connection"), path == "/three" ? "close" : "");
    }
    EXPECT_TRUE(socket.ClosedWithin(2));
}

TEST_F(HttpListenerTest, AnswersAHeaderThatWouldSplitTheAnswerWithA500) {
    Start();
    RawSocket socket("127.0.0.1", m_port);
    // The parameter is decoded before it is set as a header, so %0D%0A becomes a real line break
    // that would begin a Set-Cookie line. A lone line feed and a zero byte must be refused as
    // well. The same socket is used throughout, since the 500 must not close it.
    for (const char* value : {"a%0D%0ASet-Cookie:%20x=1", "a%0Ab", "a%00b"}) {
        ASSERT_TRUE(socket.Send(Get(std::string("/header?v=") + value)));
        const auto answer = socket.Read();
        ASSERT_TRUE(answer) << value;
        EXPECT_EQ(answer->status, 500) << value;
        EXPECT_EQ(answer->Header("X-Echo"), "") << value;
        EXPECT_EQ(answer->Header("Set-Cookie"), "") << value;
    }
    EXPECT_EQ(Ask(socket, Get("/header?v=fine"))["status"], 200) << "the connection still serves";
}

TEST_F(HttpListenerTest, SendsContinueBeforeTheBodyAndTheAnswerAfterIt) {
    Start();
    RawSocket socket("127.0.0.1", m_port);
    ASSERT_TRUE(socket.Send("POST /two HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n"));
    // The body is held back until the 100 arrives: a listener that waited for the body first would
    // leave both sides waiting.
    const auto go = socket.Read();
    ASSERT_TRUE(go);
    EXPECT_EQ(go->status, 100);
    // Sends just the three body bytes, not a new request. The answer read here is the final one to
    // the POST above.
    const json seen = Ask(socket, "xyz");
    EXPECT_EQ(seen["status"], 200);
    EXPECT_EQ(seen["body"], "xyz");
    // Passes only if the three body bytes were taken off the stream, leaving the next request to
    // start cleanly.
    EXPECT_EQ(Ask(socket, Get("/three"))["path"], "/three");
}

TEST_F(HttpListenerTest, AnswersBusyPastAFullQueueRatherThanHoldingTheRequest) {
    server::ListenerSettings settings = Settings();
    // Room for two requests in all: one running and one queued.
    settings.workers = 1;
    settings.maxQueued = 1;
    Start(settings);
    RawSocket running("127.0.0.1", m_port);
    ASSERT_TRUE(running.Send(Get("/sleep")));
    // Waits up to two seconds for the worker to be taken. Sent any earlier, the next requests
    // might find it free and nobody would be refused.
    for (int i = 0; i < 200 && !m_sleeping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(m_sleeping);
    // One waits for the worker; of two more, whichever comes second finds the queue full.
    RawSocket first("127.0.0.1", m_port);
    RawSocket second("127.0.0.1", m_port);
    ASSERT_TRUE(first.Send(Get("/sleep")));
    ASSERT_TRUE(second.Send(Get("/one")));
    const auto a = first.Read();
    const auto b = second.Read();
    ASSERT_TRUE(a && b);
    // The two requests come over separate connections, so either may arrive first. The refused one
    // is found by its status, and the sum below checks that the other was served.
    const RawAnswer& busy = a->status == 503 ? *a : *b;
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.Header("Retry-After"), "1");
    EXPECT_EQ((a->status == 200) + (b->status == 200), 1);
    EXPECT_EQ(running.Read()->status, 200);
}

TEST_F(HttpListenerTest, StopsTakingConnectionsButLetsARequestInFlightFinish) {
    Start();
    RawSocket idle("127.0.0.1", m_port);
    RawSocket busy("127.0.0.1", m_port);
    ASSERT_TRUE(busy.Send(Get("/sleep")));
    for (int i = 0; i < 200 && !m_sleeping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(m_sleeping);
    // Called while the handler sleeps, with one connection busy and one that has sent nothing.
    m_listener->Stop();
    const auto answer = busy.Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    // The request did not ask for this: a listener that is stopping announces the close itself.
    EXPECT_EQ(answer->Header("Connection"), "close");
    EXPECT_TRUE(idle.ClosedWithin(2));
    // The wait has a bound, so a Run that does not return fails the test instead of hanging it in
    // get().
    ASSERT_EQ(m_run.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    EXPECT_TRUE(m_run.get());
    EXPECT_FALSE(RawSocket("127.0.0.1", m_port).Connected());
}

TEST_F(HttpListenerTest, ListensOnIpv6LoopbackToo) {
    if (!HasIpv6Loopback()) GTEST_SKIP() << "no IPv6 loopback here";
    server::ListenerSettings settings = Settings();
    // The setting takes the IPv6 address in brackets, while the client connects to "::1" and the
    // handler sees it without them. Both hosts share the one port that Bind returned.
    settings.hosts = {"127.0.0.1", "[::1]"};
    Start(settings);
    for (const std::string host : {"::1", "127.0.0.1"}) {
        RawSocket socket(host, m_port);
        EXPECT_EQ(Ask(socket, Get("/who"))["remote"], host);
    }
}

}  // namespace
}  // namespace server_test
