/*
 * Runs one frame of the engine and answers searches over the loaded scenes. Two scenes live side
 * by side: the active one, which InstallScene replaces, and the persistent one, which stays;
 * searches visit the active one first, updates the persistent one first. Step fixes the order of a
 * frame: input, starts, updates, routines, delayed calls, audio, destruction, scene change, hooks.
 * Delayed destroys and LoadScene requests are only noted when made and carried out near the
 * frame's end. The main camera is cached against a scene version, so scene changes have to be
 * reported through NoteSceneChange.
 */
#include "engine/core/EngineCore.h"

#include <algorithm>

#include "engine/core/Camera.h"
#include "engine/core/DrawPass.h"
#include "engine/core/PointerDispatcher.h"

namespace engine {

namespace {
// One per thread, so engines stepping on different threads do not displace each other.
thread_local EngineCore* t_current = nullptr;
}

// Both generators derive from the one seed, the second from its bitwise complement, so they start
// differently yet repeat together from run to run.
EngineCore::EngineCore(std::uint64_t seed)
    : m_random(seed),
      m_presentationRandom(~seed),
      m_routines(m_time, m_log),
      m_invoker(m_time),
      m_persistentScene(std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1)),
      m_activeScene(std::make_unique<Scene>(*this, "", -1)),
      m_pointer(std::make_unique<PointerDispatcher>(*this)) {}

EngineCore::~EngineCore() {
    // Another engine may have become current since; its pointer must stay.
    if (t_current == this) t_current = nullptr;
}

EngineCore* EngineCore::Current() { return t_current; }

void EngineCore::MakeCurrent() { t_current = this; }

void EngineCore::ClearScenes() {
    NoteSceneChange();
    m_activeScene->Clear();
    m_persistentScene->Clear();
}

// Takes ownership of the scene. The objects in `created` wake in the order given, and only once
// the scene is the active one, so a search made from a wake finds them.
void EngineCore::InstallScene(std::unique_ptr<Scene> scene, const std::vector<GameObject*>& created) {
    // The old scene goes first, so that the new one's managers find no stale instance.
    m_activeScene->Clear();
    m_pendingStart.clear();
    m_activeScene = std::move(scene);
    NoteSceneChange();
    WakeAll(created);
}

void EngineCore::Step(double realSeconds) {
    MakeCurrent();
    // Hidden as the frame begins: the time since the last frame passed out of sight, and the
    // countdowns, glides and waits of the game must not run on through it.
    m_time.Advance(m_input.IsAppHidden() ? 0 : realSeconds);
    m_input.BeginFrame();
    const std::vector<InputEvent> events = m_input.TakeQueued();
    if (m_inputTap) m_inputTap(events);
    m_pointer->Dispatch(events);
    // Swapped out first: an action queued by another action lands in the fresh list and runs next
    // frame, instead of growing the list under this loop.
    for (auto& action : std::exchange(m_inputActions, {})) action();
    // Tested after the queued actions, so input they change counts now, and before RunUpdates, so
    // the waiters update in this very frame.
    if (m_input.AnyKeyDown() || m_input.BackRequested() || m_input.WentHidden()) {
        // Copied: a wake below may add or remove waiters.
        m_keyWaitersWaking = m_keyWaiters;
        for (Component* c : m_keyWaitersWaking) c->SetWantsUpdate(true);
    }
    RunStarts();
    RunUpdates();
    m_routines.Step();
    m_invoker.Step();
    StepAudio(m_time.UnscaledDeltaSeconds());
    // Before the flushes, so that objects falling due now leave with this frame's other destroyed
    // ones.
    RunTimedDestroys();
    m_activeScene->FlushDestroyed();
    m_persistentScene->FlushDestroyed();
    ApplySceneRequest();
    for (auto& hook : m_endOfFrameHooks) hook();
}

// The list holds plain pointers that Step calls through, so a component must be reported as not
// live before it goes away.
void EngineCore::NoteKeyWaiter(Component& component, bool live) {
    if (live) {
        m_keyWaiters.push_back(&component);
    } else {
        std::erase(m_keyWaiters, &component);
    }
}

// Queueing a component twice is harmless: RunStarts skips one that has already started.
void EngineCore::QueueStart(Component& component) {
    component.m_startQueued = true;
    m_pendingStart.emplace_back(&component);
}

void EngineCore::RunStarts() {
    // Swapped with a list kept between frames, so that neither reaches the heap once grown.
    std::swap(m_pendingStart, m_starting);
    for (auto& ref : m_starting) {
        Component* c = ref.Get();
        if (!c || c->m_started) continue;
        c->m_startQueued = false;
        // One that is off waits out of the list; going live queues it again.
        if (!c->IsActiveAndEnabled()) continue;
        // Set before the call, so that being queued again from inside Start cannot start it a
        // second time.
        c->m_started = true;
        c->Start();
    }
    // Must be empty before the next swap, or these entries would return as pending ones.
    m_starting.clear();
}

void EngineCore::RunUpdates() {
    m_persistentScene->Updates().Run();
    m_activeScene->Updates().Run();
}

// Walks the scenes' own object lists, so `visit` must not create objects. It cannot stop the walk
// early either, which is why Find tests `found` itself.
void EngineCore::ForEachActiveObject(const std::function<void(GameObject&)>& visit) const {
    for (const Scene* scene : {m_activeScene.get(), m_persistentScene.get()}) {
        for (const auto& o : scene->Objects()) {
            if (o->ActiveInHierarchy()) visit(*o);
        }
    }
}

GameObject* EngineCore::Find(std::string_view name) const {
    GameObject* found = nullptr;
    ForEachActiveObject([&](GameObject& o) {
        if (!found && o.Name() == name) found = &o;
    });
    return found;
}

// An active match in either scene wins over an inactive one, even one that comes earlier in the
// lists.
GameObject* EngineCore::FindIncludingInactive(std::string_view name) const {
    if (GameObject* active = Find(name)) return active;
    for (const Scene* scene : {m_activeScene.get(), m_persistentScene.get()}) {
        for (const auto& o : scene->Objects()) {
            if (o->Name() == name && !o->IsDestroyed()) return o.get();
        }
    }
    return nullptr;
}

GameObject* EngineCore::FindWithTag(std::string_view tag) const {
    auto all = FindAllWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> EngineCore::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    ForEachActiveObject([&](GameObject& o) {
        if (o.Tag() == tag) found.push_back(&o);
    });
    return found;
}

// A child is created in its parent's scene, so under a persistent parent it is persistent too.
GameObject* EngineCore::CreateObject(std::string name, GameObject* parent) {
    return (parent ? parent->GetScene() : *m_activeScene).CreateObject(std::move(name), parent);
}

void EngineCore::Destroy(GameObject* object, float delay) {
    if (!object) return;
    if (delay <= 0) {
        object->GetScene().Destroy(object);
        return;
    }
    m_timedDestroys.push_back({object, m_time.TimeSinceStart() + delay});
}

void EngineCore::RunTimedDestroys() {
    const double now = m_time.TimeSinceStart();
    std::erase_if(m_timedDestroys, [now](TimedDestroy& t) {
        GameObject* o = t.object.Get();
        if (!o) return true;
        // The tolerance absorbs rounding in summed frame times: ten steps of 0.1 add up to
        // 0.9999999999999999, which still meets a due time of 1.0 instead of waiting another
        // frame.
        if (now + 1e-9 < t.due) return false;
        o->GetScene().Destroy(o);
        return true;
    });
}

void EngineCore::Destroy(Component* component) {
    if (component) component->GetGameObject().GetScene().Destroy(component);
}

void EngineCore::DontDestroyOnLoad(GameObject* object) {
    if (!object || &object->GetScene() == m_persistentScene.get()) return;
    if (object->GetTransform().Parent()) {
        m_log.Warning("DontDestroyOnLoad works on root objects only: \"" + object->Name() + "\"");
        return;
    }
    // Gathered in full before anything moves, parents ahead of their children, so the walk never
    // meets a half-moved hierarchy.
    std::vector<GameObject*> subtree;
    std::function<void(GameObject*)> collect = [&](GameObject* o) {
        subtree.push_back(o);
        for (Transform* c : o->GetTransform().Children()) collect(&c->GetGameObject());
    };
    collect(object);
    Scene& from = object->GetScene();
    for (GameObject* o : subtree) m_persistentScene->Adopt(from.Release(o));
}

void EngineCore::WakeAll(const std::vector<GameObject*>& objects) {
    // A build sets fields without telling anyone; what it made is searched from here on.
    NoteSceneChange();
    for (GameObject* o : objects) WakeOne(*o);
}

void EngineCore::WakeOne(GameObject& o) {
    if (o.IsDestroyed() || !o.ActiveInHierarchy()) return;
    // By index, with the size read anew each turn, because a wake may add components; it stops if
    // a wake destroys the object.
    for (std::size_t i = 0; i < o.Components().size() && !o.IsDestroyed(); ++i) o.Wake(*o.Components()[i]);
}

// A later request in the same frame replaces an earlier one.
void EngineCore::LoadScene(const std::string& name) { m_sceneRequest = name; }

void EngineCore::ApplySceneRequest() {
    if (!m_sceneRequest) return;
    // Emptied before loading, so that a request made while the new scene wakes is kept for the end
    // of the next frame.
    const std::string name = *std::exchange(m_sceneRequest, std::nullopt);
    LoadSceneNow(name);
}

// A null answer is cached as well. Whatever changes which camera comes first must call
// NoteSceneChange, or the old pointer is still returned.
Camera* EngineCore::MainCamera() const {
    // Asked for by every sprite drawn, so searched again only once the scenes have changed.
    if (m_cameraVersion == m_sceneVersion) return m_mainCamera;
    m_mainCamera = nullptr;
    for (Camera* c : FindObjectsOfType<Camera>()) {
        if (!c->IsEnabled()) continue;
        m_mainCamera = c;
        break;
    }
    m_cameraVersion = m_sceneVersion;
    return m_mainCamera;
}

void EngineCore::CollectDrawables(std::vector<const Drawable*>& world, std::vector<const Drawable*>& ui) const {
    Collect(&world, ui);
}

void EngineCore::CollectUiDrawables(std::vector<const Drawable*>& ui) const { Collect(nullptr, ui); }

// A null `world` collects UI only; `sorted` then stays empty and `world` is not dereferenced.
void EngineCore::Collect(std::vector<const Drawable*>* world, std::vector<const Drawable*>& ui) const {
    struct WorldItem {
        int order;
        std::size_t seq;
        const Drawable* d;
    };
    std::vector<WorldItem> sorted;
    std::size_t seq = 0;
    auto collect = [&](const GameObject& o) {
        for (const auto& c : o.Components()) {
            auto* d = ComponentCast<const Drawable>(c.get());
            if (!d || !c->IsEnabled()) continue;
            if (d->DrawLayer() == Drawable::Layer::World) {
                if (world) sorted.push_back({d->SortingOrder(), seq++, d});
            } else {
                ui.push_back(d);
            }
        }
    };
    for (const Scene* scene : {m_activeScene.get(), m_persistentScene.get()}) {
        for (const auto& o : scene->Objects()) {
            if (!o->GetTransform().Parent()) VisitActive(*o, collect);
        }
    }
    // Orders 2, 0, 2 collected as items 0, 1, 2 are drawn as 1, 0, 2.
    std::stable_sort(sorted.begin(), sorted.end(), [](const WorldItem& a, const WorldItem& b) {
        return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    });
    for (const auto& w : sorted) world->push_back(w.d);
    // Stable, so elements of equal order keep the hierarchy order they were collected in.
    std::stable_sort(ui.begin(), ui.end(),
                     [](const Drawable* a, const Drawable* b) { return a->SortingOrder() < b->SortingOrder(); });
}

void EngineCore::BuildDrawList(DrawList& out) {
    // Has to outlive the Draw calls below, which may keep layouts for the length of the pass.
    const DrawPass::Scope pass;
    out.Clear();
    out.screen = m_input.GetScreen();
    // Without a camera the previous background remains, as Clear empties only the items.
    if (const Camera* cam = MainCamera()) out.background = cam->backgroundColor;
    std::vector<const Drawable*> world;
    std::vector<const Drawable*> ui;
    CollectDrawables(world, ui);
    for (const Drawable* d : world) d->Draw(out);
    for (const Drawable* d : ui) d->Draw(out);
}

}  // namespace engine
