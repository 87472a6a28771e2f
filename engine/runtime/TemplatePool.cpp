#include "engine/runtime/TemplatePool.h"

#include <typeinfo>

#include "engine/data/AssetLibrary.h"
#include "engine/data/SceneLoader.h"
#include "engine/runtime/Engine.h"

namespace engine {

TemplatePool::TemplatePool(Engine& engine)
    : m_engine(engine), m_scene(std::make_unique<Scene>(engine, "TemplatePool", -1)) {}

TemplatePool::~TemplatePool() {
    // Kept objects go first, while the scene they name as theirs is still there.
    m_shapes.clear();
    m_scene.reset();
}

std::size_t TemplatePool::KeptCount() const {
    std::size_t n = 0;
    for (const auto& shape : m_shapes) n += shape->kept.size();
    return n;
}

TemplatePool::Entry* TemplatePool::EntryFor(std::string_view templateName) {
    if (auto it = m_entries.find(templateName); it != m_entries.end()) return &it->second;
    Entry& entry = m_entries[std::string(templateName)];
    entry.name = std::string(templateName);
    std::string error;
    const nlohmann::json* data = m_engine.Assets().Template(templateName, error);
    if (!data) return &entry;
    SceneLoader loader(m_engine.LoaderContext(), std::string(templateName), SceneLoader::FileKind::Template);
    WakeBatch batch(m_engine);
    GameObject* prototype = loader.BuildOne(*data, *m_scene, nullptr);
    if (!prototype) {
        loader.Discard(*m_scene);
        return &entry;
    }
    entry.prototype = prototype;
    bool reusable = prototype->GetTransform().Children().empty();
    for (const auto& c : prototype->Components()) {
        const TypeInfo* type = m_engine.Registry().Find(std::type_index(typeid(*c)));
        reusable = reusable && type && c->IsReusable();
        entry.types.push_back(type);
        if (!type) continue;
        for (const FieldInfo& f : type->fields) reusable = reusable && f.plain;
    }
    entry.reusable = reusable;
    if (!reusable) return &entry;
    std::vector<std::type_index> types;
    for (const auto& c : prototype->Components()) types.emplace_back(typeid(*c));
    for (const auto& shape : m_shapes) {
        if (shape->types == types) entry.shape = shape.get();
    }
    if (!entry.shape) {
        m_shapes.push_back(std::make_unique<Shape>());
        m_shapes.back()->types = std::move(types);
        entry.shape = m_shapes.back().get();
    }
    return &entry;
}

void TemplatePool::MarkCopy(GameObject& object, std::string_view templateName) {
    Entry* entry = EntryFor(templateName);
    object.m_templateName = entry->reusable ? &entry->name : nullptr;
}

bool TemplatePool::Fits(const GameObject& object, const Entry& entry) const {
    if (!entry.reusable || !object.GetTransform().Children().empty()) return false;
    const auto& mine = object.Components();
    const auto& theirs = entry.prototype->Components();
    if (mine.size() != theirs.size()) return false;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        const Component& a = *mine[i];
        const Component& b = *theirs[i];
        if (typeid(a) != typeid(b)) return false;
    }
    return true;
}

bool TemplatePool::Keep(std::unique_ptr<GameObject>& object) {
    if (!object || !object->m_templateName) return false;
    const auto it = m_entries.find(*object->m_templateName);
    if (it == m_entries.end() || !Fits(*object, it->second)) return false;
    for (const auto& c : object->Components()) {
        m_engine.Routines().StopAll(c.get());
        m_engine.Invokes().CancelAll(c.get());
        c->Renew();
    }
    object->Renew();
    object->GetTransform().SetParent(nullptr, false);
    object->m_scene = m_scene.get();
    it->second.shape->kept.push_back(std::move(object));
    return true;
}

GameObject* TemplatePool::Take(std::string_view templateName, Scene& scene, GameObject* parent) {
    // The entry is made on first use, so that a template's first copy may already be a kept
    // copy of another template of the same components.
    Entry& entry = *EntryFor(templateName);
    if (!entry.shape || entry.shape->kept.empty()) return nullptr;
    std::unique_ptr<GameObject> object = std::move(entry.shape->kept.back());
    entry.shape->kept.pop_back();
    Reset(*object, entry);
    object->m_templateName = &entry.name;
    GameObject* raw = object.get();
    scene.Adopt(std::move(object));
    if (parent) raw->GetTransform().SetParent(&parent->GetTransform(), false);
    return raw;
}

void TemplatePool::Reset(GameObject& object, const Entry& entry) {
    const GameObject& prototype = *entry.prototype;
    object.m_name = prototype.m_name;
    object.m_tag = prototype.m_tag;
    object.m_activeSelf = prototype.m_activeSelf;
    object.m_destroyed = false;
    object.m_doomed = false;
    Transform& t = object.GetTransform();
    const Transform& p = prototype.GetTransform();
    t.SetLocalPosition(p.LocalPosition());
    t.SetLocalRotation(p.LocalRotation());
    t.SetLocalScale(p.LocalScale());
    const auto& mine = object.Components();
    const auto& theirs = prototype.Components();
    for (std::size_t i = 0; i < mine.size(); ++i) {
        Component& c = *mine[i];
        const Component& from = *theirs[i];
        for (const FieldInfo& f : entry.types[i]->fields) f.copy(c, from);
        c.m_enabled = from.m_enabled;
        c.m_awoken = false;
        c.m_started = false;
        c.m_onEnableCalled = false;
        c.ResetForReuse();
    }
}

}  // namespace engine
