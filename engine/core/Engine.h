#pragma once
// Engine: the context every component reaches through its object. It owns time, the random
// source, the log, routines, delayed calls, the scenes and the services that the app plugs in
// (settings store, clock, ...). One frame is a short list of named steps, see Step().
//
//   Engine engine({.assetsDir = "assets", .seed = 7});
//   engine.LoadSceneNow("Level 1");
//   engine.Step(1.0 / 60);

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/DrawList.h"
#include "engine/core/Input.h"
#include "engine/core/Invoker.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

struct EngineConfig {
    std::filesystem::path assetsDir = ORBITA_ASSETS_DIR;
    std::uint64_t seed = 1;
    bool echoLog = true;
};

class AssetLibrary;
class AudioSystem;
class Camera;
class PointerDispatcher;
class SceneLoader;

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine whose frame or set-up is running; class-wide accessors of the game use it.
    static Engine* Current();
    void MakeCurrent();

    Time& GetTime() { return m_time; }
    Random& GetRandom() { return m_random; }
    Log& GetLog() { return m_log; }
    RoutineScheduler& Routines() { return m_routines; }
    Invoker& Invokes() { return m_invoker; }
    ComponentRegistry& Registry() { return m_registry; }
    AssetLibrary& Assets() { return *m_assets; }
    AudioSystem& GetAudio() { return *m_audio; }
    Input& GetInput() { return m_input; }
    const std::filesystem::path& AssetsDir() const { return m_config.assetsDir; }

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

    // Copies a template at a world position; its components wake together, as in a scene load.
    GameObject* Instantiate(const std::string& templateName, Vec3 position, GameObject* parent = nullptr);
    // The data of the first component on a template's root that is a `typeName` or derives
    // from one, through templates that copy other templates; null when there is none.
    const nlohmann::json* TemplateComponentData(std::string_view templateName, std::string_view typeName) const;

    // Scene changes requested during a frame happen at its end.
    void LoadScene(const std::string& name);
    void LoadScene(int buildIndex);
    // Loads at once (start-up, tests). False, with the reason in the log, when the data is bad.
    bool LoadSceneNow(const std::string& name);
    bool LoadSceneNow(int buildIndex);
    std::optional<std::string> SceneNameAt(int buildIndex) const;
    int BuildIndexOf(const std::string& sceneName) const;
    int SceneCountInBuild() const;

    // Searches active objects of the loaded scenes.
    GameObject* Find(std::string_view name) const;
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

    // Wakes are held back while a scene or template is being built, then run in order.
    bool IsWakeDeferred() const { return m_deferWake > 0; }
    void QueueStart(Component* component) { m_pendingStart.emplace_back(component); }

private:
    friend class SceneLoader;
    void RunStarts();
    void RunUpdates();
    void RunTimedDestroys();
    void ApplySceneRequest();
    void InstallScene(std::unique_ptr<Scene> scene, std::vector<GameObject*> created);
    void WakeAll(const std::vector<GameObject*>& objects);
    void LoadBuildList();

    EngineConfig m_config;
    Log m_log;
    Time m_time;
    Random m_random;
    RoutineScheduler m_routines;
    Invoker m_invoker;
    ComponentRegistry m_registry;
    Input m_input;
    std::unique_ptr<AssetLibrary> m_assets;
    std::unique_ptr<AudioSystem> m_audio;
    std::unique_ptr<Scene> m_persistentScene;
    std::unique_ptr<Scene> m_activeScene;
    std::unique_ptr<PointerDispatcher> m_pointer;
    struct TimedDestroy {
        Ref<GameObject> object;
        double due;
    };
    std::vector<TimedDestroy> m_timedDestroys;
    std::vector<std::string> m_buildList;
    std::optional<std::string> m_sceneRequest;
    std::vector<Ref<Component>> m_pendingStart;
    std::unordered_map<std::type_index, void*> m_services;
    std::vector<std::function<void()>> m_endOfFrameHooks;
    std::vector<std::function<void()>> m_inputActions;
    int m_deferWake = 0;
    // Templates a load has built once and found sound; template data never change in a run.
    std::set<std::string, std::less<>> m_checkedTemplates;
    std::vector<std::string> m_templatesInCheck;
    friend class WakeBatch;
};

// Holds wakes back for as long as it lives.
class WakeBatch {
public:
    explicit WakeBatch(Engine& e) : m_engine(e) { ++m_engine.m_deferWake; }
    ~WakeBatch() { --m_engine.m_deferWake; }
    WakeBatch(const WakeBatch&) = delete;
    WakeBatch& operator=(const WakeBatch&) = delete;

private:
    Engine& m_engine;
};

}  // namespace engine
