#pragma once
// Builds scene objects from scene and template data. Objects are created first, then every
// component is configured, so references may point forward. Then ranged fields and the types'
// own checks are tested, and every template a field names is built once as a copy would be, so
// that data a copy would trip on during play fails the load. Nothing wakes here: the caller
// wakes the created objects once the whole build has succeeded.

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/FieldCodec.h"

namespace engine {

class AssetLibrary;
class ComponentRegistry;
class EngineCore;
class GameObject;
class Scene;
struct TypeInfo;
class Component;

class SceneLoader {
public:
    // What a build works with: the engine's scenes and wakes, the data it reads, and the
    // templates the run has found sound so far.
    struct Context {
        EngineCore& engine;
        AssetLibrary& assets;
        ComponentRegistry& registry;
        std::set<std::string, std::less<>>& checkedTemplates;
        std::vector<std::string>& templatesInCheck;
    };

    // What `file` names: a path as messages show it, or a template's plain name, which messages
    // show as its path (built only when there is a message to write).
    enum class FileKind { Path, Template };
    SceneLoader(Context context, std::string file, FileKind kind = FileKind::Path)
        : m_context(context), m_engine(context.engine), m_file(std::move(file)), m_kind(kind) {}

    // Creates the objects listed in `list` (an array of object entries) under `parent`.
    bool BuildList(const nlohmann::json& list, Scene& scene, GameObject* parent);
    // Creates one object entry, a template's root for instance.
    GameObject* BuildOne(const nlohmann::json& entry, Scene& scene, GameObject* parent);

    const std::vector<GameObject*>& Created() const { return m_created; }
    const std::string& Error() const { return m_error; }
    // Removes what a failed build created, without calling any hook.
    void Discard(Scene& scene);

private:
    struct Scope {
        // Viewed, not copied: the loader's own name or a template name in the asset data.
        std::string_view file;
        FileKind kind = FileKind::Path;
        int parent = -1;
        std::multimap<std::string, GameObject*, std::less<>> ids;
    };
    struct PendingComponent {
        Component* component;
        const TypeInfo* type;
        const nlohmann::json* data;
        GameObject* object;
        int scope;
    };

    GameObject* CreateEntry(const nlohmann::json& entry, Scene& scene, GameObject* parent, int scope, int depth);
    bool ApplyPlacement(const nlohmann::json& entry, GameObject& object, int scope);
    bool CreateComponents(const nlohmann::json& list, GameObject& object, int scope);
    bool ConfigureAll();
    bool Configure(const PendingComponent& pending);
    bool CheckRanges(const PendingComponent& pending);
    bool CheckTemplate(std::string_view name, std::string& error);
    GameObject* Resolve(int scope, std::string_view id, std::string& error) const;
    static std::string FileText(std::string_view file, FileKind kind);
    bool Fail(int scope, const std::string& object, const std::string& field, const std::string& what);
    // Reads an entry's own key through its field codec, naming the object and the key when the
    // value does not fit; an absent key leaves `out` as it is.
    template <class T>
    bool ReadKey(const nlohmann::json& entry, const char* key, T& out, int scope, const std::string& object) {
        FieldReader r;
        const auto it = entry.find(key);
        if (it == entry.end() || FieldCodec<T>::Read(*it, out, r)) return true;
        return Fail(scope, object, key, r.error);
    }

    Context m_context;
    EngineCore& m_engine;
    std::string m_file;
    FileKind m_kind;
    std::vector<Scope> m_scopes;
    std::vector<PendingComponent> m_pending;
    std::vector<GameObject*> m_created;
    std::string m_error;
};

}  // namespace engine
