/*
 * Turns the front of a byte buffer into a complete request, a refusal with its status, or a
 * verdict that more bytes are needed. Parse looks for the blank line that ends the head and gives
 * the head to ReadHead, which reads the request line before the headers because a Connection
 * header overrides the default set by the version. ReadFraming then works out the body's length
 * from those headers, so it must run after them. Nothing is kept between calls: an incomplete
 * request is read again from its first byte.
 */
#include "server/HttpRequestParser.h"

#include <algorithm>
#include <cctype>

namespace server {

namespace {

constexpr std::string_view CRLF = "\r\n";

bool IsTokenChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Emptiness is tested apart because all_of holds for an empty range, which would let a header line
// without a name pass.
bool IsToken(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar); }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void Refuse(ParsedRequest& parsed, int status, std::string error) {
    parsed.state = ParsedRequest::State::Refused;
    parsed.status = status;
    parsed.error = std::move(error);
}

// Returns false so that a reader can refuse and leave in one statement. ReadTarget and ReadHeader
// give a bare false instead, which their callers turn into this 400.
bool RefuseUnreadable(ParsedRequest& parsed) {
    Refuse(parsed, 400, "the request could not be read");
    return false;
}

// Each comma-separated token of a header, trimmed and in lower case.
template <typename Visit>
void ForEachToken(std::string_view value, Visit visit) {
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        visit(Lower(Trim(value.substr(0, comma))));
        // Without this break, npos + 1 would wrap to 0, nothing would be removed and the last
        // token would be visited forever.
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
}

}  // namespace

// Decodes in a single pass, so "%2541" gives "%41" and not "A". After a failure `out` holds what
// was decoded so far.
bool HttpRequestParser::Decode(std::string_view in, bool plusIsSpace, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+' && plusIsSpace) {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the input: in "%4" i + 2 equals the size and fails,
            // while "%41" gives 4 * 16 + 1 = 65, 'A'.
            if (i + 2 >= in.size()) return false;
            const int high = HexDigit(in[i + 1]);
            const int low = HexDigit(in[i + 2]);
            if (high < 0 || low < 0) return false;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

ParsedRequest HttpRequestParser::Parse(std::string_view input) const {
    ParsedRequest parsed;
    // Empty lines before a request are allowed, as some clients send one after a body.
    std::size_t start = 0;
    while (input.substr(start, 2) == CRLF) start += 2;
    const std::string_view rest = input.substr(start);
    const std::size_t end = rest.find("\r\n\r\n");
    // Empty lines count toward the limit too, or they could be sent without end.
    if (end == std::string_view::npos || start + end + 4 > m_maxHeaderBytes) {
        // A head that ended past the limit is always refused here, since the input is at least as
        // long. One that has not ended stays incomplete while the input is within the limit.
        if (input.size() > m_maxHeaderBytes) Refuse(parsed, 431, "the headers are too big");
        return parsed;
    }
    // The CRLF of the last header line is kept, so the searches for a line end in ReadHead always
    // find one.
    if (!ReadHead(rest.substr(0, end + 2), parsed)) return parsed;
    std::size_t length = 0;
    if (!ReadFraming(parsed, length)) return parsed;
    const std::string_view body = rest.substr(end + 4);
    // Set before the body is checked, so an incomplete request already tells its full size. With
    // "POST / HTTP/1.1", "Content-Length: 5" and the body "hello", end is 34 and consumed is 0 +
    // 34 + 4 + 5 = 43.
    parsed.consumed = start + end + 4 + length;
    if (body.size() < length) return parsed;
    parsed.state = ParsedRequest::State::Complete;
    // ReadFraming may have set this, but a body that is already here needs no 100 Continue.
    parsed.expectsContinue = false;
    parsed.request.body.assign(body.substr(0, length));
    return parsed;
}

bool HttpRequestParser::ReadHead(std::string_view head, ParsedRequest& parsed) const {
    std::size_t lineEnd = head.find(CRLF);
    if (!ReadRequestLine(head.substr(0, lineEnd), parsed)) return false;
    head.remove_prefix(lineEnd + 2);
    while (!head.empty()) {
        lineEnd = head.find(CRLF);
        if (!ReadHeader(head.substr(0, lineEnd), parsed.request)) return RefuseUnreadable(parsed);
        head.remove_prefix(lineEnd + 2);
    }
    ForEachToken(parsed.request.Header("Connection"), [&parsed](const std::string& token) {
        if (token == "close") parsed.keepAlive = false;
        if (token == "keep-alive") parsed.keepAlive = true;
    });
    return true;
}

bool HttpRequestParser::ReadRequestLine(std::string_view line, ParsedRequest& parsed) {
    const std::size_t first = line.find(' ');
    // Everything after the second space counts as the version, so a stray space is caught there:
    // "GET /a b HTTP/1.1" gives the version "b HTTP/1.1", a 400.
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos) return RefuseUnreadable(parsed);
    const std::string_view method = line.substr(0, first);
    const std::string_view target = line.substr(first + 1, second - first - 1);
    const std::string_view version = line.substr(second + 1);
    if (!IsToken(method) || !ReadTarget(target, parsed.request)) return RefuseUnreadable(parsed);
    if (version == "HTTP/1.1") {
        parsed.keepAlive = true;
    } else if (version == "HTTP/1.0") {
        parsed.keepAlive = false;
    } else {
        // Separates a well-shaped version, answered with 505, from garbage, answered with 400:
        // "HTTP/2.0" has eight characters and a dot at index 6, "HTTP/2" has not.
        const bool http = version.size() == 8 && version.substr(0, 5) == "HTTP/" && version[6] == '.';
        if (!http) return RefuseUnreadable(parsed);
        Refuse(parsed, 505, "only HTTP/1.1 is served");
        return false;
    }
    parsed.request.method.assign(method);
    return true;
}

bool HttpRequestParser::ReadTarget(std::string_view target, HttpRequest& request) {
    if (target.empty() || target.front() != '/') return false;
    if (std::any_of(target.begin(), target.end(), [](char c) { return c <= ' ' || c == 0x7f; })) return false;
    const std::size_t mark = target.find('?');
    // The path is cut off before decoding, so "%3F" stays part of it. A plus sign is kept here and
    // becomes a space only in the query.
    if (!Decode(target.substr(0, mark), false, request.path)) return false;
    // The check on the raw target cannot see "%00", which becomes a NUL only once decoded.
    if (request.path.find('\0') != std::string::npos) return false;
    if (mark == std::string_view::npos) return true;
    std::string_view query = target.substr(mark + 1);
    query = query.substr(0, query.find('#'));
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        // Pairs are split before decoding, so an escaped separator stays data: "a=1%262&a=3" gives
        // a the value "1&2", and its second value is dropped. A name without an equals sign gets
        // an empty value.
        const std::string_view pair = query.substr(0, amp);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            std::string name, value;
            if (!Decode(pair.substr(0, equals), true, name)) return false;
            if (equals != std::string_view::npos && !Decode(pair.substr(equals + 1), true, value)) return false;
            request.query.try_emplace(std::move(name), std::move(value));
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return true;
}

bool HttpRequestParser::ReadHeader(std::string_view line, HttpRequest& request) {
    const std::size_t colon = line.find(':');
    // The token test also refuses a space before the colon and a continuation line that starts
    // with a blank.
    if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) return false;
    const std::string_view value = Trim(line.substr(colon + 1));
    const auto control = [](char c) { return (static_cast<unsigned char>(c) < ' ' && c != '\t') || c == 0x7f; };
    if (std::any_of(value.begin(), value.end(), control)) return false;
    const std::string name(line.substr(0, colon));
    const auto [it, added] = request.headers.try_emplace(name, value);
    if (added) return true;
    // Two lengths that disagree could frame the body two ways: refused.
    if (Lower(name) == "content-length") return it->second == value;
    // Other repeated headers become one comma-separated value, whatever the case of their names:
    // "Accept: a" then "accept: b" is kept as "a, b".
    it->second.append(", ").append(value);
    return true;
}

bool HttpRequestParser::ReadFraming(ParsedRequest& parsed, std::size_t& length) const {
    const HttpRequest& request = parsed.request;
    // Tested before Content-Length, so a request that carries both is refused and its length is
    // never used.
    if (request.headers.count("Transfer-Encoding")) {
        // Chunked bodies are not read: the client can send the same body with its length.
        const bool chunked = Lower(request.Header("Transfer-Encoding")).find("chunked") != std::string::npos;
        if (chunked)
            Refuse(parsed, 411, "send the body with a Content-Length, not chunked");
        else
            Refuse(parsed, 501, "this transfer coding is not served");
        return false;
    }
    // Inflating a body could turn a small request into a huge one: only identity is read.
    if (request.headers.count("Content-Encoding") && Lower(Trim(request.Header("Content-Encoding"))) != "identity") {
        Refuse(parsed, 415, "a compressed body is not accepted");
        return false;
    }
    length = 0;
    if (request.headers.count("Content-Length")) {
        const std::string text = request.Header("Content-Length");
        // stoull would accept a sign or leading blanks and stop at the first non-digit, so the
        // text must be digits throughout.
        const bool digits =
            !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits) return RefuseUnreadable(parsed);
        // The digit count is tested first: 18 digits always fit in 64 bits, so stoull cannot
        // throw. A longer number is refused even when its leading digits are zeros.
        if (text.size() > 18 || std::stoull(text) > m_maxBodyBytes) {
            Refuse(parsed, 413, "the body is too big");
            return false;
        }
        length = static_cast<std::size_t>(std::stoull(text));
    }
    if (request.headers.count("Expect")) {
        if (Lower(Trim(request.Header("Expect"))) != "100-continue") {
            Refuse(parsed, 417, "only 100-continue is expected");
            return false;
        }
        parsed.expectsContinue = length > 0;
    }
    return true;
}

}  // namespace server
