/*
 * Takes components through Awake, OnEnable, OnDisable and OnDestroy in step with the activity of
 * their object. Attach and SetActive both lead to Wake, where flags on the component keep Awake
 * from running twice and OnEnable from repeating while it is on. Activity is stored on each object
 * and pushed down the tree by RefreshActivity, which calls no hooks; those come from CallEnable.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/EngineCore.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name)
    : m_scene(&scene), m_core(&scene.GetCore()), m_name(std::move(name)), m_transform(*this) {}

GameObject::~GameObject() {
    // Components go first, while their object is still whole.
    while (!m_components.empty()) m_components.pop_back();
    // Children outlive the object as roots. The link is cut before the refresh, so a child whose
    // own flag is on becomes active even if this object was off.
    for (Transform* child : m_transform.m_children) {
        child->m_parent = nullptr;
        child->GetGameObject().RefreshActivity();
    }
    if (m_transform.m_parent) std::erase(m_transform.m_parent->m_children, &m_transform);
}


void GameObject::RefreshActivity() {
    const Transform* parent = m_transform.Parent();
    const bool active = m_activeSelf && (!parent || parent->GetGameObject().m_activeInHierarchy);
    // Children depend on this value and their own flags alone, so if it is unchanged the subtree
    // needs no visit.
    if (active == m_activeInHierarchy) return;
    m_activeInHierarchy = active;
    GetCore().NoteSceneChange();
    for (Transform* child : m_transform.Children()) child->GetGameObject().RefreshActivity();
}

void GameObject::SetActiveFlag(bool active) {
    m_activeSelf = active;
    RefreshActivity();
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // Owner, order and type name are filled in, and the component listed, before Wake, so that
    // Awake can already use them.
    raw->m_gameObject = this;
    raw->m_order = GetCore().NextOrder();
    if (const std::string* name = GetCore().TypeNameOf(*raw)) raw->m_typeName = name;
    m_components.push_back(std::move(component));
    GetCore().NoteSceneChange();
    if (!GetCore().IsWakeDeferred() && ActiveInHierarchy()) Wake(*raw);
    return raw;
}

void GameObject::Wake(Component& c) {
    if (m_destroyed) return;
    if (!c.m_awoken) {
        // Set before the hook, so that an Awake which leads back here does not run again.
        c.m_awoken = true;
        // Queued ahead of Awake, so a component that Awake adds starts after this one.
        GetCore().QueueStart(c);
        c.Awake();
    }
    // Tested after Awake, which may have switched off or destroyed things. A disabled component
    // still gets its Awake, but no OnEnable.
    if (c.m_enabled && !c.m_onEnableCalled && ActiveInHierarchy() && !m_destroyed) {
        c.SetLive(true);
        c.OnEnable();
    }
}

void GameObject::CollectActive(GameObject& o, std::vector<GameObject*>& out) {
    if (!o.m_activeSelf) return;
    out.push_back(&o);
    for (Transform* child : o.m_transform.Children()) CollectActive(child->GetGameObject(), out);
}

void GameObject::WakeTree() {
    std::vector<GameObject*> objects;
    CollectActive(*this, objects);
    for (GameObject* o : objects) {
        // Index walk: a hook may add components.
        for (std::size_t i = 0; i < o->m_components.size(); ++i) o->Wake(*o->m_components[i]);
    }
}

void GameObject::CallEnable(bool enable) {
    // An object without children (a piece) needs no list of the objects below it.
    if (m_transform.Children().empty()) {
        if (m_activeSelf) CallEnableOwn(enable);
        return;
    }
    // The list is complete before the first hook runs, so hooks that move objects about do not
    // upset the walk.
    std::vector<GameObject*> objects;
    CollectActive(*this, objects);
    for (GameObject* o : objects) o->CallEnableOwn(enable);
}

void GameObject::CallEnableOwn(bool enable) {
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        Component& c = *m_components[i];
        if (enable) {
            Wake(c);
        } else {
            if (c.m_onEnableCalled) {
                c.SetLive(false);
                c.OnDisable();
            }
            // A routine dies when its object is switched off.
            c.StopAllRoutines();
        }
    }
}

void GameObject::SetActive(bool active) {
    if (active == m_activeSelf) return;
    const bool parentActive = !m_transform.Parent() || m_transform.Parent()->GetGameObject().ActiveInHierarchy();
    // Below an inactive parent the effective activity stays off, so the flag changes without
    // hooks. They run when the parent is switched on and CollectActive finds this flag set.
    if (!parentActive) {
        SetActiveFlag(active);
        return;
    }
    if (active) {
        SetActiveFlag(true);
        // During a build just the flag is set; WakeAll runs the hooks afterwards.
        if (!GetCore().IsWakeDeferred()) CallEnable(true);
    } else {
        // The hooks below still see the object as active, as they did before it went off.
        CallEnable(false);
        SetActiveFlag(false);
    }
}

Component* GameObject::GetComponentByType(std::string_view typeName) const {
    const EngineCore& engine = GetCore();
    for (const auto& c : m_components) {
        if (engine.IsA(*c, typeName)) return c.get();
    }
    return nullptr;
}

void GameObject::RemoveComponent(Component* c) {
    auto it = std::find_if(m_components.begin(), m_components.end(), [&](const auto& p) { return p.get() == c; });
    if (it == m_components.end()) return;
    if (c->m_onEnableCalled) {
        c->SetLive(false);
        c->OnDisable();
    }
    // A component that never woke leaves without OnDestroy.
    if (c->m_awoken) c->OnDestroy();
    // The hooks may have changed the list.
    it = std::find_if(m_components.begin(), m_components.end(), [&](const auto& p) { return p.get() == c; });
    if (it != m_components.end()) m_components.erase(it);
    GetCore().NoteSceneChange();
}

}  // namespace engine
