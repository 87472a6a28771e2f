#pragma once
// EngineCore: what core's objects reach through their scene: time, the random source, the
// log, routines, delayed calls, input, the scenes and the services plugged in by type. One
// frame is a short list of named steps, see Step(). The rooms above core (scene data, audio)
// come in through the few hooks below, which the Engine (engine/runtime) implements; the
// engine's other rooms find theirs among the services.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/DrawList.h"
#include "engine/core/Input.h"
#include "engine/core/Invoker.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

class Camera;
class ObjectKeeper;
class PointerDispatcher;

class EngineCore {
public:
    explicit EngineCore(std::uint64_t seed);
    virtual ~EngineCore();
    EngineCore(const EngineCore&) = delete;
    EngineCore& operator=(const EngineCore&) = delete;

    // The engine whose frame or set-up is running; class-wide accessors of the game use it.
    static EngineCore* Current();
    void MakeCurrent();

    Time& GetTime() { return m_time; }
    Random& GetRandom() { return m_random; }
    const Random& GetRandom() const { return m_random; }
    // For choices that change only what is seen or heard and depend on what came before (the
    // music a scene starts unless one plays on): a stream apart, so that a level draws the same
    // numbers however it was reached, as its replay does. Never reseeded by the game.
    Random& GetPresentationRandom() { return m_presentationRandom; }
    Log& GetLog() { return m_log; }
    RoutineScheduler& Routines() { return m_routines; }
    Invoker& Invokes() { return m_invoker; }
    Input& GetInput() { return m_input; }

    // Services plugged in by the app (the settings store, the clock, ...), found by type.
    template <class S>
    void SetService(S* service) {
        m_services[std::type_index(typeid(S))] = service;
    }
    template <class S>
    S* GetService() const {
        auto it = m_services.find(std::type_index(typeid(S)));
        return it == m_services.end() ? nullptr : static_cast<S*>(it->second);
    }
    // Runs at the end of every frame, after scene loads (committing the settings store, ...).
    void AddEndOfFrameHook(std::function<void()> hook) { m_endOfFrameHooks.push_back(std::move(hook)); }

    // One frame: input, starts, updates, routines, delayed calls, destruction, scene load.
    void Step(double realSeconds);
    // Sees every frame's input events as they are dispatched, in every frame, with or without
    // events: what a recording of a play keeps. One tap at a time; an empty one removes it.
    using InputTap = std::function<void(const std::vector<InputEvent>&)>;
    void SetInputTap(InputTap tap) { m_inputTap = std::move(tap); }
    // Runs `action` in the next frame's input step, as a tap on the screen would.
    void QueueInputAction(std::function<void()> action) { m_inputActions.push_back(std::move(action)); }
    void BuildDrawList(DrawList& out);

    Scene& ActiveScene() { return *m_activeScene; }
    Scene& PersistentScene() { return *m_persistentScene; }
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    void Destroy(GameObject* object, float delay = 0);
    void Destroy(Component* component);
    // Keeps a root object (and its children) across scene loads.
    void DontDestroyOnLoad(GameObject* object);

    // Scene changes requested during a frame happen at its end.
    void LoadScene(const std::string& name);
    // Loads at once (start-up, tests). False, with the reason in the log, when the data is bad.
    virtual bool LoadSceneNow(const std::string& name) = 0;

    // The registered type name of a component, null for an unregistered class; and whether it
    // is a `typeName` or derives from one.
    virtual const std::string* TypeNameOf(const Component& component) const = 0;
    virtual bool IsA(const Component& component, std::string_view typeName) const = 0;

    // Searches active objects of the loaded scenes.
    GameObject* Find(std::string_view name) const;
    // An active object of the name first, else a switched-off one that is not destroyed: for
    // what is written or read whether or not it shows (a hidden text, a dump).
    GameObject* FindIncludingInactive(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType() const {
        T* found = nullptr;
        ForEachActiveObject([&](GameObject& o) {
            if (!found) found = o.GetComponent<T>();
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> found;
        ForEachActiveObject([&](GameObject& o) {
            for (T* c : o.GetComponents<T>()) found.push_back(c);
        });
        return found;
    }
    void ForEachActiveObject(const std::function<void(GameObject&)>& visit) const;
    // The first active camera: the one world sprites are drawn and pointers cast through.
    Camera* MainCamera() const;
    PointerDispatcher& Pointer() { return *m_pointer; }
    // What draws this frame, in drawing order: world items sorted, then UI in hierarchy order.
    void CollectDrawables(std::vector<const Drawable*>& world, std::vector<const Drawable*>& ui) const;
    // The UI items alone, as CollectDrawables lists them: what a pointer may hit.
    void CollectUiDrawables(std::vector<const Drawable*>& ui) const;

    // Wakes are held back while a scene or template is being built, then run in order.
    bool IsWakeDeferred() const { return m_deferWake > 0; }
    void QueueStart(Component& component);
    // Wakes the objects a build created, once the whole build has succeeded.
    void WakeAll(const std::vector<GameObject*>& objects);
    void WakeOne(GameObject& object);
    // Live components that update only in frames in which a key went down, a back request
    // arrived or the app went out of sight.
    void NoteKeyWaiter(Component& component, bool live);
    // Called whenever what a search of the loaded scenes finds may have changed: an object's
    // activity, a component added, removed or switched, an object joining or leaving a scene.
    void NoteSceneChange() { ++m_sceneVersion; }
    // A number larger than every one handed out before: the update order of what joins a scene.
    std::uint64_t NextOrder() { return ++m_lastOrder; }
    // Where scenes hand destroyed objects before deleting them; null when nothing keeps them.
    ObjectKeeper* Keeper() const { return m_keeper; }

protected:
    // Advances the audio voices, in the frame's audio step (real time).
    virtual void StepAudio(double realSeconds) = 0;
    // Puts a built scene in place of the active one; its objects wake after.
    void InstallScene(std::unique_ptr<Scene> scene, const std::vector<GameObject*>& created);
    // Tears both scenes down while the rooms above are still there.
    void ClearScenes();
    void SetKeeper(ObjectKeeper* keeper) { m_keeper = keeper; }

private:
    // Depth first over the object and what lies below it, skipping what is switched off.
    template <class F>
    static void VisitActive(const GameObject& object, F& visit) {
        if (!object.ActiveInHierarchy()) return;
        visit(object);
        for (const Transform* child : object.GetTransform().Children()) VisitActive(child->GetGameObject(), visit);
    }
    void Collect(std::vector<const Drawable*>* world, std::vector<const Drawable*>& ui) const;
    void RunStarts();
    void RunUpdates();
    void RunTimedDestroys();
    void ApplySceneRequest();

    Log m_log;
    Time m_time;
    Random m_random;
    Random m_presentationRandom;
    RoutineScheduler m_routines;
    Invoker m_invoker;
    Input m_input;
    // Before the scenes, which tell it of every waiter they tear down.
    std::vector<Component*> m_keyWaiters;
    std::vector<Component*> m_keyWaitersWaking;
    std::unique_ptr<Scene> m_persistentScene;
    std::unique_ptr<Scene> m_activeScene;
    std::unique_ptr<PointerDispatcher> m_pointer;
    ObjectKeeper* m_keeper = nullptr;
    struct TimedDestroy {
        Ref<GameObject> object;
        double due;
    };
    std::vector<TimedDestroy> m_timedDestroys;
    std::optional<std::string> m_sceneRequest;
    std::vector<Ref<Component>> m_pendingStart;
    std::vector<Ref<Component>> m_starting;
    std::unordered_map<std::type_index, void*> m_services;
    std::vector<std::function<void()>> m_endOfFrameHooks;
    std::vector<std::function<void()>> m_inputActions;
    InputTap m_inputTap;
    int m_deferWake = 0;
    std::uint64_t m_lastOrder = 0;

    // The camera MainCamera found, and the scene version it was found at.
    std::uint64_t m_sceneVersion = 1;
    mutable std::uint64_t m_cameraVersion = 0;
    mutable Camera* m_mainCamera = nullptr;
    friend class WakeBatch;
};

// Holds wakes back for as long as it lives.
class WakeBatch {
public:
    explicit WakeBatch(EngineCore& e) : m_engine(e) { ++m_engine.m_deferWake; }
    ~WakeBatch() { --m_engine.m_deferWake; }
    WakeBatch(const WakeBatch&) = delete;
    WakeBatch& operator=(const WakeBatch&) = delete;

private:
    EngineCore& m_engine;
};

}  // namespace engine
