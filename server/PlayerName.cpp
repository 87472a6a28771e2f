#include "server/PlayerName.h"

#include <cstdint>
#include <optional>

namespace server {

namespace {

// The next code point of well-formed UTF-8 (no overlong forms, no surrogates), moving `at`.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int extra = 0;
    char32_t point = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
        extra = 1;
        point = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        extra = 2;
        point = lead & 0x0f;
    } else {
        return std::nullopt;  // four-byte forms hold nothing a name may use
    }
    if (at + extra >= text.size()) return std::nullopt;
    for (int i = 1; i <= extra; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) return std::nullopt;
        point = (point << 6) | (byte(at + i) & 0x3f);
    }
    if (extra == 2 && (point < 0x800 || (point >= 0xd800 && point <= 0xdfff))) return std::nullopt;
    at += static_cast<std::size_t>(extra) + 1;
    return point;
}

// Letters of Latin-1 and Latin Extended-A: every Spanish letter and the accents of its
// neighbours, none of the signs (× ÷) that sit among them.
bool IsLetter(char32_t c) {
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return true;
    if (c >= 0xc0 && c <= 0xff) return c != 0xd7 && c != 0xf7;
    return c >= 0x100 && c <= 0x17f;
}

// The base letters of U+00C0 to U+00FF and of U+0100 to U+017F; '?' marks the ones that are
// two letters (Æ, Þ, ß, Ĳ, Œ) and the two signs.
constexpr std::string_view LATIN_1 = "aaaaaa?ceeeeiiiidnooooo?ouuuuy??aaaaaa?ceeeeiiiidnooooo?ouuuuy?y";
constexpr std::string_view EXTENDED_A =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii??jjkkkllllllllllnnnnnnnnnoooooo??rrrrrrsssssssstt"
    "ttttuuuuuuuuuuuuwwyyyzzzzzzs";
static_assert(LATIN_1.size() == 64 && EXTENDED_A.size() == 128);

std::string_view TwoLetters(char32_t c) {
    switch (c) {
        case 0xc6:
        case 0xe6:
            return "ae";
        case 0xde:
        case 0xfe:
            return "th";
        case 0xdf:
            return "ss";
        case 0x132:
        case 0x133:
            return "ij";
        case 0x152:
        case 0x153:
            return "oe";
        default:
            return {};
    }
}

void AppendFolded(char32_t c, std::string& out) {
    if (c == U' ') return;
    if (c >= U'A' && c <= U'Z') {
        out += static_cast<char>(c - U'A' + U'a');
    } else if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (const std::string_view two = TwoLetters(c); !two.empty()) {
        out += two;
    } else if (c >= 0xc0 && c <= 0xff && LATIN_1[c - 0xc0] != '?') {
        out += LATIN_1[c - 0xc0];
    } else if (c >= 0x100 && c <= 0x17f) {
        out += EXTENDED_A[c - 0x100];
    } else {
        out += '?';  // a sign; no valid name holds one
    }
}

}  // namespace

std::string PlayerName::Folded(std::string_view name) {
    std::string folded;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t from = at;
        const std::optional<char32_t> c = NextCodePoint(name, at);
        if (!c) {
            folded += name[from];
            at = from + 1;
            continue;
        }
        AppendFolded(*c, folded);
    }
    return folded;
}

bool PlayerName::IsValid(std::string_view name) {
    int length = 0;
    char32_t previous = U' ';  // so that a leading space is refused
    for (std::size_t at = 0; at < name.size();) {
        const std::optional<char32_t> c = NextCodePoint(name, at);
        if (!c) return false;
        const bool space = *c == U' ';
        if (space && previous == U' ') return false;
        if (!space && !IsLetter(*c) && !(*c >= U'0' && *c <= U'9')) return false;
        previous = *c;
        if (++length > MAX_LENGTH) return false;
    }
    return length >= MIN_LENGTH && previous != U' ';
}

}  // namespace server
