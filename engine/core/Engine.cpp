/*
 * Runs the frame loop and owns the two scenes it works on: the active one, replaced by each load,
 * and the persistent one, which outlives loads. Scenes and templates are built with wakes held
 * back, then woken together, and their components get Start in a later step before their first
 * Update. Searches and drawing visit the active scene first, updates the persistent one. Work
 * asked for during a frame, such as starts, timed destruction and scene changes, is stored and
 * carried out at a set point of Step.
 */
#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/AssetLibrary.h"
#include "engine/core/AudioSystem.h"
#include "engine/core/Camera.h"
#include "engine/core/CoreComponents.h"
#include "engine/core/PointerDispatcher.h"
#include "engine/core/SceneLoader.h"

namespace engine {

namespace {
// One per thread, so engines stepped on different threads do not replace each other here.
thread_local Engine* t_current = nullptr;
}

// Members are built in the order the class declares them, which puts the log and the assets before
// the audio system that takes both.
Engine::Engine(EngineConfig config)
    : m_config(std::move(config)),
      m_random(m_config.seed),
      m_routines(m_time, m_log),
      m_invoker(m_time),
      m_assets(std::make_unique<AssetLibrary>(m_config.assetsDir, m_log)),
      m_audio(std::make_unique<AudioSystem>(*m_assets, m_log)),
      m_persistentScene(std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1)),
      m_activeScene(std::make_unique<Scene>(*this, "", -1)),
      m_pointer(std::make_unique<PointerDispatcher>(*this)) {
    m_log.SetEcho(m_config.echoLog);
    m_audio->CheckClips();
    RegisterCoreComponents(m_registry);
    LoadBuildList();
    MakeCurrent();
}

Engine::~Engine() {
    // Code that runs while the scenes are cleared can reach this engine through Current(). Both
    // scenes are emptied here, while the other members still exist.
    MakeCurrent();
    m_activeScene->Clear();
    m_persistentScene->Clear();
    if (t_current == this) t_current = nullptr;
}

Engine* Engine::Current() { return t_current; }

void Engine::MakeCurrent() { t_current = this; }

void Engine::LoadBuildList() {
    std::string error;
    auto build = m_assets->ReadJson("build.json", error);
    if (!build) {
        m_log.Warning("No build order: " + error);
        return;
    }
    if (build->contains("scenes") && (*build)["scenes"].is_array()) {
        for (const auto& s : (*build)["scenes"]) {
            // Entries that are not strings take no index: ["A", 3, "B"] puts B at build index 1.
            if (s.is_string()) m_buildList.push_back(s.get<std::string>());
        }
    }
}

// The order matters: time moves first so that everything after it sees the new frame's time, and
// starts come before updates so that a component has started by its first Update. The scene change
// comes after both flushes, when no update or routine of the old scene is still running.
void Engine::Step(double realSeconds) {
    MakeCurrent();
    m_time.Advance(realSeconds);
    m_input.BeginFrame();
    m_pointer->Dispatch(m_input.TakeQueued());
    // The list is taken out before it runs, so an action queued by another action waits for the
    // next frame.
    for (auto& action : std::exchange(m_inputActions, {})) action();
    RunStarts();
    RunUpdates();
    m_routines.Step();
    m_invoker.Step();
    m_audio->Step(m_time.UnscaledDeltaSeconds());
    RunTimedDestroys();
    m_activeScene->FlushDestroyed();
    m_persistentScene->FlushDestroyed();
    ApplySceneRequest();
    for (auto& hook : m_endOfFrameHooks) hook();
}

void Engine::RunStarts() {
    // Start may queue more components; they land in the emptied member list and wait for the next
    // frame.
    auto pending = std::exchange(m_pendingStart, {});
    for (auto& ref : pending) {
        Component* c = ref.Get();
        if (!c || c->m_started) continue;
        if (!c->IsActiveAndEnabled()) {
            m_pendingStart.push_back(ref);  // starts once it is on
            continue;
        }
        // Set before the call, so that a component switching itself off and on inside Start is not
        // queued again.
        c->m_started = true;
        c->Start();
    }
}

void Engine::RunUpdates() {
    for (Scene* scene : {m_persistentScene.get(), m_activeScene.get()}) {
        // Index walks: updates may create objects and components, which wait for the next frame.
        const auto& objects = scene->Objects();
        // The size is read again on each turn because an update may add objects and move the
        // vector's storage. Objects added at the end are reached in this same walk, but their
        // components have not started and are passed over.
        for (std::size_t i = 0; i < objects.size(); ++i) {
            GameObject* o = objects[i].get();
            if (o->IsDestroyed() || !o->ActiveInHierarchy()) continue;
            for (std::size_t k = 0; k < o->Components().size(); ++k) {
                Component* c = o->Components()[k].get();
                if (c->m_started && c->IsActiveAndEnabled()) c->Update();
                // An update may deactivate its own object; the components after it then miss this
                // frame.
                if (!o->ActiveInHierarchy()) break;
            }
        }
    }
}

void Engine::ForEachActiveObject(const std::function<void(GameObject&)>& visit) const {
    for (const Scene* scene : {m_activeScene.get(), m_persistentScene.get()}) {
        for (const auto& o : scene->Objects()) {
            if (o->ActiveInHierarchy()) visit(*o);
        }
    }
}

GameObject* Engine::Find(std::string_view name) const {
    GameObject* found = nullptr;
    ForEachActiveObject([&](GameObject& o) {
        // The visit cannot be stopped early, so later matches are ignored and the first one stays.
        if (!found && o.Name() == name) found = &o;
    });
    return found;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    auto all = FindAllWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> Engine::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    ForEachActiveObject([&](GameObject& o) {
        if (o.Tag() == tag) found.push_back(&o);
    });
    return found;
}

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
    return (parent ? parent->GetScene() : *m_activeScene).CreateObject(std::move(name), parent);
}

void Engine::Destroy(GameObject* object, float delay) {
    if (!object) return;
    if (delay <= 0) {
        object->GetScene().Destroy(object);
        return;
    }
    // Held through a Ref, so an object destroyed before its time just drops out of the list.
    m_timedDestroys.push_back({object, m_time.TimeSinceStart() + delay});
}

void Engine::RunTimedDestroys() {
    const double now = m_time.TimeSinceStart();
    std::erase_if(m_timedDestroys, [now](TimedDestroy& t) {
        GameObject* o = t.object.Get();
        if (!o) return true;
        // The small margin stops rounding from costing a frame: due at 2.0, a clock at
        // 1.9999999995 already counts as reached.
        if (now + 1e-9 < t.due) return false;
        o->GetScene().Destroy(o);
        return true;
    });
}

void Engine::Destroy(Component* component) {
    if (component) component->GetGameObject().GetScene().Destroy(component);
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object || &object->GetScene() == m_persistentScene.get()) return;
    if (object->GetTransform().Parent()) {
        m_log.Warning("DontDestroyOnLoad works on root objects only: \"" + object->Name() + "\"");
        return;
    }
    // The whole subtree is listed, parents before children, before any object changes scene, so
    // the moves cannot disturb the walk.
    std::vector<GameObject*> subtree;
    std::function<void(GameObject*)> collect = [&](GameObject* o) {
        subtree.push_back(o);
        for (Transform* c : o->GetTransform().Children()) collect(&c->GetGameObject());
    };
    collect(object);
    Scene& from = object->GetScene();
    for (GameObject* o : subtree) m_persistentScene->Adopt(from.Release(o));
}

GameObject* Engine::Instantiate(const std::string& templateName, Vec3 position, GameObject* parent) {
    std::string error;
    const nlohmann::json* data = m_assets->Template(templateName, error);
    if (!data) {
        m_log.Warning("Cannot copy template: " + error);
        return nullptr;
    }
    Scene& scene = parent ? parent->GetScene() : *m_activeScene;
    SceneLoader loader(*this, "templates/" + templateName + ".json");
    GameObject* root = nullptr;
    {
        // The batch ends with this block, before WakeAll. The position is set inside it, so Awake
        // already sees the object in its final place; a failed build is discarded without waking
        // anything.
        WakeBatch batch(*this);
        root = loader.BuildOne(*data, scene, parent);
        if (!root) {
            m_log.Warning(loader.Error());
            loader.Discard(scene);
            return nullptr;
        }
        root->GetTransform().SetPosition(position);
    }
    WakeAll(loader.Created());
    return root;
}

// The result points into the asset library's data and is not the caller's to free. A component
// list that stands beside a "template" entry is not looked at, as the search moves on to the inner
// template.
const nlohmann::json* Engine::TemplateComponentData(std::string_view templateName, std::string_view typeName) const {
    std::string error;
    const nlohmann::json* entry = m_assets->Template(templateName, error);
    // The limit of 16 steps ends the walk when templates name each other in a circle.
    for (int depth = 0; entry && entry->contains("template") && depth < 16; ++depth) {
        const auto& inner = (*entry)["template"];
        entry = inner.is_string() ? m_assets->Template(inner.get<std::string>(), error) : nullptr;
    }
    if (!entry || !entry->contains("components") || !(*entry)["components"].is_array()) return nullptr;
    for (const auto& component : (*entry)["components"]) {
        if (!component.is_object() || !component.contains("type") || !component["type"].is_string()) continue;
        const TypeInfo* type = m_registry.Find(component["type"].get<std::string>());
        if (type && type->IsA(typeName)) return &component;
    }
    return nullptr;
}

void Engine::WakeAll(const std::vector<GameObject*>& objects) {
    for (GameObject* o : objects) {
        if (o->IsDestroyed() || !o->ActiveInHierarchy()) continue;
        // Waking one component may add others or destroy the object, so both the count and the
        // state are checked on every turn.
        for (std::size_t i = 0; i < o->Components().size() && !o->IsDestroyed(); ++i) o->Wake(*o->Components()[i]);
    }
}

std::optional<std::string> Engine::SceneNameAt(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(m_buildList.size())) return std::nullopt;
    return m_buildList[static_cast<std::size_t>(buildIndex)];
}

int Engine::BuildIndexOf(const std::string& sceneName) const {
    auto it = std::find(m_buildList.begin(), m_buildList.end(), sceneName);
    return it == m_buildList.end() ? -1 : static_cast<int>(it - m_buildList.begin());
}

int Engine::SceneCountInBuild() const { return static_cast<int>(m_buildList.size()); }

// Only notes the name; a second request in the same frame replaces the first.
void Engine::LoadScene(const std::string& name) { m_sceneRequest = name; }

void Engine::LoadScene(int buildIndex) {
    auto name = SceneNameAt(buildIndex);
    if (!name) {
        m_log.Warning("No scene at build index " + std::to_string(buildIndex));
        return;
    }
    m_sceneRequest = *name;
}

void Engine::ApplySceneRequest() {
    if (!m_sceneRequest) return;
    // Cleared before loading, so a request made while the new scene wakes is kept for the end of
    // the next frame.
    const std::string name = *std::exchange(m_sceneRequest, std::nullopt);
    LoadSceneNow(name);
}

bool Engine::LoadSceneNow(int buildIndex) {
    auto name = SceneNameAt(buildIndex);
    if (!name) {
        m_log.Warning("No scene at build index " + std::to_string(buildIndex));
        return false;
    }
    return LoadSceneNow(*name);
}

// The new scene is read and built completely before the old one is touched, so each failure here
// leaves the current scene running.
bool Engine::LoadSceneNow(const std::string& name) {
    MakeCurrent();
    if (!AssetLibrary::IsSafeName(name)) {
        m_log.Warning("Scene not loaded: \"" + name + "\" is not a scene name");
        return false;
    }
    const std::string file = "scenes/" + name + ".json";
    std::string error;
    auto data = m_assets->ReadJson(file, error);
    if (!data || !data->is_object()) {
        m_log.Warning("Scene not loaded: " + (data ? file + ": not an object" : error));
        return false;
    }
    auto scene = std::make_unique<Scene>(*this, name, BuildIndexOf(name));
    SceneLoader loader(*this, file);
    bool built = false;
    {
        WakeBatch batch(*this);
        // A scene without an "objects" entry is built from an empty list.
        built = loader.BuildList(data->value("objects", nlohmann::json::array()), *scene, nullptr);
    }
    if (!built) {
        m_log.Warning("Scene not loaded: " + loader.Error());
        loader.Discard(*scene);
        return false;
    }
    // The old scene goes first, so that the new one's managers find no stale instance.
    m_activeScene->Clear();
    m_pendingStart.clear();
    // Installed before the wake, so that searches made from Awake look through the new scene.
    m_activeScene = std::move(scene);
    WakeAll(loader.Created());
    return true;
}

Camera* Engine::MainCamera() const {
    for (Camera* c : FindObjectsOfType<Camera>()) {
        if (c->IsEnabled()) return c;
    }
    return nullptr;
}

void Engine::CollectDrawables(std::vector<const Drawable*>& world, std::vector<const Drawable*>& ui) const {
    struct WorldItem {
        int order;
        std::size_t seq;
        const Drawable* d;
    };
    std::vector<WorldItem> sorted;
    std::size_t seq = 0;
    for (const Scene* scene : {m_activeScene.get(), m_persistentScene.get()}) {
        scene->VisitHierarchy([&](GameObject& o) {
            if (!o.ActiveInHierarchy()) return;
            for (const auto& c : o.Components()) {
                auto* d = dynamic_cast<const Drawable*>(c.get());
                if (!d || !c->IsEnabled()) continue;
                if (d->DrawLayer() == Drawable::Layer::World) {
                    // The sequence number runs on across both scenes, so at equal order the active
                    // scene's items lie beneath the persistent ones. Orders 2, 0, 2 are drawn as
                    // the second, the first, then the third.
                    sorted.push_back({d->SortingOrder(), seq++, d});
                } else {
                    ui.push_back(d);
                }
            }
        });
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const WorldItem& a, const WorldItem& b) {
        return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    });
    for (const auto& w : sorted) world.push_back(w.d);
    // A stable sort keeps the hierarchy order among UI items with the same sorting order.
    std::stable_sort(ui.begin(), ui.end(),
                     [](const Drawable* a, const Drawable* b) { return a->SortingOrder() < b->SortingOrder(); });
}

// UI is added after the world and so covers it. Without a camera the background stays as the
// caller left it, since Clear empties only the items.
void Engine::BuildDrawList(DrawList& out) {
    out.Clear();
    if (const Camera* cam = MainCamera()) out.background = cam->backgroundColor;
    std::vector<const Drawable*> world;
    std::vector<const Drawable*> ui;
    CollectDrawables(world, ui);
    for (const Drawable* d : world) d->Draw(out);
    for (const Drawable* d : ui) d->Draw(out);
}

}  // namespace engine
