/*
 * Keeps log entries in the order written and turns arbitrary bytes into one quoted line. Quoting
 * takes the input one UTF-8 sequence at a time: each is measured, decoded, then copied or escaped,
 * and a byte that starts no valid sequence is escaped alone. Taking new entries only advances a
 * mark into the stored list, so searches still find them until the log is cleared.
 */
#include "engine/core/Log.h"

#include <iostream>

namespace engine {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, 0 when there is none.
std::size_t SequenceLength(std::string_view text) {
    // Needs non-empty text. Without the unsigned cast, a signed char would make 0xC3 negative and
    // break the range tests.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // Size is tested first so that a cut sequence is not read past its end. Only the second byte's
    // range depends on the lead: E0 80 80 fails as 80 is below A0.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

// Takes only a sequence that SequenceLength accepted. Marker bits are masked off and the rest
// joined in sixes: C3 A9 gives 3 << 6 | 0x29, or 0xE9.
unsigned CodePoint(std::string_view sequence) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(sequence[i])); };
    switch (sequence.size()) {
        case 1:
            return byte(0);
        case 2:
            return (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
        case 3:
            return (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
        default:
            return (byte(0) & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 | (byte(3) & 0x3Fu);
    }
}

// C0 and C1 controls, DEL and the Unicode line breaks all end or garble a log line.
bool IsControl(unsigned cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029; }

std::string Hex(unsigned value, int digits) {
    constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = DIGITS[value & 0xFu];
    return text;
}

std::string Escaped(unsigned cp) {
    switch (cp) {
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        default:
            break;
    }
    if (cp < 0x80) return "\\x" + Hex(cp, 2);
    // C1 controls get this form, so in a quoted text \x80 and above can only be a byte that is not
    // valid UTF-8.
    return "\\u" + Hex(cp, 4);
}

}  // namespace

std::string QuoteForLog(std::string_view text, std::size_t limit) {
    std::string quoted = "\"";
    std::size_t shown = 0;
    std::size_t at = 0;
    while (at < text.size() && shown < limit) {
        const std::size_t length = SequenceLength(text.substr(at));
        if (length == 0) {
            quoted += "\\x" + Hex(static_cast<unsigned char>(text[at]), 2);
            at += 1;
        } else {
            const std::string_view sequence = text.substr(at, length);
            const unsigned cp = CodePoint(sequence);
            if (IsControl(cp) || cp == '"' || cp == '\\') {
                quoted += Escaped(cp);
            } else {
                quoted += sequence;
            }
            at += length;
        }
        ++shown;
    }
    // Text of exactly `limit` characters also ends here, without the size note.
    if (at == text.size()) return quoted + "\"";
    return quoted + "…\" (" + std::to_string(text.size()) + " bytes)";
}

void Log::Line(std::string text) { Add(LogEntry::Level::Line, std::move(text)); }

void Log::Warning(std::string text) { Add(LogEntry::Level::Warning, std::move(text)); }

void Log::Add(LogEntry::Level level, std::string text) {
    if (m_echo) {
        std::cerr << (level == LogEntry::Level::Warning ? "warning: " : "") << text << '\n';
    }
    // Moved only after the echo has printed it; the warning prefix is not stored.
    m_entries.push_back({level, std::move(text)});
}

std::vector<LogEntry> Log::TakeNew() {
    std::vector<LogEntry> fresh(m_entries.begin() + static_cast<std::ptrdiff_t>(m_taken), m_entries.end());
    m_taken = m_entries.size();
    return fresh;
}

bool Log::Contains(std::string_view fragment) const {
    for (const auto& e : m_entries) {
        if (e.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void Log::Clear() {
    m_entries.clear();
    // A mark left beyond the emptied list would make TakeNew build an invalid range.
    m_taken = 0;
}

}  // namespace engine
