#pragma once
// The base of the one-per-scene managers. `Instance` finds the scene's manager, or makes a bare
// one when the scene has none, so it always yields a live manager. The slot reads as empty once
// its scene is gone, so a new scene never sees the last one's manager.
//
//   class ScoreManager : public Singleton<ScoreManager> { ... };
//   ScoreManager::Instance()->AddScore(10);

#include <string>

#include "engine/runtime/Engine.h"
#include "game/common/EngineSlot.h"

namespace orbita {

template <class T>
class Singleton : public engine::Component {
public:
    static T* Instance() {
        if (T* live = InstanceSlot().Get()) return live;
        engine::Engine* engine = engine::Engine::Current();
        if (!engine) return nullptr;
        InstanceSlot() = engine->FindObjectOfType<T>();
        if (!InstanceSlot()) {
            engine::GameObject* holder = engine->CreateObject(TypeNameOf(*engine));
            InstanceSlot() = holder->AddComponent<T>();
        }
        return InstanceSlot().Get();
    }

    // For tests and the runner: whether a live manager holds the slot, without creating one.
    static bool HasInstance() { return static_cast<bool>(InstanceSlot()); }

    void Awake() override {
        T* self = static_cast<T*>(this);
        if (T* live = InstanceSlot(&GetEngine()).Get(); live && live != self) {
            GetEngine().Destroy(&GetGameObject());
            return;
        }
        InstanceSlot(&GetEngine()) = self;
    }

protected:
    // A manager that overrides Awake calls this first and stops when it says so.
    bool IsDuplicate() const { return InstanceSlot(&GetEngine()).Get() != static_cast<const T*>(this); }

private:
    static std::string TypeNameOf(engine::Engine& engine) {
        const engine::TypeInfo* info = engine.Registry().Find(std::type_index(typeid(T)));
        return info ? info->name : std::string("Manager");
    }
    // One per engine (EngineSlot). A function's thread_local, as g++ 12 cannot make a
    // template's inline one.
    static engine::Ref<T>& InstanceSlot(const engine::EngineCore* engine = engine::EngineCore::Current()) {
        thread_local EngineSlot<T> slots;
        return slots.For(engine);
    }
};

}  // namespace orbita
