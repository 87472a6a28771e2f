#pragma once
// One texture per sprite, built on first use from its look in assets/sprites/*.json: an image
// file under the assets root, or a shape painted by ShapePainter. A look that cannot be built
// logs one warning and shows as a magenta square, so the mistake is seen, not hidden.

#include <string>
#include <unordered_map>

#include "engine/core/AssetRefs.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class AssetLibrary;
class Log;
struct PaintedImage;
struct SpriteDesc;

class SdlSpriteCache {
public:
    SdlSpriteCache(SDL_Renderer* renderer, const AssetLibrary& assets, Log& log);
    ~SdlSpriteCache();
    SdlSpriteCache(const SdlSpriteCache&) = delete;
    SdlSpriteCache& operator=(const SdlSpriteCache&) = delete;

    // Null only for a handle the asset library does not know (warned once).
    SDL_Texture* Get(SpriteRef sprite);
    // Drops every texture; they are rebuilt on next use (after a render device reset).
    void Clear();

private:
    SDL_Texture* Build(const SpriteDesc& desc);
    SDL_Texture* LoadFile(const SpriteDesc& desc, const std::string& file);
    SDL_Texture* Upload(const PaintedImage& image);
    SDL_Texture* Fallback(const SpriteDesc& desc, const std::string& why);

    SDL_Renderer* m_renderer;
    const AssetLibrary& m_assets;
    Log& m_log;
    std::unordered_map<int, SDL_Texture*> m_textures;
};

}  // namespace engine
