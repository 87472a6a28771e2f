#include "engine/data/AssetLibrary.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Where the parser stopped: byte `offset`, counted from 1, as "line L, column C".
std::string LineAndColumn(const std::string& text, std::size_t offset) {
    const std::size_t end = std::min(offset > 0 ? offset - 1 : 0, text.size());
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parser's message without its own prefix and position, which the caller gives.
std::string ParseReason(std::string_view what) {
    if (const auto bracket = what.find("] "); bracket != std::string_view::npos) what.remove_prefix(bracket + 2);
    if (what.starts_with("parse error")) {
        if (const auto colon = what.find(": "); colon != std::string_view::npos) what.remove_prefix(colon + 2);
    }
    return std::string(what);
}
}  // namespace

AssetLibrary::AssetLibrary(std::filesystem::path root, Log& log) : m_root(std::move(root)), m_log(log) {
    LoadSprites();
    LoadClips();
}

bool AssetLibrary::IsSafeName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::optional<nlohmann::json> AssetLibrary::ReadJson(const std::filesystem::path& relative, std::string& error) const {
    const auto path = m_root / relative;
    std::ifstream in(path);
    if (!in) {
        error = path.string() + ": file not found";
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        error = path.string() + ": not valid JSON at " + LineAndColumn(text, e.byte) + ": " + ParseReason(e.what());
    } catch (const nlohmann::json::exception& e) {
        // A number too large for any JSON number, for instance.
        error = path.string() + ": not valid JSON: " + ParseReason(e.what());
    }
    return std::nullopt;
}

std::vector<nlohmann::json> AssetLibrary::ReadTables(const std::string& folder) const {
    // Each subsystem keeps its own table file; they are read in name order.
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_root / folder, ec)) {
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<nlohmann::json> tables;
    for (const auto& f : files) {
        std::string error;
        auto table = ReadJson(std::filesystem::relative(f, m_root), error);
        if (!table || !table->is_object()) {
            m_log.Warning(table ? f.string() + ": not an object" : error);
            continue;
        }
        tables.push_back(std::move(*table));
    }
    return tables;
}

void AssetLibrary::LoadSprites() {
    for (auto& table : ReadTables("sprites")) {
        for (auto& [name, look] : table.items()) {
            SpriteDesc d{name, {1, 1}, look};
            const auto size = look.value("size", nlohmann::json());
            if (size.is_array() && size.size() == 2 && size[0].is_number() && size[1].is_number()) {
                d.size = {size[0].get<float>(), size[1].get<float>()};
            }
            AddSprite(std::move(d));
        }
    }
}

void AssetLibrary::LoadClips() {
    for (auto& table : ReadTables("sounds")) {
        for (auto& [name, sound] : table.items()) {
            const auto length = sound.value("length", nlohmann::json());
            AddClip({name, length.is_number() ? length.get<float>() : 0.0f, sound});
        }
    }
}

SpriteRef AssetLibrary::FindSprite(std::string_view name) const {
    auto it = m_spriteIds.find(name);
    return it == m_spriteIds.end() ? SpriteRef{} : SpriteRef{it->second};
}

SpriteRef AssetLibrary::AddSprite(SpriteDesc desc) {
    if (auto existing = FindSprite(desc.name)) {
        m_sprites[static_cast<std::size_t>(existing.id)] = std::move(desc);
        return existing;
    }
    const int id = static_cast<int>(m_sprites.size());
    m_spriteIds[desc.name] = id;
    m_sprites.push_back(std::move(desc));
    return SpriteRef{id};
}

const SpriteDesc* AssetLibrary::Sprite(SpriteRef ref) const {
    if (ref.id < 0 || static_cast<std::size_t>(ref.id) >= m_sprites.size()) return nullptr;
    return &m_sprites[static_cast<std::size_t>(ref.id)];
}

ClipRef AssetLibrary::FindClip(std::string_view name) const {
    auto it = m_clipIds.find(name);
    return it == m_clipIds.end() ? ClipRef{} : ClipRef{it->second};
}

ClipRef AssetLibrary::AddClip(ClipDesc desc) {
    if (auto existing = FindClip(desc.name)) {
        m_clips[static_cast<std::size_t>(existing.id)] = std::move(desc);
        return existing;
    }
    const int id = static_cast<int>(m_clips.size());
    m_clipIds[desc.name] = id;
    m_clips.push_back(std::move(desc));
    return ClipRef{id};
}

const ClipDesc* AssetLibrary::Clip(ClipRef ref) const {
    if (ref.id < 0 || static_cast<std::size_t>(ref.id) >= m_clips.size()) return nullptr;
    return &m_clips[static_cast<std::size_t>(ref.id)];
}

bool AssetLibrary::HasTemplate(std::string_view name) const {
    std::string error;
    return Template(name, error) != nullptr;
}

const nlohmann::json* AssetLibrary::Template(std::string_view name, std::string& error) const {
    if (auto it = m_templates.find(name); it != m_templates.end()) return &it->second;
    if (!IsSafeName(name)) {
        error = "\"" + std::string(name) + "\" is not a template name";
        return nullptr;
    }
    auto j = ReadJson(std::filesystem::path("templates") / (std::string(name) + ".json"), error);
    if (!j) return nullptr;
    if (!j->is_object()) {
        error = "template " + std::string(name) + " is not an object";
        return nullptr;
    }
    return &m_templates.emplace(std::string(name), std::move(*j)).first->second;
}

}  // namespace engine
