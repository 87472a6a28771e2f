/*
 * Recycles destroyed template copies. EntryFor builds, on a name's first use, a prototype that is
 * never woken, a reset plan per component and a Shape, which templates of identical layout share.
 * A copy marked by MarkCopy comes back through Keep, which checks it against the Shape and stores
 * it; Take pops one, resets it to the wanted prototype and gives it to the target scene. Prewarm
 * fills the same lists ahead of time. Objects and components are paired by index everywhere, so
 * the depth-first order must be the same in each step.
 */
#include "engine/runtime/TemplatePool.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "engine/data/AssetLibrary.h"
#include "engine/data/SceneLoader.h"
#include "engine/runtime/Engine.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace engine {

TemplatePool::TemplatePool(Engine& engine)
    : m_engine(engine), m_scene(std::make_unique<Scene>(engine, "TemplatePool", -1)) {}

TemplatePool::~TemplatePool() {
    // Kept objects go first, while the scene they name as theirs is still there.
    for (const auto& shape : m_shapes) {
        // The marks are lifted before anything is freed, because the destructors touch the memory
        // that Poison put out of bounds.
        for (const Copy& copy : shape->kept) Poison(copy, false);
    }
    m_shapes.clear();
    m_scene.reset();
}

// Counts copies, not the objects inside them: a kept copy made of a root and two children adds 1.
std::size_t TemplatePool::KeptCount() const {
    std::size_t n = 0;
    for (const auto& shape : m_shapes) n += shape->kept.size();
    return n;
}

// Not const, since asking for a name not seen before makes its entry and builds the prototype. The
// number is that of the shared shape, so templates of one layout report the same count.
std::size_t TemplatePool::KeptCount(std::string_view templateName) {
    const Entry& entry = *EntryFor(templateName);
    return entry.shape ? entry.shape->kept.size() : 0;
}

void TemplatePool::Prewarm(std::string_view templateName, std::size_t count) {
    Entry& entry = *EntryFor(templateName);
    if (!entry.shape) return;
    std::vector<GameObject*> objects;
    // Copies kept for another template of the same shape count too: with 5 red ones kept,
    // prewarming a blue template of that shape to 8 builds 3.
    while (entry.shape->kept.size() < count) {
        GameObject* root = BuildShape(entry);
        objects.clear();
        Collect(*root, objects);
        // Set once as handing it out will set it, so that its lists and texts already hold
        // their room when it is handed out in play.
        const CopyMap map{entry.objects, objects};
        for (std::size_t k = 0; k < objects.size(); ++k) Reset(*objects[k], *entry.objects[k], entry.plans[k], map);
        Copy copy;
        // Ownership passes from the pool's scene to the copy, the same form in which Keep stores a
        // destroyed one, so Take need not tell them apart.
        for (GameObject* o : objects) copy.push_back(m_scene->Release(o));
        root->m_templateName = &entry.name;
        Poison(copy, true);
        entry.shape->kept.push_back(std::move(copy));
    }
}

void TemplatePool::Poison([[maybe_unused]] const Copy& copy, [[maybe_unused]] bool poisoned) {
#if defined(__SANITIZE_ADDRESS__)
    const GameObject* root = copy.front().get();
    if (!poisoned) {
        // Read from the side: a poisoned object cannot tell its own components.
        const auto it = m_poisoned.find(root);
        if (it == m_poisoned.end()) return;
        for (const PoisonedRegion& r : it->second) ASAN_UNPOISON_MEMORY_REGION(r.at, r.size);
        m_poisoned.erase(it);
        return;
    }
    std::vector<PoisonedRegion>& regions = m_poisoned[root];
    for (const auto& object : copy) {
        for (const auto& owned : object->Components()) {
            const Component& c = *owned;
            if (const TypeInfo* type = m_engine.Registry().Find(std::type_index(typeid(c)))) {
                // The cast to void gives the start of the whole object, wherever its Component
                // base lies within it.
                regions.push_back({dynamic_cast<const void*>(&c), type->size});
            }
        }
        regions.push_back({object.get(), sizeof(GameObject)});
    }
    // Marking waits until every region is listed: the loop above still reads the objects and their
    // component lists, which would trip the sanitizer once they are marked.
    for (const PoisonedRegion& r : regions) ASAN_POISON_MEMORY_REGION(r.at, r.size);
#endif
}

GameObject* TemplatePool::BuildShape(const Entry& entry) {
    WakeBatch batch(m_engine);
    std::vector<GameObject*> made;
    for (const GameObject* object : entry.objects) {
        GameObject* parent = nullptr;
        if (const Transform* above = object->GetTransform().Parent()) {
            // Depth-first order puts a parent before its children, so its copy is already in
            // `made` at the same index. For a root, A and B with B under A, B finds A at index 1
            // and takes made[1]. The prototype's root has no parent and stays at the top.
            const auto at = std::find(entry.objects.begin(), entry.objects.end(), &above->GetGameObject());
            parent = made[static_cast<std::size_t>(at - entry.objects.begin())];
        }
        GameObject* copy = m_scene->CreateObject(object->Name(), parent);
        for (const auto& owned : object->Components()) {
            const Component& c = *owned;
            // A kept copy's types are all registered.
            copy->Attach(m_engine.Registry().Find(std::type_index(typeid(c)))->create());
        }
        made.push_back(copy);
    }
    return made.front();
}

GameObject* TemplatePool::BuildUnwoken(const std::string& templateName) {
    std::string error;
    const nlohmann::json* data = m_engine.Assets().Template(templateName, error);
    if (!data) return nullptr;
    SceneLoader loader(m_engine.LoaderContext(), templateName, SceneLoader::FileKind::Template);
    WakeBatch batch(m_engine);
    GameObject* root = loader.BuildOne(*data, *m_scene, nullptr);
    if (!root) loader.Discard(*m_scene);
    return root;
}

TemplatePool::Entry* TemplatePool::EntryFor(std::string_view templateName) {
    if (auto it = m_entries.find(templateName); it != m_entries.end()) return &it->second;
    // The entry goes in before the build, so a template that cannot be built leaves one without a
    // shape. Later calls find it and do not try again; Take then returns null and Prewarm does
    // nothing.
    Entry& entry = m_entries[std::string(templateName)];
    entry.name = std::string(templateName);
    GameObject* prototype = BuildUnwoken(entry.name);
    if (!prototype) return &entry;
    entry.prototype = prototype;
    Collect(*prototype, entry.objects);
    bool reusable = true;
    auto shape = std::make_unique<Shape>();
    for (GameObject* o : entry.objects) {
        shape->children.push_back(o->GetTransform().Children().size());
        auto& types = shape->types.emplace_back();
        auto& plans = entry.plans.emplace_back();
        for (const auto& owned : o->Components()) {
            const Component& c = *owned;
            const TypeInfo* type = m_engine.Registry().Find(std::type_index(typeid(c)));
            // One component of an unregistered type, one that is not reusable or one field that is
            // not plain rules out the whole template, since Reset could not restore that part.
            reusable = reusable && type && c.IsReusable();
            types.emplace_back(typeid(c));
            // An unregistered type still gets an empty plan, so that plans stay in step with the
            // component indexes.
            plans.push_back(type ? PlanFor(*type) : ComponentPlan{});
            if (!type) continue;
            for (const FieldInfo& f : type->fields) reusable = reusable && f.plain;
        }
    }
    entry.reusable = reusable;
    if (!reusable) return &entry;
    // Child counts in depth-first order fix the tree: a root with two leaves gives 2, 0, 0 and a
    // chain of three gives 1, 1, 0. At most one kept shape can match, as a new one is added only
    // when none does.
    for (const auto& kept : m_shapes) {
        if (kept->children == shape->children && kept->types == shape->types) entry.shape = kept.get();
    }
    if (!entry.shape) {
        m_shapes.push_back(std::move(shape));
        entry.shape = m_shapes.back().get();
    }
    return &entry;
}

// Parent first, then each child's whole subtree in child order. Entry objects, copies and Shape
// lists are matched by this order.
void TemplatePool::Collect(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    for (Transform* child : object.GetTransform().Children()) Collect(child->GetGameObject(), out);
}

void TemplatePool::MarkCopy(GameObject& object, std::string_view templateName) {
    Entry* entry = EntryFor(templateName);
    // Null makes Keep refuse the object, so copies of a template that cannot be reset are left to
    // the caller to delete.
    object.m_templateName = entry->reusable ? &entry->name : nullptr;
}

// Expects the subtree depth first. A child or component added, removed or reordered in play makes
// the copy fail, because Reset would otherwise pair it with the wrong part of the prototype.
bool TemplatePool::Fits(std::span<std::unique_ptr<GameObject>* const> subtree, const Shape& shape) {
    if (subtree.size() != shape.types.size()) return false;
    for (std::size_t k = 0; k < subtree.size(); ++k) {
        const GameObject& o = **subtree[k];
        if (o.GetTransform().Children().size() != shape.children[k]) return false;
        const auto& mine = o.Components();
        const auto& types = shape.types[k];
        if (mine.size() != types.size()) return false;
        for (std::size_t i = 0; i < mine.size(); ++i) {
            const Component& c = *mine[i];
            if (std::type_index(typeid(c)) != types[i]) return false;
        }
    }
    return true;
}

bool TemplatePool::Keep(std::span<std::unique_ptr<GameObject>* const> subtree) {
    // All refusals come before the first change, so on false the caller still owns an untouched
    // subtree.
    if (subtree.empty() || !*subtree[0] || !(*subtree[0])->m_templateName) return false;
    const auto it = m_entries.find(*(*subtree[0])->m_templateName);
    if (it == m_entries.end() || !it->second.shape || !Fits(subtree, *it->second.shape)) return false;
    Shape& shape = *it->second.shape;
    Copy copy;
    // Take leaves emptied lists here, whose room is reused for the pointers moved in below.
    if (!shape.spare.empty()) {
        copy = std::move(shape.spare.back());
        shape.spare.pop_back();
    }
    for (std::unique_ptr<GameObject>* slot : subtree) {
        GameObject& object = **slot;
        for (const auto& c : object.Components()) {
            m_engine.Routines().StopAll(c.get());
            m_engine.Invokes().CancelAll(c.get());
            c->Renew();
        }
        object.Renew();
        object.m_scene = m_scene.get();
        copy.push_back(std::move(*slot));
    }
    // Only the root is detached; links inside the copy stay, as Fits has just found them right.
    // This has to precede Poison, after which the root may not be touched.
    copy.front()->GetTransform().SetParent(nullptr, false);
    Poison(copy, true);
    shape.kept.push_back(std::move(copy));
    return true;
}

GameObject* TemplatePool::Take(std::string_view templateName, Scene& scene, GameObject* parent) {
    // The entry is made on first use, so that a template's first copy may already be a kept
    // copy of another template of the same components.
    Entry& entry = *EntryFor(templateName);
    // Cleared before the early return, so that after a null result ReleaseTaken does not give the
    // objects of an earlier Take.
    m_taken.clear();
    if (!entry.shape || entry.shape->kept.empty()) return nullptr;
    Copy copy = std::move(entry.shape->kept.back());
    entry.shape->kept.pop_back();
    Poison(copy, false);
    for (const auto& o : copy) m_taken.push_back(o.get());
    // Pairs the prototype's objects with the copy's by index, so that a reference to the
    // prototype's third object becomes one to the copy's third.
    const CopyMap map{entry.objects, m_taken};
    for (std::size_t k = 0; k < copy.size(); ++k) Reset(*copy[k], *entry.objects[k], entry.plans[k], map);
    GameObject* root = m_taken.front();
    // The copy may have served another template of this shape; its name must follow the one it now
    // stands for.
    root->m_templateName = &entry.name;
    for (auto& o : copy) scene.Adopt(std::move(o));
    // Adopt has taken the pointers; clearing drops the empty slots but keeps the list's capacity
    // for the next Keep.
    copy.clear();
    entry.shape->spare.push_back(std::move(copy));
    if (parent) root->GetTransform().SetParent(&parent->GetTransform(), false);
    return root;
}

// Works out once what Reset repeats for each copy. The plan points into `type.fields`, so the
// TypeInfo must stay in place as long as the entry does.
TemplatePool::ComponentPlan TemplatePool::PlanFor(const TypeInfo& type) {
    ComponentPlan plan;
    std::vector<Block> plainFields;
    for (const FieldInfo& f : type.fields) {
        if (f.offset >= 0) {
            plainFields.push_back({f.offset, f.size});
        } else {
            // A negative offset means the field cannot be copied as bytes and goes through its own
            // copy function.
            plan.fields.push_back(&f);
        }
    }
    // Neighbouring fields make one run; a gap may hold state of the class's own and is left.
    std::sort(plainFields.begin(), plainFields.end(), [](Block a, Block b) { return a.offset < b.offset; });
    for (const Block& f : plainFields) {
        if (!plan.blocks.empty()) {
            Block& last = plan.blocks.back();
            const std::ptrdiff_t end = last.offset + static_cast<std::ptrdiff_t>(last.size);
            if (f.offset <= end) {
                // Fields of 4 bytes at 40, 1 at 44 and 4 at 48 give the runs 40 to 45 and 48 to
                // 52, leaving bytes 45 to 47 alone. Taking the larger end keeps a field that lies
                // inside the run from shortening it.
                last.size = static_cast<std::size_t>(std::max(end, f.offset + static_cast<std::ptrdiff_t>(f.size)) -
                                                     last.offset);
                continue;
            }
        }
        plan.blocks.push_back(f);
    }
    return plan;
}

void TemplatePool::Reset(GameObject& object, const GameObject& prototype, const std::vector<ComponentPlan>& plans,
                         const CopyMap& map) {
    object.m_name = prototype.m_name;
    object.m_tag = prototype.m_tag;
    object.SetActiveFlag(prototype.m_activeSelf);
    // A copy from Keep still carries the marks of its destruction.
    object.m_destroyed = false;
    object.m_doomed = false;
    Transform& t = object.GetTransform();
    const Transform& p = prototype.GetTransform();
    t.SetLocalPosition(p.LocalPosition());
    t.SetLocalRotation(p.LocalRotation());
    t.SetLocalScale(p.LocalScale());
    const auto& mine = object.Components();
    const auto& theirs = prototype.Components();
    // No sizes are compared here: `mine`, `theirs` and `plans` must match in length and order,
    // which Fits or BuildShape has seen to.
    for (std::size_t i = 0; i < mine.size(); ++i) {
        Component& c = *mine[i];
        const Component& from = *theirs[i];
        const ComponentPlan& plan = plans[i];
        // The bytes of plain fields only: what lies between them stays as it is.
        for (const Block& b : plan.blocks) {
            // Offsets count from the Component base, so both addresses are taken from Component
            // references.
            std::memcpy(reinterpret_cast<char*>(&c) + b.offset, reinterpret_cast<const char*>(&from) + b.offset,
                        b.size);
        }
        for (const FieldInfo* f : plan.fields) f->copy(c, from, map);
        c.m_enabled = from.m_enabled;
        c.m_awoken = false;
        c.m_started = false;
        c.m_onEnableCalled = false;
        c.m_startQueued = false;
        // Comes last, so the component sees the template's field values and the cleared wake flags
        // when it resets the rest.
        c.ResetForReuse();
    }
}

}  // namespace engine
