#pragma once
// Scene: owns its objects. Objects created or destroyed during a frame take effect at named
// points of the frame; destruction waits for the end of the frame.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/UpdateList.h"

namespace engine {

class EngineCore;

class Scene {
public:
    Scene(EngineCore& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return m_name; }
    int BuildIndex() const { return m_buildIndex; }
    EngineCore& GetCore() const { return m_engine; }

    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // Marks the object and everything below it; they go at the end of the frame.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    // Deletes what was marked; the engine calls it once per frame.
    void FlushDestroyed();
    // Tears everything down, as when another scene replaces this one.
    void Clear();

    // Objects in creation order, including inactive ones.
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return m_objects; }
    std::vector<GameObject*> Roots() const;
    // Depth-first over the hierarchy, roots in creation order.
    void VisitHierarchy(const std::function<void(GameObject&)>& visit) const;

    // The live components whose Update the frame calls.
    UpdateList& Updates() { return m_updates; }

    std::unique_ptr<GameObject> Release(GameObject* object);
    void Adopt(std::unique_ptr<GameObject> object);

private:
    void CollectSubtree(GameObject* object, std::vector<GameObject*>& out) const;
    static void MarkDestroyed(GameObject& object);
    // The slots of m_objects that hold the object at `root` and its subtree, depth first.
    bool SlotsOfSubtree(std::size_t root, std::vector<std::unique_ptr<GameObject>*>& out);

    EngineCore& m_engine;
    std::string m_name;
    int m_buildIndex;
    // Before the objects, so that it outlives them.
    UpdateList m_updates;
    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<Ref<GameObject>> m_destroyQueue;
    std::vector<Ref<Component>> m_componentDestroyQueue;
    // Scratch of a flush, kept between frames.
    std::vector<Ref<GameObject>> m_flushing;
    std::vector<GameObject*> m_doomed;
    std::vector<GameObject*> m_subtree;
    std::vector<std::unique_ptr<GameObject>*> m_keeping;
};

}  // namespace engine
