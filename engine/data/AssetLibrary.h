#pragma once
// The game's data files under assets/: the sprite and clip tables (sprites/*.json and
// sounds/*.json, one file per subsystem), object templates and the
// build order. Names from data are checked before they become paths.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/AssetRefs.h"
#include "engine/core/Math.h"

namespace engine {

class Log;

struct SpriteDesc {
    std::string name;
    Vec2 size{1, 1};       // in world units when drawn by a sprite renderer
    nlohmann::json look;   // how the backend paints it: a shape and colour, or an image file
};

struct ClipDesc {
    std::string name;
    float length = 0;      // seconds
    nlohmann::json sound;  // a WAV file or a generator description
};

class AssetLibrary {
public:
    AssetLibrary(std::filesystem::path root, Log& log);

    const std::filesystem::path& Root() const { return m_root; }

    SpriteRef FindSprite(std::string_view name) const;
    SpriteRef AddSprite(SpriteDesc desc);
    const SpriteDesc* Sprite(SpriteRef ref) const;
    const std::vector<SpriteDesc>& Sprites() const { return m_sprites; }

    // Why the tables left out an entry of that name, naming file, entry and field; empty when
    // they did not.
    std::string SpriteRefusal(std::string_view name) const { return Refusal(m_spriteRefusals, name); }

    ClipRef FindClip(std::string_view name) const;
    ClipRef AddClip(ClipDesc desc);
    const ClipDesc* Clip(ClipRef ref) const;
    const std::vector<ClipDesc>& Clips() const { return m_clips; }
    std::string ClipRefusal(std::string_view name) const { return Refusal(m_clipRefusals, name); }

    bool HasTemplate(std::string_view name) const;
    // The parsed template, or null with `error` set.
    const nlohmann::json* Template(std::string_view name, std::string& error) const;

    // The parsed scene "scenes/NAME.json", read once and kept while the file stays as it was (its
    // size and time), so that a screen shown again is built without parsing; null with `error`
    // set as ReadJson sets it. A file that fails to read is not kept.
    const nlohmann::json* SceneData(std::string_view name, std::string& error) const;
    // Whether SceneData keeps that scene parsed now.
    bool KeepsScene(std::string_view name) const { return m_scenes.contains(name); }

    // Reads a JSON file under the assets root; null with `error` set when it is missing, not a
    // plain readable file, too large, nested too deeply or not JSON.
    std::optional<nlohmann::json> ReadJson(const std::filesystem::path& relative, std::string& error) const;
    // A plain name for a file of data: no separators, no "..", not empty.
    static bool IsSafeName(std::string_view name);

private:
    struct Table {
        std::string file;
        nlohmann::json data;
    };
    using Refusals = std::map<std::string, std::string, std::less<>>;
    std::vector<Table> ReadTables(const std::string& folder) const;
    void LoadSprites();
    void LoadClips();
    // Logs why a table entry is left out and keeps the line for loads that name the entry.
    void Refuse(Refusals& refusals, const std::string& file, const std::string& kind, const std::string& name,
                const std::string& field, const std::string& what);
    static std::string Refusal(const Refusals& refusals, std::string_view name);

    std::filesystem::path m_root;
    Log& m_log;
    std::vector<SpriteDesc> m_sprites;
    std::map<std::string, int, std::less<>> m_spriteIds;
    std::vector<ClipDesc> m_clips;
    std::map<std::string, int, std::less<>> m_clipIds;
    Refusals m_spriteRefusals;
    Refusals m_clipRefusals;
    mutable std::map<std::string, nlohmann::json, std::less<>> m_templates;
    struct KeptScene {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written;
        nlohmann::json data;
    };
    mutable std::map<std::string, KeptScene, std::less<>> m_scenes;
};

}  // namespace engine
