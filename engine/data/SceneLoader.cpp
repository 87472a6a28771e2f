/*
 * Turns JSON object entries into live objects in two phases. Entries are walked depth first, which
 * creates objects, records their ids in a scope and queues their components; ConfigureAll then
 * works through that queue once every id is known. Scopes form a chain of indices, one for the
 * data being loaded and one for each template instance, and references are looked up from the
 * inner scope outwards. A field that names a template starts a nested loader on a scratch scene,
 * sharing the same context. The first failure stops the build and leaves its objects in place
 * until Discard is called.
 */
#include "engine/data/SceneLoader.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/EngineCore.h"
#include "engine/data/AssetLibrary.h"
#include "engine/data/ComponentRegistry.h"

namespace engine {

namespace {
// Counts template steps only, since plain children keep their parent's depth. An instance met at
// depth 15 still loads and its data is built at depth 16, where a further instance is refused.
// This also ends a template that contains an instance of itself.
constexpr int MAX_TEMPLATE_DEPTH = 16;
// A bound on templates whose fields name templates whose fields name templates...
constexpr std::size_t MAX_TEMPLATE_CHECK_DEPTH = 16;
// A key that CreateEntry or ApplyPlacement learns to read must be added here too, or entries using
// it are rejected before it is read.
const std::unordered_set<std::string> OBJECT_KEYS = {"name",  "id",       "tag",        "active",   "position",
                                                     "scale", "rotation", "components", "children", "template"};
}  // namespace

// A template called "star" becomes "templates/star.json", while a path is returned unchanged.
std::string SceneLoader::FileText(std::string_view file, FileKind kind) {
    if (kind == FileKind::Template) return "templates/" + std::string(file) + ".json";
    return std::string(file);
}

// Always returns false, so callers can return its result directly. A negative scope falls back to
// the loader's own file.
bool SceneLoader::Fail(int scope, const std::string& object, const std::string& field, const std::string& what) {
    // The first message wins, so an outer caller that also reports a failure cannot hide the more
    // exact cause.
    if (!m_error.empty()) return false;
    const std::string file = scope >= 0 ? FileText(m_scopes[static_cast<std::size_t>(scope)].file,
                                                   m_scopes[static_cast<std::size_t>(scope)].kind)
                                        : FileText(m_file, m_kind);
    m_error = file + ": object \"" + object + "\"";
    if (!field.empty()) m_error += ", field \"" + field + "\"";
    m_error += ": " + what;
    return false;
}

bool SceneLoader::BuildList(const nlohmann::json& list, Scene& scene, GameObject* parent) {
    if (!list.is_array()) {
        m_error = FileText(m_file, m_kind) + ": \"objects\" must be an array";
        return false;
    }
    // The entries below are given scope 0, so this must be the first scope pushed on the loader.
    m_scopes.push_back({m_file, m_kind, -1, {}});
    for (const auto& entry : list) {
        if (!CreateEntry(entry, scene, parent, 0, 0)) return false;
    }
    return ConfigureAll();
}

GameObject* SceneLoader::BuildOne(const nlohmann::json& entry, Scene& scene, GameObject* parent) {
    m_scopes.push_back({m_file, m_kind, -1, {}});
    GameObject* root = CreateEntry(entry, scene, parent, 0, 0);
    if (!root || !ConfigureAll()) return nullptr;
    return root;
}

// Reading and range checks go component by component in creation order, so the earliest faulty
// component is the one reported.
bool SceneLoader::ConfigureAll() {
    for (const auto& p : m_pending) {
        if (!Configure(p) || !CheckRanges(p)) return false;
    }
    // A type's own check may look at other components, so it waits for all of them.
    for (const auto& p : m_pending) {
        if (!p.type->check) continue;
        if (auto error = p.type->check(*p.component)) return Fail(p.scope, p.object->Name(), error->field, error->what);
    }
    return true;
}

GameObject* SceneLoader::CreateEntry(const nlohmann::json& entry, Scene& scene, GameObject* parent, int scope,
                                     int depth) {
    if (!entry.is_object()) {
        Fail(scope, "?", "", "an object entry must be a JSON object");
        return nullptr;
    }
    std::string name = "GameObject";
    // The name is read first because the later messages use it; until then the object is shown as
    // "?".
    if (!ReadKey(entry, "name", name, scope, "?")) return nullptr;
    for (const auto& [key, value] : entry.items()) {
        if (!OBJECT_KEYS.contains(key)) {
            Fail(scope, name, key, "unknown key");
            return nullptr;
        }
    }
    // Only a name written in the entry serves as the default id. Unnamed objects all share the
    // name "GameObject", and registering that would make them clash. With name "A" and id "b",
    // only "b" can be referenced.
    std::string id = entry.contains("name") ? name : std::string();
    if (!ReadKey(entry, "id", id, scope, name)) return nullptr;
    GameObject* object = nullptr;
    if (entry.contains("template")) {
        // A template instance: its own objects form a scope of their own.
        const auto& t = entry["template"];
        std::string error;
        const nlohmann::json* data = t.is_string() ? m_context.assets.Template(t.get<std::string>(), error) : nullptr;
        if (!data) {
            Fail(scope, name, "template", t.is_string() ? error : "expected a template name");
            return nullptr;
        }
        if (depth >= MAX_TEMPLATE_DEPTH) {
            Fail(scope, name, "template", "templates nested too deeply");
            return nullptr;
        }
        // The scope views the string inside the JSON, so that data must outlive the loader's use
        // of its scopes.
        m_scopes.push_back({t.get_ref<const std::string&>(), FileKind::Template, scope, {}});
        // An index is kept rather than a reference, because nested templates push more scopes and
        // may move the vector's contents.
        const int inner = static_cast<int>(m_scopes.size()) - 1;
        object = CreateEntry(*data, scene, parent, inner, depth + 1);
        if (!object) return nullptr;
        if (entry.contains("name")) object->SetName(name);
    } else {
        object = scene.CreateObject(name, parent);
        m_created.push_back(object);
        if (entry.contains("components") && !CreateComponents(entry["components"], *object, scope)) return nullptr;
    }
    // The id goes into the outer scope, while the template's root has already registered its own
    // id in the inner one. Duplicates are accepted here and only matter once something refers to
    // them.
    if (!id.empty()) m_scopes[static_cast<std::size_t>(scope)].ids.emplace(id, object);
    // Runs after the template's root has been placed, so the instance's values override the
    // template's and absent keys keep them.
    if (!ApplyPlacement(entry, *object, scope)) return nullptr;
    if (entry.contains("children")) {
        const auto& children = entry["children"];
        if (!children.is_array()) {
            Fail(scope, name, "children", "expected an array");
            return nullptr;
        }
        for (const auto& child : children) {
            // Children listed on an instance belong to the outer scope, so they can be referenced
            // from there, unlike the objects within the template.
            if (!CreateEntry(child, scene, object, scope, depth)) return nullptr;
        }
    }
    return object;
}

// All five values are read before any is set, so a bad one leaves the object's placement and tag
// untouched.
bool SceneLoader::ApplyPlacement(const nlohmann::json& entry, GameObject& object, int scope) {
    Transform& t = object.GetTransform();
    std::string tag = object.Tag();
    bool active = object.m_activeSelf;
    Vec3 position = t.LocalPosition();
    Vec3 scale = t.LocalScale();
    float rotation = t.LocalRotation();
    const std::string& name = object.Name();
    if (!ReadKey(entry, "tag", tag, scope, name) || !ReadKey(entry, "active", active, scope, name) ||
        !ReadKey(entry, "position", position, scope, name) || !ReadKey(entry, "scale", scale, scope, name) ||
        !ReadKey(entry, "rotation", rotation, scope, name)) {
        return false;
    }
    // A two-number scale such as [2, 3] gets a z of 1, whatever z the object had before.
    if (entry.contains("scale") && entry["scale"].size() == 2) scale.z = 1;
    if (entry.contains("tag")) object.SetTag(tag);
    if (entry.contains("active")) object.SetActiveFlag(active);
    if (entry.contains("position")) t.SetLocalPosition(position);
    if (entry.contains("scale")) t.SetLocalScale(scale);
    if (entry.contains("rotation")) t.SetLocalRotation(rotation);
    return true;
}

bool SceneLoader::CreateComponents(const nlohmann::json& list, GameObject& object, int scope) {
    if (!list.is_array()) return Fail(scope, object.Name(), "components", "expected an array");
    for (const auto& data : list) {
        if (!data.is_object() || !data.contains("type") || !data["type"].is_string()) {
            return Fail(scope, object.Name(), "components", "each component needs a \"type\"");
        }
        const std::string typeName = data["type"].get<std::string>();
        const TypeInfo* type = m_context.registry.Find(typeName);
        if (!type) return Fail(scope, object.Name(), "type", "unknown component type \"" + typeName + "\"");
        if (!type->create) return Fail(scope, object.Name(), "type", "\"" + typeName + "\" cannot be created");
        Component* c = object.Attach(type->create());
        // Only a pointer to the data is queued, so the JSON must stay alive and unchanged until
        // ConfigureAll has finished.
        m_pending.push_back({c, type, &data, &object, scope});
    }
    return true;
}

// The nearest scope holding the id decides. Two matches there are an error even if an outer scope
// has a single one, and a template's own "target" hides one in the scene.
GameObject* SceneLoader::Resolve(int scope, std::string_view id, std::string& error) const {
    for (int s = scope; s >= 0; s = m_scopes[static_cast<std::size_t>(s)].parent) {
        const auto& ids = m_scopes[static_cast<std::size_t>(s)].ids;
        const auto n = ids.count(id);
        if (n > 1) {
            error = "reference \"" + std::string(id) + "\" is ambiguous: give the objects distinct ids";
            return nullptr;
        }
        if (n == 1) return ids.find(id)->second;
    }
    error = "unknown reference \"" + std::string(id) + "\"";
    return nullptr;
}

bool SceneLoader::Configure(const PendingComponent& p) {
    FieldReader r;
    r.assets = &m_context.assets;
    r.registry = &m_context.registry;
    // The callback reports into this same reader's error, which is the text passed to Fail when a
    // read is refused.
    r.resolveObject = [this, scope = p.scope, &r](std::string_view id) { return Resolve(scope, id, r.error); };
    r.checkTemplate = [this](std::string_view name, std::string& error) { return CheckTemplate(name, error); };
    for (const auto& [key, value] : p.data->items()) {
        if (key == "type") continue;
        const FieldInfo* field = p.type->FindField(key);
        if (!field) return Fail(p.scope, p.object->Name(), key, "unknown field of " + p.type->name);
        r.error.clear();
        if (!field->read(*p.component, value, r)) return Fail(p.scope, p.object->Name(), key, r.error);
    }
    return true;
}

// Values are read back from the component rather than from the JSON, so unset fields are tested
// too. With a range of 1 to 5 and an untouched 0, the message says "0 is outside 1 to 5 (the
// default)".
bool SceneLoader::CheckRanges(const PendingComponent& p) {
    for (const auto& field : p.type->fields) {
        // When several fields share a name, only the one FindField returns is tested, as that is
        // the one data can set.
        if (!field.range || p.type->FindField(field.name) != &field) continue;
        const nlohmann::json value = field.write(*p.component);
        if (value.is_number_integer() && field.range->Contains(value.get<long long>())) continue;
        return Fail(p.scope, p.object->Name(), field.name,
                    value.dump() + " is outside " + std::to_string(field.range->min) + " to " +
                        std::to_string(field.range->max) + (p.data->contains(field.name) ? "" : " (the default)"));
    }
    return true;
}

// Successes are remembered in the shared context, so each is built once; a failed template is not
// recorded and would be built again if asked for.
bool SceneLoader::CheckTemplate(std::string_view name, std::string& error) {
    auto& checked = m_context.checkedTemplates;
    auto& inCheck = m_context.templatesInCheck;
    if (checked.contains(name)) return true;
    // A template that names itself, directly or through others, is being checked further up.
    if (std::find(inCheck.begin(), inCheck.end(), name) != inCheck.end()) return true;
    if (inCheck.size() >= MAX_TEMPLATE_CHECK_DEPTH) {
        error = "templates name each other too deeply";
        return false;
    }
    const nlohmann::json* data = m_context.assets.Template(name, error);
    if (!data) return false;
    // Built where nothing runs and nothing finds it, then taken apart without a hook.
    Scene scratch(m_engine, "template check", -1);
    SceneLoader loader(m_context, std::string(name), FileKind::Template);
    // Must be listed before the build, since fields read during it may come back to this name and
    // would otherwise recurse.
    inCheck.emplace_back(name);
    bool built = false;
    {
        WakeBatch batch(m_engine);
        built = loader.BuildOne(*data, scratch, nullptr) != nullptr;
    }
    inCheck.pop_back();
    // Runs on success as well as failure; the message survives because Discard leaves it alone.
    loader.Discard(scratch);
    if (!built) {
        error = loader.Error();
        return false;
    }
    checked.emplace(name);
    return true;
}

// Parents are recorded before their children, so the reverse walk detaches the deepest objects
// first. Everything is detached before the first release, so no release meets a parent link
// between these objects. The queue and id tables are not emptied, so the loader must not build
// again afterwards.
void SceneLoader::Discard(Scene& scene) {
    for (auto it = m_created.rbegin(); it != m_created.rend(); ++it) {
        (*it)->GetTransform().SetParent(nullptr, false);
    }
    for (GameObject* o : m_created) scene.Release(o);
    m_created.clear();
}

}  // namespace engine
