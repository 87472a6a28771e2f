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
// Only a copy that can be put back exactly is kept: made by Instantiate, its objects and their
// components those of the template (children included, each in its place), each component of
// a type that says how to reset what its fields do not hold (Component::IsReusable,
// ResetForReuse), and every field plain data or a reference that the reset maps from the
// template's object to the copy's own (a piece's glow). Anything else is deleted as before.
//
// Under AddressSanitizer a kept copy's objects and components are poisoned until handed out, so
// that a pointer kept past a destruction is still caught when it is used.
//
//   GameObject* piece = engine.Instantiate("PieceRed", {});   // kept one if there is one
//   engine.Destroy(piece);                                     // kept at the end of the frame

#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/ObjectKeeper.h"

namespace engine {

class Engine;
class GameObject;
class Scene;
struct CopyMap;
struct FieldInfo;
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
    bool Keep(std::span<std::unique_ptr<GameObject>* const> subtree) override;
    // A kept copy of the template, reset and put into `scene` under `parent`, not yet woken;
    // null when none is kept. Its objects, depth first, to wake in that order, come from
    // ReleaseTaken; ReturnTaken gives the list back for the next Take.
    GameObject* Take(std::string_view templateName, Scene& scene, GameObject* parent);
    std::vector<GameObject*> ReleaseTaken() { return std::exchange(m_taken, {}); }
    void ReturnTaken(std::vector<GameObject*> objects) {
        if (objects.capacity() > m_taken.capacity()) m_taken = std::move(objects);
    }

    // Builds copies of the template, never woken, until `count` copies of its kind are kept, so
    // that a scene's own copies (a board's first fill, a refill after the biggest cascade yet)
    // need no allocation. Does nothing for a template whose copies cannot be kept.
    void Prewarm(std::string_view templateName, std::size_t count);

    // Objects kept, over all templates.
    std::size_t KeptCount() const;
    // Copies of the template's kind kept, ready to be handed out.
    std::size_t KeptCount(std::string_view templateName);

private:
    // Templates whose copies have the same component types share one list of kept copies: a
    // kept red piece serves a call for a blue one, reset to the blue template.
    // A copy's objects depth first, root first, as the loader makes them.
    using Copy = std::vector<std::unique_ptr<GameObject>>;
    struct Shape {
        // Per object, depth first: its number of children, then its components' types.
        std::vector<std::size_t> children;
        std::vector<std::vector<std::type_index>> types;
        std::vector<Copy> kept;
        // Emptied lists of handed-out copies, so that keeping one does not reach the heap.
        std::vector<Copy> spare;
    };
    // How one component of a copy is put back to its prototype's configuration: runs of plain
    // bytes copied in one go, the other fields one by one.
    struct Block {
        std::ptrdiff_t offset = 0;
        std::size_t size = 0;
    };
    struct ComponentPlan {
        std::vector<Block> blocks;
        std::vector<const FieldInfo*> fields;
    };
    struct Entry {
        std::string name;
        // The template as built, never woken: what a handed-out copy is reset to; its objects
        // depth first.
        GameObject* prototype = nullptr;
        std::vector<GameObject*> objects;
        bool reusable = false;
        // Per object of the prototype, per component: how a copy's is reset, worked out once.
        std::vector<std::vector<ComponentPlan>> plans;
        Shape* shape = nullptr;
    };
    Entry* EntryFor(std::string_view templateName);
    // A copy of the template in the pool's scene, never woken; null when it cannot be built.
    GameObject* BuildUnwoken(const std::string& templateName);
    // Objects and components of the prototype's shape, with their classes' defaults, never
    // woken: all a prewarmed copy needs, since Take sets every field from the prototype.
    // Prewarm sets them once itself, so that the lists among them already have their room.
    GameObject* BuildShape(const Entry& entry);
    static void Collect(GameObject& object, std::vector<GameObject*>& out);
    static bool Fits(std::span<std::unique_ptr<GameObject>* const> subtree, const Shape& shape);
    static ComponentPlan PlanFor(const TypeInfo& type);
    // Marks a kept copy's objects and components out of bounds, or back in; only under
    // AddressSanitizer.
    void Poison(const Copy& copy, bool poisoned);
    static void Reset(GameObject& object, const GameObject& prototype, const std::vector<ComponentPlan>& plans,
                      const CopyMap& map);

    Engine& m_engine;
    // Where prototypes and kept objects belong, so that their scene outlives them.
    std::unique_ptr<Scene> m_scene;
    // Looked up at every copy, by the caller's name without making a string of it.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    // Entries stay where they are as the table grows: copies point at their names.
    std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> m_entries;
    std::vector<std::unique_ptr<Shape>> m_shapes;
    std::vector<GameObject*> m_taken;
#if defined(__SANITIZE_ADDRESS__)
    struct PoisonedRegion {
        const void* at;
        std::size_t size;
    };
    // By the copy's root: what Poison marked, to be given back without reading the copy.
    std::map<const GameObject*, std::vector<PoisonedRegion>> m_poisoned;
#endif
};

}  // namespace engine
