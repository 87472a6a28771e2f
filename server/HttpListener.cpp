/*
 * Serves HTTP from one epoll loop, which alone touches connections, while worker threads run the
 * handler. Bind opens the listening sockets; Run then accepts, reads, parses and posts each whole
 * request to the pool. A worker queues its response under m_doneMutex and wakes the loop through
 * an eventfd, and the loop sends it. A connection passes from Reading through Handling to Writing,
 * then back to Reading or on to Lingering. Workers know it only by id, so an answer whose client
 * has gone finds nothing. Stop starts a drain, which ends when the answers are out or its time is
 * up.
 */
#include "server/HttpListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>

#include "server/HttpResponseText.h"
#include "server/HttpWorkerPool.h"

namespace server {

namespace {

constexpr std::uint64_t WAKE_ID = 0;
// Listening sockets are 1…n in epoll's data; connections count up from here.
constexpr std::uint64_t FIRST_CONNECTION = std::uint64_t{1} << 32;
// Deadlines are looked at once per tick, so one may take effect about this much late.
constexpr double TICK_SECONDS = 0.05;
// How long a closed answer waits for the client to close its side.
constexpr double LINGER_SECONDS = 2;
constexpr double ACCEPT_PAUSE_SECONDS = 0.1;
constexpr std::size_t READ_CHUNK = 64 * 1024;
// Keeps a flood of new clients from holding the loop; epoll reports the listener again on the next
// turn if more are waiting.
constexpr int ACCEPTS_PER_WAKE = 128;
// No time reaches infinity, so Sweep passes over a connection with this deadline.
constexpr double NEVER = std::numeric_limits<double>::infinity();
constexpr int QUEUE_FULL_RETRY_SECONDS = 1;

// Read from the steady clock, so that setting the system time neither fires nor delays a deadline.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// An IPv6 address needs brackets to keep its colons apart from the port's: "::1" and 8080 give
// "[::1]:8080".
std::string HostPort(const std::string& host, int port) {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Leaves the port out, so that all connections from one address share one count in m_perAddress.
std::string PeerAddress(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    } else {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    }
    return text;
}

// The socket listening on `host`:`port`, or -1 with `error` filled.
int Listen(const std::string& named, int port, std::string& error) {
    // "[::1]" as URLs write it is "::1".
    const bool bracketed = named.size() > 2 && named.front() == '[' && named.back() == ']';
    const std::string host = bracketed ? named.substr(1, named.size() - 2) : named;
    sockaddr_storage address{};
    socklen_t length = 0;
    auto& v4 = reinterpret_cast<sockaddr_in&>(address);
    auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
    // inet_pton takes numeric addresses only, so a name such as "localhost" ends in the error
    // below and is never looked up.
    if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(static_cast<std::uint16_t>(port));
        length = sizeof v4;
    } else if (inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(static_cast<std::uint16_t>(port));
        length = sizeof v6;
    } else {
        error = "cannot listen on " + HostPort(host, port) + ": not an IPv4 or IPv6 address";
        return -1;
    }
    const int fd = socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    // The chain stops at the first call that fails, so errno still belongs to it below.
    // IPV6_V6ONLY lets an IPv6 socket share its port number with an IPv4 one.
    const bool ok = fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                    (address.ss_family != AF_INET6 || setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) == 0) &&
                    bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd, SOMAXCONN) == 0;
    if (ok) return fd;
    // The message is built before close, which could overwrite errno.
    error = "cannot listen on " + HostPort(host, port) + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return -1;
}

int LocalPort(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
    return address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port)
                                         : ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
}

}  // namespace

// A failed eventfd is not reported here; Run returns false for it.
HttpListener::HttpListener(ListenerSettings settings, HttpHandler handler)
    : m_settings(std::move(settings)),
      m_handler(std::move(handler)),
      m_parser(m_settings.maxHeaderBytes, m_settings.maxBodyBytes),
      m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      m_nextId(FIRST_CONNECTION) {}

HttpListener::~HttpListener() {
    CloseListeners();
    for (const auto& [id, connection] : m_connections) close(connection.fd);
    if (m_wakeFd >= 0) close(m_wakeFd);
}

// All hosts or none: one that fails closes those already opened. Returns the port in use, which
// matters when the settings ask for port 0.
int HttpListener::Bind(std::string& error) {
    CloseListeners();
    int port = m_settings.port;
    for (const std::string& host : m_settings.hosts) {
        const int fd = Listen(host, port, error);
        if (fd < 0) {
            CloseListeners();
            return -1;
        }
        m_listenFds.push_back(fd);
        // A port the system picked is then asked for on the other hosts too.
        if (port == 0) port = LocalPort(fd);
    }
    if (m_listenFds.empty()) error = "no host to listen on";
    return m_listenFds.empty() ? -1 : port;
}

// Only sets a flag and writes to the eventfd, and puts errno back, so that code interrupted by a
// signal handler calling this sees no change. The flag is set before the write, so the woken loop
// finds it.
void HttpListener::Stop() {
    const int saved = errno;
    m_stopAsked.store(true);
    const std::uint64_t one = 1;
    // The write can fail when the counter is full, but then the eventfd is readable already and
    // the loop wakes anyway.
    [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
    errno = saved;
}

bool HttpListener::Run() {
    // Having no listeners is accepted once a stop was asked: the loop then goes straight into its
    // drain and returns true.
    if (m_wakeFd < 0 || (m_listenFds.empty() && !m_stopAsked)) return false;
    m_epollFd = epoll_create1(EPOLL_CLOEXEC);
    if (m_epollFd < 0) return false;
    epoll_event wake{EPOLLIN, {.u64 = WAKE_ID}};
    epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_wakeFd, &wake);
    // The epoll set is new, so this call is what adds the listeners to it.
    PauseAccepting(false);
    m_workers = std::make_unique<HttpWorkerPool>(m_settings.workers, m_settings.maxQueued);
    bool clean = true;
    for (double nextSweep = Now() + TICK_SECONDS; !Finished(Now());) {
        if (!Turn(nextSweep)) {
            clean = false;
            break;
        }
    }
    // Connections are closed while the epoll set still exists, and the workers are shut down
    // before their pool is freed. m_wakeFd stays open until the destructor, since a job finishing
    // now still writes to it.
    CloseListeners();
    while (!m_connections.empty()) Close(m_connections.begin()->first);
    m_workers->Shutdown();
    m_workers.reset();
    close(m_epollFd);
    m_epollFd = -1;
    return clean;
}

bool HttpListener::Finished(double now) {
    // m_draining makes the drain begin only once, so later calls do not push its deadline back.
    if (m_stopAsked && !m_draining) BeginDrain(now);
    // Once every answer is out, a client still to close its side is not waited for.
    return m_draining && (AllLingering() || now >= m_drainDeadline);
}

bool HttpListener::Turn(double& nextSweep) {
    epoll_event events[256];
    // Rounded up past the truncation: 20.4 ms left gives 21, not 20, so the loop does not wake
    // just short of the sweep and spin.
    const int wait = static_cast<int>(std::max(0.0, nextSweep - Now()) * 1000) + 1;
    const int count = epoll_wait(m_epollFd, events, 256, wait);
    // An interrupted wait is no failure: count is -1, the loop below is skipped, and Run goes on
    // to look at the stop flag.
    if (count < 0 && errno != EINTR) return false;
    const double now = Now();
    for (int i = 0; i < count; ++i) {
        const std::uint64_t id = events[i].data.u64;
        if (id == WAKE_ID) {
            // The counter is reset before the answers are taken. A worker that queues one after
            // the swap writes again and wakes the next turn; in the other order its wake could be
            // swallowed.
            std::uint64_t value = 0;
            [[maybe_unused]] const ssize_t got = read(m_wakeFd, &value, sizeof value);
            TakeAnswers(now);
        } else if (id < FIRST_CONNECTION) {
            if (id - 1 < m_listenFds.size()) Accept(m_listenFds[id - 1], now);
        } else if (const auto it = m_connections.find(id); it != m_connections.end()) {
            // Reached only while the id is in the map. An event left in this batch for a
            // connection closed a moment ago finds none, because ids, unlike descriptors, are not
            // reused.
            OnEvent(it->second, events[i].events, now);
        }
    }
    if (now >= nextSweep) {
        Sweep(now);
        nextSweep = now + TICK_SECONDS;
    }
    return true;
}

void HttpListener::Accept(int listenFd, double now) {
    for (int i = 0; i < ACCEPTS_PER_WAKE; ++i) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // These concern one call or one waiting client, so the next is tried. Any other error
            // ends the round, including EAGAIN when no one is left waiting.
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: a listener left armed would wake the loop without end.
                m_acceptPausedUntil = now + ACCEPT_PAUSE_SECONDS;
                PauseAccepting(true);
            }
            return;
        }
        std::string peer = PeerAddress(address);
        // Creates a zero entry for a new address, which a refusal below must remove again, or
        // refused addresses would pile up in the map.
        int& fromPeer = m_perAddress[peer];
        if (static_cast<int>(m_connections.size()) >= m_settings.maxConnections ||
            fromPeer >= m_settings.maxConnectionsPerAddress) {
            if (fromPeer == 0) m_perAddress.erase(peer);
            Refuse(fd);
            continue;
        }
        ++fromPeer;
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        HttpConnection connection;
        connection.fd = fd;
        connection.id = m_nextId++;
        connection.peer = std::move(peer);
        connection.deadline = now + m_settings.idleSeconds;
        HttpConnection& added = m_connections.emplace(connection.id, std::move(connection)).first->second;
        // Added with no events, matching the 0 that connection.events starts with; Watch then sees
        // a change and arms it.
        epoll_event event{0, {.u64 = added.id}};
        epoll_ctl(m_epollFd, EPOLL_CTL_ADD, fd, &event);
        Watch(added, EPOLLIN);
    }
}

void HttpListener::Refuse(int fd) {
    const HttpResponse busy = HttpResponseText::Error(503, "too many connections");
    const std::string bytes = HttpResponseText::Encode(busy, false);
    [[maybe_unused]] const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    shutdown(fd, SHUT_WR);
    // Closing on unread bytes would reset the connection and lose the answer: what the client
    // sent so far is dropped first, best effort.
    char chunk[4096];
    // Drops at most 16 × 4096 bytes, 64 KiB, so that a client that keeps sending cannot hold the
    // loop here.
    for (int i = 0; i < 16 && recv(fd, chunk, sizeof chunk, MSG_DONTWAIT) > 0; ++i) {
    }
    close(fd);
}

void HttpListener::OnEvent(HttpConnection& connection, std::uint32_t events, double now) {
    if (events & EPOLLERR) return Close(connection.id);
    // epoll reports EPOLLHUP even when no events are watched, so a connection that hangs up fully
    // during Handling is noticed too.
    if (events & (EPOLLIN | EPOLLHUP)) {
        // Copied because OnReadable may close the connection and destroy it; the map is asked
        // before the reference is used again.
        const std::uint64_t id = connection.id;
        OnReadable(connection, now);
        if (!m_connections.count(id)) return;
    }
    // Outside Writing, bytes in `out` are an interim answer that did not leave in one go.
    const bool pending = connection.phase == HttpConnection::Phase::Writing || !connection.out.empty();
    if ((events & EPOLLOUT) && pending) TryWrite(connection, now);
}

void HttpListener::OnReadable(HttpConnection& connection, double now) {
    char chunk[READ_CHUNK];
    // One read per event: epoll reports what is left on the next turn, so a fast sender takes its
    // turn with the others.
    const ssize_t got = recv(connection.fd, chunk, sizeof chunk, 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    // Zero means that the client has shut its sending side; the connection is closed at once,
    // whatever its phase.
    if (got <= 0) return Close(connection.id);
    if (connection.phase == HttpConnection::Phase::Lingering) return;
    const bool reading = connection.phase == HttpConnection::Phase::Reading;
    // A request's deadline runs from its first byte.
    if (reading && connection.in.empty()) connection.deadline = now + m_settings.requestSeconds;
    connection.in.append(chunk, static_cast<std::size_t>(got));
    if (reading) TryParse(connection, now);
}

// Tells whether the new bytes could change what the parser says. Without a known size it looks for
// the end of the head, and input longer than the header limit goes to the parser in any case
// rather than being gathered further.
bool HttpListener::WorthParsing(HttpConnection& connection) const {
    if (connection.needed > 0) return connection.in.size() >= connection.needed;
    // Steps back three bytes because the four-byte mark may straddle two reads: if 100 bytes ended
    // in "\r\n\r", the search from 97 finds it once "\n" arrives.
    const std::size_t from = connection.scanned < 3 ? 0 : connection.scanned - 3;
    connection.scanned = connection.in.size();
    return connection.in.find("\r\n\r\n", from) != std::string::npos ||
           connection.in.size() > m_settings.maxHeaderBytes;
}

void HttpListener::TryParse(HttpConnection& connection, double now) {
    if (!WorthParsing(connection)) return;
    ParsedRequest parsed = m_parser.Parse(connection.in);
    const bool waiting = parsed.state == ParsedRequest::State::Incomplete;
    // For an incomplete request `consumed` is kept as the size to wait for, 0 meaning not yet
    // known. Otherwise both counters start over for the next request.
    connection.needed = waiting ? parsed.consumed : 0;
    connection.scanned = waiting ? connection.in.size() : 0;
    switch (parsed.state) {
        case ParsedRequest::State::Incomplete:
            if (parsed.expectsContinue && !connection.sentContinue) {
                // An interim answer leaves through the same buffer as any, so that a short write
                // cannot cut it.
                connection.sentContinue = true;
                connection.out += "HTTP/1.1 100 Continue\r\n\r\n";
                TryWrite(connection, now);
            }
            return;
        case ParsedRequest::State::Refused: {
            // What follows a refused request cannot be told apart into further requests, so it is
            // dropped and the connection closes after the answer.
            connection.in.clear();
            const HttpResponse refusal = HttpResponseText::Error(parsed.status, parsed.error);
            return Answer(connection, HttpResponseText::Encode(refusal, false), true, now);
        }
        case ParsedRequest::State::Complete:
            // Removes this request only; pipelined bytes behind it stay until TryWrite has sent
            // the answer.
            connection.in.erase(0, parsed.consumed);
            return Dispatch(connection, std::move(parsed), now);
    }
}

void HttpListener::Dispatch(HttpConnection& connection, ParsedRequest parsed, double now) {
    connection.phase = HttpConnection::Phase::Handling;
    connection.deadline = NEVER;
    // With nothing watched, further bytes wait in the kernel's buffer and in time hold the sender
    // back.
    Watch(connection, 0);
    const bool keepAlive = parsed.keepAlive && !m_draining;
    const bool headOnly = parsed.request.method == "HEAD";
    parsed.request.remoteAddress = connection.peer;
    // Captures the id and the request itself, never the connection, which the loop may destroy
    // while the worker runs.
    auto job = [this, id = connection.id, request = std::move(parsed.request), keepAlive, headOnly] {
        HttpResponse response;
        try {
            m_handler(request, response);
        } catch (...) {
            // Every outcome must yield an answer: the connection has no deadline now and would
            // otherwise stay in Handling.
            response = HttpResponseText::Error(500, "the server failed");
        }
        Done done{id, std::move(response), keepAlive, headOnly};
        {
            // The answer is queued before the wake is written, so the woken loop finds it.
            const std::lock_guard lock(m_doneMutex);
            m_done.push_back(std::move(done));
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
    };
    if (m_workers->Post(std::move(job))) return;
    // Every worker busy and the queue full: waiting without end would hold the client anyway.
    HttpResponse busy = HttpResponseText::Error(503, "the server is busy; try again in a moment");
    busy.SetHeader("Retry-After", std::to_string(QUEUE_FULL_RETRY_SECONDS));
    Answer(connection, HttpResponseText::Encode(busy, keepAlive, headOnly), !keepAlive, now);
}

void HttpListener::TakeAnswers(double now) {
    std::vector<Done> done;
    {
        const std::lock_guard lock(m_doneMutex);
        // Swapped out whole, so that workers are not kept from the lock while answers are encoded
        // and sent.
        done.swap(m_done);
    }
    for (Done& answer : done) {
        const auto it = m_connections.find(answer.id);
        // Its client may have gone while the worker answered.
        if (it == m_connections.end() || it->second.phase != HttpConnection::Phase::Handling) continue;
        // A stop since the request came in closes its connection after this answer.
        const bool keepAlive = answer.keepAlive && !m_draining;
        Answer(it->second, HttpResponseText::Encode(answer.response, keepAlive, answer.headOnly), !keepAlive, now);
    }
}

// The connection may be gone on return, since TryWrite can close it; callers must not touch it
// afterwards.
void HttpListener::Answer(HttpConnection& connection, std::string bytes, bool close, double now) {
    connection.phase = HttpConnection::Phase::Writing;
    // After an interim answer still leaving, if any.
    connection.out += bytes;
    connection.closeAfterWrite = close || m_draining;
    connection.deadline = now + m_settings.writeSeconds;
    TryWrite(connection, now);
}

// True once `out` has left entirely. False means either that the rest waits for EPOLLOUT or that
// the connection was closed and destroyed, so the caller must leave it alone.
bool HttpListener::Flush(HttpConnection& connection) {
    // While a request is still read, its bytes are watched for too.
    const std::uint32_t reading = connection.phase == HttpConnection::Phase::Reading ? std::uint32_t{EPOLLIN} : 0;
    while (connection.sent < connection.out.size()) {
        const ssize_t sent = send(connection.fd, connection.out.data() + connection.sent,
                                  connection.out.size() - connection.sent, MSG_NOSIGNAL);
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            Watch(connection, EPOLLOUT | reading);
            return false;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) {
            Close(connection.id);
            return false;
        }
        // A short send moves on only by what was taken: after 10 of 30 bytes the next starts at
        // byte 10, even on a later turn.
        connection.sent += static_cast<std::size_t>(sent);
    }
    connection.out.clear();
    connection.sent = 0;
    return true;
}

void HttpListener::TryWrite(HttpConnection& connection, double now) {
    if (!Flush(connection)) return;
    // An interim answer is out; the request goes on arriving.
    if (connection.phase != HttpConnection::Phase::Writing) {
        if (connection.phase == HttpConnection::Phase::Reading) Watch(connection, EPOLLIN);
        return;
    }
    // The next request on this connection may ask for an interim answer of its own.
    connection.sentContinue = false;
    if (connection.closeAfterWrite) {
        // Shuts only the sending side, which tells the client that the answer is complete while
        // its own bytes can still be read and dropped.
        shutdown(connection.fd, SHUT_WR);
        connection.phase = HttpConnection::Phase::Lingering;
        connection.in.clear();
        connection.deadline = now + LINGER_SECONDS;
        return Watch(connection, EPOLLIN);
    }
    connection.phase = HttpConnection::Phase::Reading;
    Watch(connection, EPOLLIN);
    if (connection.in.empty()) {
        connection.deadline = now + m_settings.idleSeconds;
        return;
    }
    // The next pipelined request arrived with an earlier one: it is read now, in order.
    connection.deadline = now + m_settings.requestSeconds;
    TryParse(connection, now);
}

void HttpListener::Watch(HttpConnection& connection, std::uint32_t events) {
    // Spares a system call when nothing changes. This relies on `events` mirroring what epoll
    // holds, so changes must go through here.
    if (connection.events == events) return;
    connection.events = events;
    epoll_event event{events, {.u64 = connection.id}};
    epoll_ctl(m_epollFd, EPOLL_CTL_MOD, connection.fd, &event);
}

// Destroys the connection, leaving references to it dangling; an id already gone is passed over.
// The address's count falls with it, and its entry goes at zero.
void HttpListener::Close(std::uint64_t id) {
    const auto it = m_connections.find(id);
    if (it == m_connections.end()) return;
    epoll_ctl(m_epollFd, EPOLL_CTL_DEL, it->second.fd, nullptr);
    close(it->second.fd);
    const auto count = m_perAddress.find(it->second.peer);
    if (count != m_perAddress.end() && --count->second <= 0) m_perAddress.erase(count);
    m_connections.erase(it);
}

void HttpListener::Sweep(double now) {
    // 0 stands for not paused, so the listeners are armed again once per pause and not at every
    // tick.
    if (m_acceptPausedUntil > 0 && now >= m_acceptPausedUntil) {
        m_acceptPausedUntil = 0;
        PauseAccepting(false);
    }
    // Ids are gathered first because Close and Answer can erase from the map, which would break
    // the walk over it. Handling one id removes no other, so at() below finds each.
    std::vector<std::uint64_t> late;
    for (const auto& [id, connection] : m_connections) {
        if (now >= connection.deadline) late.push_back(id);
    }
    for (const std::uint64_t id : late) {
        HttpConnection& connection = m_connections.at(id);
        if (connection.phase == HttpConnection::Phase::Reading && !connection.in.empty()) {
            // Too slow to send its request: told so, best effort, and closed.
            connection.in.clear();
            const HttpResponse late408 = HttpResponseText::Error(408, "the request took too long to arrive");
            Answer(connection, HttpResponseText::Encode(late408, false), true, now);
        } else {
            // Connections that are idle, slow to take their answer or done lingering are closed
            // without a word.
            Close(id);
        }
    }
}

// Closes the listeners and the idle connections at once. A request partly read or with a worker
// may still finish, and its connection closes after the answer because m_draining is set.
void HttpListener::BeginDrain(double now) {
    m_draining = true;
    m_drainDeadline = now + m_settings.drainSeconds;
    CloseListeners();
    std::vector<std::uint64_t> idle;
    for (const auto& [id, connection] : m_connections) {
        if (connection.phase == HttpConnection::Phase::Reading && connection.in.empty()) idle.push_back(id);
    }
    for (const std::uint64_t id : idle) Close(id);
}

bool HttpListener::AllLingering() const {
    // True for an empty map, so a drain with no connections left ends at once.
    return std::all_of(m_connections.begin(), m_connections.end(),
                       [](const auto& entry) { return entry.second.phase == HttpConnection::Phase::Lingering; });
}

void HttpListener::PauseAccepting(bool paused) {
    for (std::size_t i = 0; i < m_listenFds.size(); ++i) {
        // A pause keeps the listener in the set with no events; its id is its index plus one,
        // which Turn undoes.
        epoll_event event{paused ? 0u : static_cast<std::uint32_t>(EPOLLIN), {.u64 = i + 1}};
        // Changing fails for a socket not in the set yet, as on the first call from Run, and it is
        // then added.
        if (epoll_ctl(m_epollFd, EPOLL_CTL_MOD, m_listenFds[i], &event) != 0) {
            epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_listenFds[i], &event);
        }
    }
}

void HttpListener::CloseListeners() {
    for (const int fd : m_listenFds) {
        // There is no epoll set to leave before Run has made one or after it has closed it.
        if (m_epollFd >= 0) epoll_ctl(m_epollFd, EPOLL_CTL_DEL, fd, nullptr);
        close(fd);
    }
    // Emptied so that a second call, as after a drain, does not close descriptors whose numbers
    // may belong to something else by then.
    m_listenFds.clear();
}

}  // namespace server
