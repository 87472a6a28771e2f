#pragma once
// Readies scenes ahead of their loads, one a step, in the time a frame leaves over: each scene's
// data parsed and kept by the asset library, and the sprites it names noted in the order they
// are first named, so that a backend can paint them before the screen shows. Nothing a load or a
// frame does depends on it (a load finds the same data either way), so a headless run never
// needs it and plays the same with it.

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/AssetRefs.h"

namespace engine {

class AssetLibrary;

class ScenesAhead {
public:
    ScenesAhead(AssetLibrary& assets, std::vector<std::string> order) : m_assets(assets), m_order(std::move(order)) {}

    // Readies the next scene of the order and gives its name and data (null for one that does
    // not read, passed over: its load will say why); false once every one is readied.
    bool Step(const std::string*& name, const nlohmann::json*& data);
    // The sprites named by the scenes readied so far; once all are, every other sprite follows.
    const std::vector<SpriteRef>& Sprites() const { return m_sprites; }

private:
    void NoteSprites(const nlohmann::json& value);
    void Note(SpriteRef sprite);

    AssetLibrary& m_assets;
    std::vector<std::string> m_order;
    std::size_t m_next = 0;
    std::vector<SpriteRef> m_sprites;
    std::set<int> m_noted;
};

}  // namespace engine
