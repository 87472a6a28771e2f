#pragma once
// Text for the desktop backend: DejaVu Sans through SDL2_ttf, rasterised at the output pixel
// size so that it stays sharp at any window size. Rendered lines are kept in a small
// least-recently-used cache, because counters change every frame and must not pile up.

#include <filesystem>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include <SDL_ttf.h>

namespace engine {

class Log;
struct DrawItem;

class SdlTextCache {
public:
    static constexpr std::size_t MAX_LINES = 256;

    // Looks for DejaVuSans.ttf in assets/fonts, then in the system's DejaVu folder.
    SdlTextCache(SDL_Renderer* renderer, const std::filesystem::path& assetsRoot, Log& log);
    ~SdlTextCache();
    SdlTextCache(const SdlTextCache&) = delete;
    SdlTextCache& operator=(const SdlTextCache&) = delete;

    bool HasFont() const { return !m_regularPath.empty(); }
    // Draws a Text item; `scale` is output pixels per logical pixel.
    void Draw(const DrawItem& item, float scale);
    void Clear();
    std::size_t CachedLines() const { return m_lines.size(); }

private:
    struct Line {
        SDL_Texture* texture = nullptr;  // null for an empty line
        int width = 0;
        int height = 0;
    };
    TTF_Font* Font(bool bold, int pixels);
    Line RenderedLine(const std::string& text, int pixels, bool bold);
    void CloseFonts();

    SDL_Renderer* m_renderer;
    Log& m_log;
    bool m_ttf = false;
    std::filesystem::path m_regularPath;
    std::filesystem::path m_boldPath;  // empty: bold is synthesised from the regular face
    std::map<std::pair<bool, int>, TTF_Font*> m_fonts;
    std::list<std::pair<std::string, Line>> m_lines;  // most recently used first
    std::unordered_map<std::string, std::list<std::pair<std::string, Line>>::iterator> m_index;
};

}  // namespace engine
