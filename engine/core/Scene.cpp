/*
 * Owns the scene's objects and puts off their deletion until it is safe. Destroy marks a whole
 * subtree at once but only queues its top; FlushDestroyed later expands the queue, runs the hooks,
 * cuts links to survivors, offers template copies to the keeper and erases the rest. Release and
 * Adopt move one object between scenes, keeping m_updates in step. The scratch lists are shared
 * members, so their contents last only for one flush.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/EngineCore.h"
#include "engine/core/ObjectKeeper.h"

namespace engine {

Scene::Scene(EngineCore& engine, std::string name, int buildIndex)
    : m_engine(engine), m_name(std::move(name)), m_buildIndex(buildIndex) {}

Scene::~Scene() { Clear(); }

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = object.get();
    // UpdateList sorts by this number, so it is set before any component can join.
    raw->m_order = m_engine.NextOrder();
    m_objects.push_back(std::move(object));
    if (parent) raw->GetTransform().SetParent(&parent->GetTransform(), false);
    return raw;
}

void Scene::CollectSubtree(GameObject* object, std::vector<GameObject*>& out) const {
    out.push_back(object);
    for (Transform* child : object->GetTransform().Children()) CollectSubtree(&child->GetGameObject(), out);
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->m_destroyed) return;
    // Marking reaches the children at once, so destroying one of them later returns early and
    // isn't queued again.
    MarkDestroyed(*object);
    m_destroyQueue.emplace_back(object);
}

void Scene::MarkDestroyed(GameObject& object) {
    object.m_destroyed = true;
    for (Transform* child : object.GetTransform().Children()) MarkDestroyed(child->GetGameObject());
}

void Scene::Destroy(Component* component) {
    if (component) m_componentDestroyQueue.emplace_back(component);
}

void Scene::FlushDestroyed() {
    if (!m_componentDestroyQueue.empty()) {
        // Moved to a local first, so a Destroy made while a component is removed goes into the
        // member queue and leaves this loop's iterators valid.
        auto components = std::move(m_componentDestroyQueue);
        for (auto& ref : components) {
            if (Component* c = ref.Get()) c->GetGameObject().RemoveComponent(c);
        }
    }
    if (m_destroyQueue.empty()) return;
    // The lists are swapped with ones kept between frames, so a flush does not reach the heap
    // once they have grown.
    std::swap(m_destroyQueue, m_flushing);
    m_doomed.clear();
    for (auto& ref : m_flushing) {
        if (GameObject* o = ref.Get()) CollectSubtree(o, m_doomed);
    }
    m_flushing.clear();
    // The whole set is flagged before anything is detached, because the parent test below relies
    // on it.
    for (GameObject* o : m_doomed) o->m_doomed = true;
    // Hooks first, while every doomed object is still readable.
    for (GameObject* o : m_doomed) {
        if (o->ActiveInHierarchy()) o->CallEnable(false);
        for (auto& c : o->m_components) {
            if (c->m_awoken) c->OnDestroy();
        }
    }
    for (GameObject* o : m_doomed) {
        Transform* parent = o->GetTransform().Parent();
        // Only the top of a doomed subtree is cut loose, so that a surviving parent keeps no
        // pointer to a deleted child.
        if (parent && !parent->GetGameObject().m_doomed) o->GetTransform().SetParent(nullptr, false);
    }
    // Copies of templates go to the pool instead of being deleted; Refs to them read empty all
    // the same.
    if (ObjectKeeper* keeper = m_engine.Keeper()) {
        for (std::size_t i = 0; i < m_objects.size(); ++i) {
            const auto& o = m_objects[i];
            if (!o || !o->m_doomed || !o->m_templateName) continue;
            // If a slot can't be found, the copy isn't kept and the erase below deletes it.
            if (SlotsOfSubtree(i, m_keeping)) keeper->Keep(m_keeping);
        }
    }
    std::erase_if(m_objects, [&](const auto& o) { return !o || o->m_doomed; });
    m_engine.NoteSceneChange();
    m_doomed.clear();
}

bool Scene::SlotsOfSubtree(std::size_t root, std::vector<std::unique_ptr<GameObject>*>& out) {
    m_subtree.clear();
    CollectSubtree(m_objects[root].get(), m_subtree);
    out.clear();
    out.push_back(&m_objects[root]);
    // A copy's objects were made one after another, so each is looked for from the last found.
    std::size_t at = root;
    for (std::size_t k = 1; k < m_subtree.size(); ++k) {
        const std::size_t n = m_objects.size();
        std::size_t step = 1;
        while (step < n && m_objects[(at + step) % n].get() != m_subtree[k]) ++step;
        // The search wraps round: with 5 slots and the last find at 3, an object in slot 1 is met
        // at step 3, as (3 + 3) % 5 = 1. A full lap means this scene doesn't own it.
        if (step == n) return false;
        at = (at + step) % n;
        out.push_back(&m_objects[at]);
    }
    return true;
}

void Scene::Clear() {
    for (auto& o : m_objects) Destroy(o.get());
    // Every object is going, so separate component removals are no longer needed.
    m_componentDestroyQueue.clear();
    FlushDestroyed();
}

std::vector<GameObject*> Scene::Roots() const {
    std::vector<GameObject*> roots;
    for (const auto& o : m_objects) {
        if (!o->GetTransform().Parent()) roots.push_back(o.get());
    }
    return roots;
}

void Scene::VisitHierarchy(const std::function<void(GameObject&)>& visit) const {
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        visit(o);
        // The child list is copied after the visit, so children added by the visit are walked, and
        // reparenting further down can't upset the loop.
        for (Transform* child : std::vector(o.GetTransform().Children())) walk(child->GetGameObject());
    };
    for (GameObject* root : Roots()) walk(*root);
}

std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
    auto it = std::find_if(m_objects.begin(), m_objects.end(), [&](const auto& o) { return o.get() == object; });
    if (it == m_objects.end()) return nullptr;
    auto owned = std::move(*it);
    m_objects.erase(it);
    m_engine.NoteSceneChange();
    // Taken out of this scene's list here, as the components may go live in another one.
    for (const auto& c : owned->m_components) m_updates.Remove(*c);
    return owned;
}

void Scene::Adopt(std::unique_ptr<GameObject> object) {
    object->m_scene = this;
    m_engine.NoteSceneChange();
    // It joins at the end of the scene's order, as a new object would.
    object->m_order = m_engine.NextOrder();
    for (const auto& c : object->m_components) {
        // Runs after the new order is set, since the update list derives its key from it.
        if (c->m_onEnableCalled) c->SetLive(true);
    }
    m_objects.push_back(std::move(object));
}

}  // namespace engine
