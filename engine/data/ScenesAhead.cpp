/*
 * Walks a list of scene names one per call, fetching each scene's JSON and searching it
 * recursively for sprite names.
 */
#include "engine/data/ScenesAhead.h"

#include "engine/data/AssetLibrary.h"

namespace engine {

bool ScenesAhead::Step(const std::string*& name, const nlohmann::json*& data) {
    if (m_next >= m_order.size()) return false;
    // Points into m_order, which stays unchanged, so the caller may keep it while this object
    // lives.
    name = &m_order[m_next];
    std::string error;
    data = m_assets.SceneData(m_order[m_next], error);
    if (data) NoteSprites(*data);
    if (++m_next == m_order.size()) {
        for (std::size_t id = 0; id < m_assets.Sprites().size(); ++id) Note(SpriteRef{static_cast<int>(id)});
    }
    return true;
}

void ScenesAhead::NoteSprites(const nlohmann::json& value) {
    // Any text that names a sprite: the scene's fields of every kind, without knowing them.
    if (value.is_string()) {
        if (const SpriteRef sprite = m_assets.FindSprite(value.get_ref<const std::string&>())) Note(sprite);
    } else if (value.is_structured()) {
        for (const auto& item : value) NoteSprites(item);
    }
}

void ScenesAhead::Note(SpriteRef sprite) {
    // The set refuses repeats while the vector keeps first-seen order: ids 4, 2, 4 give 4, 2.
    if (m_noted.insert(sprite.id).second) m_sprites.push_back(sprite);
}

}  // namespace engine
