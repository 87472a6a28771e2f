/*
 * Turns a sprite handle into an SDL texture and keeps the outcome, failures included, in a map
 * keyed by the handle's id. Get answers from that map; on a miss, Build goes to LoadFile for a
 * look that names a file, or parses, paints and uploads a shape. When a known sprite's look fails
 * on either path, Fallback logs the reason and uploads a magenta square instead. The cache owns
 * its textures, and the destructor still frees them, so the renderer must outlive it.
 */
#include "engine/backend/sdl/SdlSpriteCache.h"

#include <filesystem>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/render/ShapePainter.h"
#include "engine/data/AssetLibrary.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Data names a file under the assets root, never a path out of it.
bool IsInsideRoot(const std::filesystem::path& relative) {
    // Joining an absolute path to the root would discard the root, so such a path is refused
    // before LoadFile joins the two.
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
    // Whole components are compared: "a/../b.png" is refused although it stays inside, while
    // "a..b.png" passes.
    for (const auto& part : relative) {
        if (part == "..") return false;
    }
    return true;
}

}  // namespace

SdlSpriteCache::SdlSpriteCache(SDL_Renderer* renderer, const AssetLibrary& assets, Log& log)
    : m_renderer(renderer), m_assets(assets), m_log(log) {}

SdlSpriteCache::~SdlSpriteCache() { Clear(); }

void SdlSpriteCache::Clear() {
    for (auto& [id, texture] : m_textures) {
        // Null entries stand for handles that gave no texture.
        if (texture) SDL_DestroyTexture(texture);
    }
    m_textures.clear();
}

SDL_Texture* SdlSpriteCache::Get(SpriteRef sprite) {
    if (auto it = m_textures.find(sprite.id); it != m_textures.end()) return it->second;
    const SpriteDesc* desc = m_assets.Sprite(sprite);
    SDL_Texture* texture = nullptr;
    if (desc) {
        texture = Build(*desc);
    } else {
        m_log.Warning("SDL backend: no sprite with handle " + std::to_string(sprite.id) + "; not drawn");
    }
    // A null is stored too, so later calls for that handle stop at the lookup and do not warn
    // again until Clear.
    m_textures[sprite.id] = texture;
    return texture;
}

SDL_Texture* SdlSpriteCache::Build(const SpriteDesc& desc) {
    const auto& look = desc.look;
    if (look.is_object() && look.contains("file")) {
        if (!look["file"].is_string()) return Fallback(desc, "\"file\" must be a path under the assets folder");
        return LoadFile(desc, look["file"].get<std::string>());
    }
    ShapeLook shape;
    std::string error;
    if (!ParseShapeLook(look, shape, error)) return Fallback(desc, error);
    SDL_Texture* texture = Upload(PaintShape(shape));
    // Fallback uploads through the same renderer and can fail as well; the null it then returns is
    // cached like a texture.
    return texture ? texture : Fallback(desc, SDL_GetError());
}

SDL_Texture* SdlSpriteCache::LoadFile(const SpriteDesc& desc, const std::string& file) {
    const std::filesystem::path relative(file);
    if (!IsInsideRoot(relative)) return Fallback(desc, "\"" + file + "\" is not a path under the assets folder");
    const auto path = m_assets.Root() / relative;
    SDL_Surface* surface = IMG_Load(path.string().c_str());
    if (!surface) return Fallback(desc, path.string() + ": " + IMG_GetError());
    SDL_Texture* texture = SDL_CreateTextureFromSurface(m_renderer, surface);
    // The texture has its own copy of the pixels. Freeing the surface before the check covers the
    // failure path too.
    SDL_FreeSurface(surface);
    if (!texture) return Fallback(desc, path.string() + ": " + SDL_GetError());
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

SDL_Texture* SdlSpriteCache::Upload(const PaintedImage& image) {
    SDL_Texture* texture =
        SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!texture) return nullptr;
    // The last argument is the bytes in a row: four per pixel with no padding, so 64 for an image
    // 16 wide.
    if (SDL_UpdateTexture(texture, nullptr, image.rgba.data(), image.width * 4) != 0) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

SDL_Texture* SdlSpriteCache::Fallback(const SpriteDesc& desc, const std::string& why) {
    m_log.Warning("Sprite \"" + desc.name + "\" (assets/sprites): " + why + "; drawn as a magenta square");
    ShapeLook magenta;
    magenta.color = {255, 0, 255, 255};
    magenta.width = 16;
    magenta.height = 16;
    return Upload(PaintShape(magenta));
}

}  // namespace engine
