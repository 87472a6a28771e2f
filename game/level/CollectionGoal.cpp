#include "game/level/CollectionGoal.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "engine/data/AssetLibrary.h"
#include "engine/runtime/Engine.h"
#include "engine/render/SpriteRenderer.h"

namespace orbita {

namespace {

// A template may itself be an instance of another; the same bound as scene loading.
constexpr int MAX_TEMPLATE_DEPTH = 16;
constexpr std::string_view MATCH_VALUE_FIELD = "matchValue";

// The component entries of a template's root object, or null when it has none.
const nlohmann::json* RootComponents(const engine::AssetLibrary& assets, std::string name) {
    for (int depth = 0; depth < MAX_TEMPLATE_DEPTH; ++depth) {
        std::string error;
        const nlohmann::json* data = assets.Template(name, error);
        if (!data || !data->is_object()) return nullptr;
        if (auto inner = data->find("template"); inner != data->end() && inner->is_string()) {
            name = inner->get<std::string>();
            continue;
        }
        auto components = data->find("components");
        return components != data->end() && components->is_array() ? &*components : nullptr;
    }
    return nullptr;
}

// A component of the entry's type, not attached to any object, with the code defaults and the
// entry's values of `fields`. Null when the type is unknown or cannot be made.
std::unique_ptr<engine::Component> Detached(engine::Engine& engine, const nlohmann::json& entry,
                                            const engine::TypeInfo& type,
                                            std::initializer_list<std::string_view> fields) {
    if (!type.create) return nullptr;
    std::unique_ptr<engine::Component> component = type.create();
    engine::FieldReader reader;
    reader.assets = &engine.Assets();
    reader.registry = &engine.Registry();
    for (std::string_view name : fields) {
        const engine::FieldInfo* field = type.FindField(name);
        auto value = entry.find(std::string(name));
        // The scene check already reported bad values; a field that does not read keeps its default.
        if (field && value != entry.end()) field->read(*component, *value, reader);
    }
    return component;
}

// Calls `visit` with each root component entry of the template and its registered type,
// until it returns true.
template <class Visit>
void ForEachRootComponent(engine::Engine& engine, const engine::TemplateRef& templ, Visit visit) {
    if (!templ) return;
    const nlohmann::json* components = RootComponents(engine.Assets(), templ.name);
    if (!components) return;
    for (const auto& entry : *components) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) continue;
        const engine::TypeInfo* type = engine.Registry().Find(entry["type"].get<std::string>());
        if (type && visit(entry, *type)) return;
    }
}

}  // namespace

void CollectionGoal::Start() {
    m_spriteRenderer = TemplateSpriteRenderer();
    m_templateMatchValue = TemplateMatchValue();
}

void CollectionGoal::CollectMatching(const engine::GameObject& pieceObject, MatchValue pieceValue) {
    const auto* pieceRenderer = pieceObject.GetComponent<engine::SpriteRenderer>();
    if (!pieceRenderer || !m_spriteRenderer || !m_templateMatchValue) return;
    // Both must hold: a piece of the right kind drawn with another sprite does not count.
    if (pieceRenderer->sprite != m_spriteRenderer->sprite || pieceValue != *m_templateMatchValue) return;
    NumberToCollect();
}

void CollectionGoal::NumberToCollect() { numberToCollect = std::max(0, numberToCollect - 1); }

engine::Routine CollectionGoal::CountdownRoutine() {
    while (timeSecondsLeft > 0) {
        co_await engine::WaitForSeconds{1};
        timeSecondsLeft = std::max(0, timeSecondsLeft - 1);
    }
}

std::optional<TemplateSprite> CollectionGoal::TemplateSpriteRenderer() const {
    std::optional<TemplateSprite> found;
    ForEachRootComponent(GetEngine(), templateToCollect, [&](const nlohmann::json& entry, const engine::TypeInfo& type) {
        if (!type.IsA("SpriteRenderer")) return false;
        const auto component = Detached(GetEngine(), entry, type, {"sprite", "color"});
        const auto* renderer = dynamic_cast<const engine::SpriteRenderer*>(component.get());
        if (!renderer) return false;
        found = TemplateSprite{renderer->sprite, renderer->color};
        return true;
    });
    return found;
}

std::optional<MatchValue> CollectionGoal::TemplateMatchValue() const {
    std::optional<MatchValue> found;
    ForEachRootComponent(GetEngine(), templateToCollect, [&](const nlohmann::json& entry, const engine::TypeInfo& type) {
        const engine::FieldInfo* field = type.FindField(MATCH_VALUE_FIELD);
        if (!field) return false;
        const auto component = Detached(GetEngine(), entry, type, {MATCH_VALUE_FIELD});
        if (!component) return false;
        // Read back by name, so the piece's code default counts when the template leaves it out.
        const nlohmann::json value = field->write(*component);
        if (value.is_string()) found = FromName<MatchValue>(value.get<std::string>());
        return true;
    });
    return found;
}

}  // namespace orbita
