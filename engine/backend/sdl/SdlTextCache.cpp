/*
 * Draws blocks of text from two caches: open fonts by weight and pixel size, and rendered lines by
 * size, weight and text. Draw picks the pixel size, takes the block's metrics from the font, then
 * fetches and places one texture per line. Colour is left out of the line key and applied at
 * drawing time, so differently coloured items share a texture. Without a regular font file Draw
 * returns at once, and that one check also covers a failed SDL_ttf start.
 */
#include "engine/backend/sdl/SdlTextCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/DrawList.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr std::size_t MAX_FONTS = 32;  // one per (weight, pixel size); sizes change on resize
constexpr int MAX_PIXELS = 512;
const std::filesystem::path SYSTEM_FONTS = "/usr/share/fonts/truetype/dejavu";

std::filesystem::path FindFont(const std::filesystem::path& assetsRoot, const char* file) {
    // The error code overload makes a missing folder count as "not found" instead of throwing. The
    // first match wins, so a font shipped with the assets goes before the system's.
    for (const auto& dir : {assetsRoot / "fonts", SYSTEM_FONTS}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(dir / file, ec)) return dir / file;
    }
    return {};
}

// Gives at least one line, which Draw relies on when it subtracts one from the count. Empty lines
// are kept: "a\n" becomes "a" and "".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl = 0; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
        lines.push_back(text.substr(start, nl - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Whole output pixels, so that glyph texels land one to one on the screen.
float Snap(float logical, float scale) { return std::round(logical * scale) / scale; }

}  // namespace

SdlTextCache::SdlTextCache(SDL_Renderer* renderer, const std::filesystem::path& assetsRoot, Log& log)
    : m_renderer(renderer), m_log(log) {
    if (TTF_Init() != 0) {
        m_log.Warning(std::string("Text: SDL_ttf could not start (") + TTF_GetError() + "); texts are not drawn");
        return;
    }
    m_ttf = true;
    m_regularPath = FindFont(assetsRoot, "DejaVuSans.ttf");
    m_boldPath = FindFont(assetsRoot, "DejaVuSans-Bold.ttf");
    if (m_regularPath.empty()) {
        m_log.Warning("Text: DejaVuSans.ttf is neither in " + (assetsRoot / "fonts").string() + " nor in " +
                      SYSTEM_FONTS.string() + " (package fonts-dejavu-core); texts are not drawn");
        return;
    }
    if (m_boldPath.empty()) m_log.Warning("Text: no DejaVuSans-Bold.ttf; bold is synthesised");
}

SdlTextCache::~SdlTextCache() {
    Clear();
    // Fonts have to be closed while SDL_ttf is still running, so this comes before TTF_Quit.
    CloseFonts();
    if (m_ttf) TTF_Quit();
}

void SdlTextCache::Clear() {
    for (auto& [key, line] : m_lines) {
        if (line.texture) SDL_DestroyTexture(line.texture);
    }
    m_lines.clear();
    // The index holds iterators into the list, so the two must be emptied together.
    m_index.clear();
}

void SdlTextCache::CloseFonts() {
    for (auto& [key, font] : m_fonts) TTF_CloseFont(font);
    m_fonts.clear();
}

TTF_Font* SdlTextCache::Font(bool bold, int pixels) {
    const auto key = std::make_pair(bold, pixels);
    if (auto it = m_fonts.find(key); it != m_fonts.end()) return it->second;
    // This kills each font pointer handed out before. Draw uses a single key throughout, so its
    // own font is found above and stays open while its lines are rendered.
    if (m_fonts.size() >= MAX_FONTS) CloseFonts();  // rendered lines stay valid without them
    const bool synthetic = bold && m_boldPath.empty();
    const auto& path = bold && !synthetic ? m_boldPath : m_regularPath;
    TTF_Font* font = TTF_OpenFont(path.string().c_str(), pixels);
    if (!font) {
        m_log.Warning("Text: cannot open " + path.string() + " at " + std::to_string(pixels) + " px (" +
                      TTF_GetError() + ")");
        // Remembered as missing, so the warning is not repeated every frame.
        m_fonts[key] = nullptr;
        return nullptr;
    }
    if (synthetic) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    m_fonts[key] = font;
    return font;
}

// The returned Line is a copy that does not own its texture. A later call may evict and destroy
// that texture, so use it before asking for another line.
SdlTextCache::Line SdlTextCache::RenderedLine(const std::string& text, int pixels, bool bold) {
    // The prefix has a fixed form ending at the first '|', so no two keys collide.
    std::string key = std::to_string(pixels) + (bold ? "b|" : "r|") + text;
    if (auto it = m_index.find(key); it != m_index.end()) {
        // Splicing moves the node to the front without invalidating its iterator, so the index
        // entry needs no update.
        m_lines.splice(m_lines.begin(), m_lines, it->second);
        return it->second->second;
    }
    Line line;
    TTF_Font* font = Font(bold, pixels);
    if (font && !text.empty()) {
        // White, so that the item colour can tint it through colour modulation.
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (surface) {
            line.texture = SDL_CreateTextureFromSurface(m_renderer, surface);
            line.width = surface->w;
            line.height = surface->h;
            SDL_FreeSurface(surface);
        }
        if (line.texture) {
            SDL_SetTextureBlendMode(line.texture, SDL_BLENDMODE_BLEND);
        } else {
            m_log.Warning("Text: cannot render \"" + text + "\" (" + TTF_GetError() + ")");
        }
    }
    m_lines.emplace_front(key, line);
    m_index[std::move(key)] = m_lines.begin();
    if (m_lines.size() > MAX_LINES) {
        // The new line sits at the front, so the one dropped is the least recently used. The index
        // entry goes first because its key is read from the node that pop_back destroys.
        auto& oldest = m_lines.back();
        if (oldest.second.texture) SDL_DestroyTexture(oldest.second.texture);
        m_index.erase(oldest.first);
        m_lines.pop_back();
    }
    return line;
}

void SdlTextCache::Draw(const DrawItem& item, float scale) {
    if (!HasFont() || item.text.empty() || scale <= 0) return;
    // At scale 2 a font size of 300 asks for 600 pixels and gets 512, which is then drawn as size
    // 256: text past the limit comes out smaller, not blurred.
    const int pixels = std::clamp(static_cast<int>(std::lround(item.fontSize * scale)), 1, MAX_PIXELS);
    TTF_Font* font = Font(item.bold, pixels);
    if (!font) return;
    const auto lines = SplitLines(item.text);
    const float skip = static_cast<float>(TTF_FontLineSkip(font)) / scale;
    const float height = static_cast<float>(TTF_FontHeight(font)) / scale;
    // The last line adds its height rather than a full skip. Three lines with skip 20 and height
    // 22 make 62, so in a rect 100 high the block starts 19 below the top.
    const float total = static_cast<float>(lines.size() - 1) * skip + height;
    const float top = item.rect.y + (item.rect.h - total) / 2;
    const SDL_FPoint centre{item.rect.x + item.rect.w / 2, item.rect.y + item.rect.h / 2};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line line = RenderedLine(lines[i], pixels, item.bold);
        // An empty line draws nothing but still takes its row, since the position below comes from
        // the index.
        if (!line.texture) continue;
        const float w = static_cast<float>(line.width) / scale;
        const float h = static_cast<float>(line.height) / scale;
        float x = item.rect.x;
        if (item.align == TextAlign::Center) x += (item.rect.w - w) / 2;
        if (item.align == TextAlign::Right) x += item.rect.w - w;
        // At scale 1.5 an x of 10.3 is 15.45 output pixels, which rounds to 15 and gives 10
        // logical units.
        const SDL_FRect dst{Snap(x, scale), Snap(top + static_cast<float>(i) * skip, scale), w, h};
        // Modulation stays on the texture after the draw, so both colour and alpha are set again
        // for each item that uses it.
        SDL_SetTextureColorMod(line.texture, ToByte(item.color.r), ToByte(item.color.g), ToByte(item.color.b));
        SDL_SetTextureAlphaMod(line.texture, ToByte(item.color.a));
        // Every line turns about the rect's centre, so a rotated block stays one block.
        const SDL_FPoint pivot{centre.x - dst.x, centre.y - dst.y};
        // SDL turns clockwise for positive angles, hence the minus sign for a counter-clockwise
        // rotation. The pivot is measured from the corner of dst, not from the screen's origin.
        SDL_RenderCopyExF(m_renderer, line.texture, nullptr, &dst, -item.rotation, &pivot, SDL_FLIP_NONE);
    }
}

}  // namespace engine
