/*
 * Load reads a whole font file into memory, finds four of its tables and keeps two things from
 * them: a map from code points to glyphs and a list of advances by glyph. Measuring then needs no
 * file: LineWidth decodes UTF-8, adds up the advances in font units and scales the sum to pixels.
 * Parsing relies on reads past the end giving 0, so a missing or cut file ends as zeros or an
 * unloaded font.
 */
#include "engine/render/FontMetrics.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace engine {

namespace {

// Big-endian reads, as the font format stores its numbers: bytes 01 02 give 258. Outside the data
// a read gives 0 instead of failing, so callers need no bounds check of their own.
struct Bytes {
    const std::vector<unsigned char>& data;
    bool Has(std::size_t at, std::size_t n) const { return at + n <= data.size(); }
    std::uint16_t U16(std::size_t at) const { return Has(at, 2) ? static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]) : 0; }
    std::uint32_t U32(std::size_t at) const { return static_cast<std::uint32_t>(U16(at)) << 16 | U16(at + 2); }
};

// The offset of a table, 0 when the font has none.
std::size_t TableAt(const Bytes& b, std::string_view tag) {
    const int count = b.U16(4);
    for (int i = 0; i < count; ++i) {
        // The directory starts at byte 12 with 16 bytes a record, the tag first and the offset 8
        // bytes in. Record 2 starts at 44, its offset at 52.
        const std::size_t record = 12 + static_cast<std::size_t>(i) * 16;
        if (!b.Has(record, 16)) return 0;
        if (std::string_view(reinterpret_cast<const char*>(&b.data[record]), 4) == tag) return b.U32(record + 8);
    }
    return 0;
}

// The Windows Unicode BMP subtable (format 4), 0 when there is none.
std::size_t UnicodeSubtable(const Bytes& b, std::size_t cmap) {
    const int count = b.U16(cmap + 2);
    for (int i = 0; i < count; ++i) {
        const std::size_t record = cmap + 4 + static_cast<std::size_t>(i) * 8;
        // Subtable offsets count from the start of cmap, not of the file.
        const std::size_t table = cmap + b.U32(record + 4);
        if (b.U16(record) == 3 && b.U16(record + 2) == 1 && b.U16(table) == 4) return table;
    }
    return 0;
}

// Format 4 keeps parallel arrays of 16-bit values, one slot per segment: last codes, first codes,
// deltas and range offsets. The extra 2 skips a padding word after the last codes. With two
// segments they start at 14, 20, 24 and 28 from the table.
void ReadFormat4(const Bytes& b, std::size_t table, std::unordered_map<std::uint32_t, std::uint16_t>& glyphs) {
    const std::size_t segments = b.U16(table + 6) / 2;
    const std::size_t ends = table + 14;
    const std::size_t starts = ends + segments * 2 + 2;
    const std::size_t deltas = starts + segments * 2;
    const std::size_t ranges = deltas + segments * 2;
    for (std::size_t s = 0; s < segments; ++s) {
        const std::uint32_t end = b.U16(ends + s * 2);
        const std::uint32_t start = b.U16(starts + s * 2);
        const std::uint16_t delta = b.U16(deltas + s * 2);
        const std::uint16_t range = b.U16(ranges + s * 2);
        for (std::uint32_t c = start; c <= end && c != 0xFFFF; ++c) {
            std::uint16_t glyph = 0;
            if (range == 0) {
                // The sum wraps at 65536, which is how a delta goes downwards: code 32 with delta
                // 65507 gives glyph 3.
                glyph = static_cast<std::uint16_t>(c + delta);
            } else {
                // The range offset counts bytes from its own slot in the array, hence the slot's
                // address in the sum.
                const std::size_t at = ranges + s * 2 + range + (c - start) * 2;
                const std::uint16_t g = b.U16(at);
                // A 0 here means no glyph and must not be shifted by the delta into a real one.
                glyph = g == 0 ? 0 : static_cast<std::uint16_t>(g + delta);
            }
            if (glyph != 0) glyphs[c] = glyph;
        }
    }
}

// The next code point of UTF-8 text; a broken sequence reads as one unknown character.
std::uint32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // The lead byte's high bits tell how many bytes follow; -1 marks a byte that cannot start a
    // sequence.
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size())) {
        // Only one byte is passed over, so decoding picks up again at the very next one and the
        // caller's loop still advances.
        ++i;
        return 0xFFFD;
    }
    // The mask drops the length bits of the lead. For C3 A9, C3 leaves 3, then 3 shifted by 6 with
    // 29 hex gives E9, and i moves by 2.
    std::uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) c = c << 6 | (byte(i + static_cast<std::size_t>(k)) & 0x3F);
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

}  // namespace

std::filesystem::path FindFontFile(const std::filesystem::path& assetsRoot, const char* file) {
    for (const auto& dir : {assetsRoot / "fonts", std::filesystem::path("/usr/share/fonts/truetype/dejavu")}) {
        // With the error code, a folder that cannot be read counts as not holding the file instead
        // of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(dir / file, ec)) return dir / file;
    }
    return {};
}

FontMetrics FontMetrics::Load(const std::filesystem::path& path) {
    FontMetrics font;
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Bytes b{data};
    const std::size_t head = TableAt(b, "head");
    const std::size_t hhea = TableAt(b, "hhea");
    const std::size_t hmtx = TableAt(b, "hmtx");
    const std::size_t cmap = TableAt(b, "cmap");
    // A file that could not be opened leaves no bytes, so it also ends here, with the font
    // unloaded.
    if (!head || !hhea || !hmtx || !cmap) return font;
    const std::size_t subtable = UnicodeSubtable(b, cmap);
    if (!subtable) return font;
    const int metrics = b.U16(hhea + 34);
    // Each entry takes 4 bytes, of which the first two are the advance.
    for (int g = 0; g < metrics; ++g) font.m_advances.push_back(b.U16(hmtx + static_cast<std::size_t>(g) * 4));
    ReadFormat4(b, subtable, font.m_glyphs);
    // IsLoaded looks at this value alone, so it stays 0 when there are no advances to measure
    // with.
    font.m_unitsPerEm = font.m_advances.empty() ? 0 : b.U16(head + 18);
    return font;
}

int FontMetrics::Advance(std::uint32_t codePoint) const {
    const auto found = m_glyphs.find(codePoint);
    // Characters the font lacks are measured as glyph 0, its missing-glyph shape.
    const std::size_t glyph = found == m_glyphs.end() ? 0 : found->second;
    // Glyphs past the metrics' end share the last advance.
    return m_advances.empty() ? 0 : m_advances[std::min(glyph, m_advances.size() - 1)];
}

float FontMetrics::LineWidth(std::string_view line, float fontSize) const {
    // Also keeps the division below away from a zero em.
    if (!IsLoaded()) return 0;
    long units = 0;
    for (std::size_t i = 0; i < line.size();) units += Advance(NextCodePoint(line, i));
    // Scaled once, after summing whole units: 3072 units at 2048 to the em and size 24 make 36
    // pixels.
    return static_cast<float>(units) * fontSize / static_cast<float>(m_unitsPerEm);
}

float FontMetrics::TextWidth(std::string_view text, float fontSize) const {
    float widest = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        // After a trailing newline, start equals the text's size, which substr accepts; that last
        // line is empty and adds no width.
        widest = std::max(widest, LineWidth(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start), fontSize));
        if (nl == std::string_view::npos) return widest;
        start = nl + 1;
    }
}

}  // namespace engine
