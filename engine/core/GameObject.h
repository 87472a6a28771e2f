#pragma once
// GameObject: a named scene object with a tag, an active flag, a transform and the components
// that give it behaviour. The scene owns it; everything else holds a Ref.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }

    bool ActiveSelf() const { return m_activeSelf; }
    // Kept up to date as this object or one above it is switched or moved, not walked.
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    // Deactivating stops the routines of every component below; activating wakes components
    // that were created while inactive.
    void SetActive(bool active);
    bool IsDestroyed() const { return m_destroyed; }

    Transform& GetTransform() { return m_transform; }
    const Transform& GetTransform() const { return m_transform; }
    Scene& GetScene() const { return *m_scene; }
    // The whole engine, with the rooms above core; defined with it, in engine/runtime.
    Engine& GetEngine() const;
    EngineCore& GetCore() const { return *m_core; }

    template <class T>
    T* AddComponent() {
        auto owned = std::make_unique<T>();
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    // Takes a component made elsewhere (by the registry); wakes it unless the scene is loading.
    Component* Attach(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : m_components) {
            if (auto* t = ComponentCast<T>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components) {
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        }
        return out;
    }
    // Searches this object and then its descendants, depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || ActiveInHierarchy()) {
            if (auto* t = GetComponent<T>()) return t;
        }
        for (Transform* child : m_transform.Children()) {
            if (auto* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    // Every T on this object and its descendants, in hierarchy order (an object before its
    // children, depth first); switched-off objects and what lies below them are skipped.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        if (includeInactive || ActiveInHierarchy()) CollectInChildren(includeInactive, out);
        return out;
    }
    Component* GetComponentByType(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

private:
    template <class T>
    void CollectInChildren(bool includeInactive, std::vector<T*>& out) const {
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : m_transform.Children()) {
            const GameObject& o = child->GetGameObject();
            if (includeInactive || o.m_activeSelf) o.CollectInChildren(includeInactive, out);
        }
    }

    friend class Scene;
    friend class EngineCore;
    friend class SceneLoader;
    friend class Component;
    friend class TemplatePool;
    friend class Transform;
    friend class UpdateList;
    // Sets the flag without hooks (a build, a reset) and brings the hierarchy's activity up to date.
    void SetActiveFlag(bool active);
    // Works out this object's activity from its flag and its parent's, and its subtree's when it changed.
    void RefreshActivity();
    void Wake(Component& c);
    void WakeTree();
    static void CollectActive(GameObject& o, std::vector<GameObject*>& out);
    void CallEnable(bool enable);
    void CallEnableOwn(bool enable);
    void RemoveComponent(Component* c);

    Scene* m_scene;
    // Every scene an object passes through belongs to the same engine.
    EngineCore* m_core;
    std::string m_name;
    std::string m_tag = "Untagged";
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    // Update order within the scene: the order objects joined it.
    std::uint64_t m_order = 0;
    bool m_destroyed = false;
    // Set while the end of the frame deletes it and its subtree.
    bool m_doomed = false;
    // The template Instantiate made it from (the pool's name for it); null otherwise.
    const std::string* m_templateName = nullptr;
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
};

}  // namespace engine
