#include "engine/runtime/Engine.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/data/AssetLibrary.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/ScenesAhead.h"
#include "engine/runtime/CoreComponents.h"
#include "engine/runtime/TemplatePool.h"

namespace engine {

Engine::Engine(EngineConfig config)
    : EngineCore(config.seed),
      m_config(std::move(config)),
      m_assets(std::make_unique<AssetLibrary>(m_config.assetsDir, GetLog())),
      m_audio(std::make_unique<AudioSystem>(*m_assets, GetLog())),
      m_pool(std::make_unique<TemplatePool>(*this)) {
    SetKeeper(m_pool.get());
    GetLog().SetEcho(m_config.echoLog);
    // The rooms below the engine find the asset library and the audio among the services.
    SetService<AssetLibrary>(m_assets.get());
    SetService<AudioSystem>(m_audio.get());
    m_audio->CheckClips();
    RegisterCoreComponents(m_registry);
    LoadBuildList();
    std::vector<std::string> ahead = m_namedScenes;
    ahead.insert(ahead.end(), m_buildList.begin(), m_buildList.end());
    m_ahead = std::make_unique<ScenesAhead>(*m_assets, std::move(ahead));
    MakeCurrent();
}

Engine::~Engine() {
    MakeCurrent();
    // The core holds the scenes and is destroyed after this class's members, so without this call
    // the objects would outlive the asset library and the audio.
    ClearScenes();
    // Kept copies go while the routines and delayed calls their components leave are still here.
    SetKeeper(nullptr);
    // The keeper was cleared first, so the core is not left with a pointer to a destroyed pool.
    m_pool.reset();
}

// The cast holds only while each core made current is an Engine; null stays null.
Engine* Engine::Current() { return static_cast<Engine*>(EngineCore::Current()); }

// Declared with the objects in core, which know the engine only as its core.
Engine& Component::GetEngine() const { return static_cast<Engine&>(GetCore()); }

Engine& GameObject::GetEngine() const { return static_cast<Engine&>(GetCore()); }

const std::string* Engine::TypeNameOf(const Component& component) const {
    // typeid on a reference gives the object's actual class, not Component.
    const TypeInfo* t = m_registry.Find(std::type_index(typeid(component)));
    return t ? &t->name : nullptr;
}

bool Engine::IsA(const Component& component, std::string_view typeName) const {
    const TypeInfo* t = m_registry.Find(std::type_index(typeid(component)));
    return t && t->IsA(typeName);
}

void Engine::StepAudio(double realSeconds) { m_audio->Step(realSeconds); }

bool Engine::PrepareAhead() {
    const std::string* name = nullptr;
    const nlohmann::json* data = nullptr;
    if (!m_ahead->Step(name, data)) return false;
    // Only the named scenes (menus) are built ahead, and only the small ones. The levels are
    // parsed only: a level built ahead and taken apart changed the play of the next level
    // loaded (tests/replay/ScenesAheadReplayTest). A map of a thousand objects is parsed only
    // too: built ahead, it would hold a slow phone's frame as long as its load does.
    const bool named = std::find(m_namedScenes.begin(), m_namedScenes.end(), *name) != m_namedScenes.end();
    if (!named || !data || !data->is_object() || !data->contains("objects")) return true;
    const nlohmann::json& objects = (*data)["objects"];
    if (EntryCount(objects) <= MAX_ENTRIES_BUILT_AHEAD) BuildAndDiscard(objects);
    return true;
}

std::size_t Engine::EntryCount(const nlohmann::json& list) {
    if (!list.is_array()) return 0;
    std::size_t n = list.size();
    for (const auto& entry : list) {
        if (entry.is_object() && entry.contains("children")) n += EntryCount(entry["children"]);
    }
    return n;
}

void Engine::BuildAndDiscard(const nlohmann::json& objects) {
    // Built where nothing runs and nothing finds it, and taken apart without a hook, as a
    // template's check is: the loader's code is then warm and the templates the scene names
    // found sound, so its load builds quicker. A fault is for the load to report.
    Scene scratch(*this, "scene ahead", -1);
    SceneLoader loader(LoaderContext(), "scene ahead");
    {
        WakeBatch batch(*this);
        loader.BuildList(objects, scratch, nullptr);
    }
    loader.Discard(scratch);
}

const std::vector<SpriteRef>& Engine::SpritesAhead() const { return m_ahead->Sprites(); }

SceneLoader::Context Engine::LoaderContext() {
    return {*this, *m_assets, m_registry, m_checkedTemplates, m_templatesInCheck};
}

void Engine::LoadBuildList() {
    std::string error;
    auto build = m_assets->ReadJson("build.json", error);
    if (!build) {
        m_buildProblem = error;
        GetLog().Warning("No build order: " + error);
        return;
    }
    // A skipped entry would move every later scene to another index, so a bad list is no list.
    const auto scenes = build->find("scenes");
    FieldReader r;
    if (scenes == build->end() || !FieldCodec<std::vector<std::string>>::Read(*scenes, m_buildList, r)) {
        m_buildProblem = "build.json: field \"scenes\": " + (r.error.empty() ? "missing" : r.error);
        GetLog().Warning("No build order: " + m_buildProblem);
    }
    // Only a hint of what to ready ahead: a list that does not read readies none.
    if (const auto named = build->find("named"); named != build->end()) {
        FieldReader quiet;
        if (!FieldCodec<std::vector<std::string>>::Read(*named, m_namedScenes, quiet)) m_namedScenes.clear();
    }
}

GameObject* Engine::Instantiate(const std::string& templateName, Vec3 position, GameObject* parent) {
    // A copy joins its parent's scene, or the active one when it has no parent.
    Scene& target = parent ? parent->GetScene() : ActiveScene();
    if (GameObject* kept = m_pool->Take(templateName, target, parent)) {
        // Set before WakeAll, so that waking components already see the final position.
        kept->GetTransform().SetPosition(position);
        // Moved out while they wake, so that a copy made by a wake does not write over the list.
        std::vector<GameObject*> objects = m_pool->ReleaseTaken();
        WakeAll(objects);
        m_pool->ReturnTaken(std::move(objects));
        return kept;
    }
    std::string error;
    const nlohmann::json* data = m_assets->Template(templateName, error);
    if (!data) {
        GetLog().Warning("Cannot copy template: " + error);
        return nullptr;
    }
    Scene& scene = parent ? parent->GetScene() : ActiveScene();
    SceneLoader loader(LoaderContext(), templateName, SceneLoader::FileKind::Template);
    GameObject* root = nullptr;
    {
        // The inner scope closes the batch before the copy is marked and woken; a failed build is
        // discarded while it is still open.
        WakeBatch batch(*this);
        root = loader.BuildOne(*data, scene, parent);
        if (!root) {
            GetLog().Warning(loader.Error());
            loader.Discard(scene);
            return nullptr;
        }
        root->GetTransform().SetPosition(position);
    }
    // Marked before waking, so code run by a wake finds the copy already tied to its template.
    m_pool->MarkCopy(*root, templateName);
    WakeAll(loader.Created());
    return root;
}

const nlohmann::json* Engine::TemplateComponentData(std::string_view templateName, std::string_view typeName) const {
    std::string error;
    const nlohmann::json* entry = m_assets->Template(templateName, error);
    // Follows "template" links to the entry that holds the components: if A copies B and B copies
    // C, two steps reach C. The limit of 16 ends a chain that loops back on itself; a link that is
    // not text ends in null.
    for (int depth = 0; entry && entry->contains("template") && depth < 16; ++depth) {
        const auto& inner = (*entry)["template"];
        entry = inner.is_string() ? m_assets->Template(inner.get<std::string>(), error) : nullptr;
    }
    if (!entry || !entry->contains("components") || !(*entry)["components"].is_array()) return nullptr;
    for (const auto& component : (*entry)["components"]) {
        if (!component.is_object() || !component.contains("type") || !component["type"].is_string()) continue;
        const TypeInfo* type = m_registry.Find(component["type"].get<std::string>());
        // The result points into the asset library's data and is not a copy. The first match in
        // list order wins.
        if (type && type->IsA(typeName)) return &component;
    }
    return nullptr;
}

std::optional<std::string> Engine::SceneNameAt(int buildIndex) const {
    // With no build order the list is empty, so each index is out of range.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(m_buildList.size())) return std::nullopt;
    return m_buildList[static_cast<std::size_t>(buildIndex)];
}

int Engine::BuildIndexOf(const std::string& sceneName) const {
    // A name listed twice gives its first index: "A" in A, B, A is 0. A scene outside the list
    // gets -1 and can still be loaded by name.
    auto it = std::find(m_buildList.begin(), m_buildList.end(), sceneName);
    return it == m_buildList.end() ? -1 : static_cast<int>(it - m_buildList.begin());
}

int Engine::SceneCountInBuild() const { return static_cast<int>(m_buildList.size()); }

void Engine::LoadScene(int buildIndex) {
    // Resolved at the request, so a bad index is reported here and not at the end of the frame.
    auto name = SceneNameAt(buildIndex);
    if (!name) {
        GetLog().Warning("No scene at build index " + std::to_string(buildIndex));
        return;
    }
    EngineCore::LoadScene(*name);
}

bool Engine::LoadSceneNow(int buildIndex) {
    auto name = SceneNameAt(buildIndex);
    if (!name) {
        GetLog().Warning("No scene at build index " + std::to_string(buildIndex) +
                         (m_buildProblem.empty() ? "" : " (no build order: " + m_buildProblem + ")"));
        return false;
    }
    return LoadSceneNow(*name);
}

bool Engine::LoadSceneNow(const std::string& name) {
    MakeCurrent();
    if (!AssetLibrary::IsSafeName(name)) {
        GetLog().Warning("Scene not loaded: \"" + name + "\" is not a scene name");
        return false;
    }
    const std::string file = "scenes/" + name + ".json";
    std::string error;
    const nlohmann::json* data = m_assets->SceneData(name, error);
    if (!data || !data->is_object()) {
        GetLog().Warning("Scene not loaded: " + (data ? file + ": not an object" : error));
        return false;
    }
    auto scene = std::make_unique<Scene>(*this, name, BuildIndexOf(name));
    SceneLoader loader(LoaderContext(), file);
    bool built = false;
    {
        WakeBatch batch(*this);
        // Viewed in place: a copy of the list would walk all of it.
        static const nlohmann::json NO_OBJECTS = nlohmann::json::array();
        const auto objects = data->find("objects");
        built = loader.BuildList(objects != data->end() ? *objects : NO_OBJECTS, *scene, nullptr);
    }
    if (!built) {
        GetLog().Warning("Scene not loaded: " + loader.Error());
        loader.Discard(*scene);
        return false;
    }
    InstallScene(std::move(scene), loader.Created());
    return true;
}

}  // namespace engine
