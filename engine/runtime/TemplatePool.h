#pragma once
// TemplatePool: copies of templates kept after their destruction and handed out again by the
// next Instantiate of the same template, so that objects made and destroyed all through a scene
// (the board's pieces) stop costing allocations once the pool holds enough of them.
//
// What anyone can observe stays as for a new copy: a kept object has had its OnDisable and
// OnDestroy, every Ref to it or its components reads as empty from the end of the frame in which
// it was destroyed, its routines and delayed calls are gone, and it belongs to no scene. Handed
// out again it has the template's configuration, name, tag, activity and transform, and wakes
// as a new copy does: Awake, OnEnable, then Start before its first Update.
//
// Only a copy that can be put back exactly is kept: made by Instantiate, without children, its
// components those of the template and each of a type that says how to reset what its fields do
// not hold (Component::IsReusable, ResetForReuse), and none with a field that refers to an
// object. Anything else is deleted as before.
//
//   GameObject* piece = engine.Instantiate("PieceRed", {});   // kept one if there is one
//   engine.Destroy(piece);                                     // kept at the end of the frame

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/ObjectKeeper.h"

namespace engine {

class Engine;
class GameObject;
class Scene;
struct TypeInfo;

class TemplatePool : public ObjectKeeper {
public:
    explicit TemplatePool(Engine& engine);
    ~TemplatePool() override;
    TemplatePool(const TemplatePool&) = delete;
    TemplatePool& operator=(const TemplatePool&) = delete;

    // The name under which Instantiate made the object, so that its destruction can keep it.
    void MarkCopy(GameObject& object, std::string_view templateName);
    // Takes a destroyed object whose hooks have run; false leaves it to the caller to delete.
    bool Keep(std::unique_ptr<GameObject>& object) override;
    // A kept copy of the template, reset and put into `scene` under `parent`, not yet woken;
    // null when none is kept.
    GameObject* Take(std::string_view templateName, Scene& scene, GameObject* parent);

    // Objects kept, over all templates.
    std::size_t KeptCount() const;

private:
    // Templates whose copies have the same component types share one list of kept copies: a
    // kept red piece serves a call for a blue one, reset to the blue template.
    struct Shape {
        std::vector<std::type_index> types;
        std::vector<std::unique_ptr<GameObject>> kept;
    };
    struct Entry {
        std::string name;
        // The template as built, never woken: what a handed-out copy is reset to.
        GameObject* prototype = nullptr;
        bool reusable = false;
        // The registered type of each of the prototype's components, looked up once.
        std::vector<const TypeInfo*> types;
        Shape* shape = nullptr;
    };
    Entry* EntryFor(std::string_view templateName);
    bool Fits(const GameObject& object, const Entry& entry) const;
    static void Reset(GameObject& object, const Entry& entry);

    Engine& m_engine;
    // Where prototypes and kept objects belong, so that their scene outlives them.
    std::unique_ptr<Scene> m_scene;
    std::map<std::string, Entry, std::less<>> m_entries;
    std::vector<std::unique_ptr<Shape>> m_shapes;
};

}  // namespace engine
