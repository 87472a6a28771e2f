#pragma once
// The advance widths of a TrueType font, read from its own tables (cmap format 4, hmtx), so a
// text's drawn width can be known without a window: the backends draw each line as the sum of
// its glyphs' advances at `fontSize` pixels to the em, as this measures it (kerning aside).
//
//   FontMetrics regular = FontMetrics::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
//   float width = regular.LineWidth("segundos", 24);  // pixels

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// The font file the desktop draws with: under the assets' fonts/, else the system's DejaVu
// folder; empty when neither holds it.
std::filesystem::path FindFontFile(const std::filesystem::path& assetsRoot, const char* file);

class FontMetrics {
public:
    // An empty set of metrics (every width 0) when the file is missing or not a font we read.
    static FontMetrics Load(const std::filesystem::path& path);

    bool IsLoaded() const { return m_unitsPerEm > 0; }
    // The width of one line of UTF-8 text at `fontSize` pixels to the em.
    float LineWidth(std::string_view line, float fontSize) const;
    // The widest of the text's lines (split at '\n').
    float TextWidth(std::string_view text, float fontSize) const;

private:
    int Advance(std::uint32_t codePoint) const;

    int m_unitsPerEm = 0;
    std::vector<std::uint16_t> m_advances;  // by glyph
    std::unordered_map<std::uint32_t, std::uint16_t> m_glyphs;  // code point to glyph
};

}  // namespace engine
