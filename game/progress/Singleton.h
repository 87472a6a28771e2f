#pragma once
// The base of the one-per-scene managers. `Instance` finds the scene's manager, or makes a bare
// one when the scene has none, so it always yields a live manager. The slot reads as empty once
// its scene is gone, so a new scene never sees the last one's manager.
//
//   class ScoreManager : public Singleton<ScoreManager> { ... };
//   ScoreManager::Instance()->AddScore(10);

#include <string>

#include "engine/runtime/Engine.h"

namespace orbita {

template <class T>
class Singleton : public engine::Component {
public:
    static T* Instance() {
        if (T* live = m_instance.Get()) return live;
        engine::Engine* engine = engine::Engine::Current();
        if (!engine) return nullptr;
        m_instance = engine->FindObjectOfType<T>();
        if (!m_instance) {
            engine::GameObject* holder = engine->CreateObject(TypeNameOf(*engine));
            m_instance = holder->AddComponent<T>();
        }
        return m_instance.Get();
    }

    // For tests and the runner: whether a live manager holds the slot, without creating one.
    static bool HasInstance() { return static_cast<bool>(m_instance); }

    void Awake() override {
        T* self = static_cast<T*>(this);
        if (T* live = m_instance.Get(); live && live != self) {
            GetEngine().Destroy(&GetGameObject());
            return;
        }
        m_instance = self;
    }

protected:
    // A manager that overrides Awake calls this first and stops when it says so.
    bool IsDuplicate() const { return m_instance.Get() != static_cast<const T*>(this); }

private:
    static std::string TypeNameOf(engine::Engine& engine) {
        const engine::TypeInfo* info = engine.Registry().Find(std::type_index(typeid(T)));
        return info ? info->name : std::string("Manager");
    }
    static inline engine::Ref<T> m_instance;
};

}  // namespace orbita
