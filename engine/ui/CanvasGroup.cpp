#include "engine/ui/CanvasGroup.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {
// Calls `visit` for each enabled group on the object and up the hierarchy, until it says stop.
template <class F>
void ForEachGroup(const GameObject& object, F&& visit) {
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        // Drawing asks this of every graphic each frame: no list is made on the way.
        for (const auto& c : t->GetGameObject().Components()) {
            const auto* g = ComponentCast<const CanvasGroup>(c.get());
            if (g && g->IsEnabled() && !visit(*g)) return;
        }
    }
}
}  // namespace

void CanvasGroup::Register(ComponentRegistry& registry) {
    registry.Add<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

float CanvasGroup::GroupAlpha(const GameObject& object) {
    float alpha = 1;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        // Keeps going to the root: groups of 0.5 and 0.4 give 0.2, and no group at all gives 1.
        alpha *= g.alpha;
        return true;
    });
    return alpha;
}

// True when no enabled group objects, also when there is none.
bool CanvasGroup::GroupsBlockRaycasts(const GameObject& object) {
    bool blocks = true;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        blocks = g.blocksRaycasts;
        return blocks;
    });
    return blocks;
}

bool CanvasGroup::GroupsInteractable(const GameObject& object) {
    bool interactable = true;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        interactable = g.interactable;
        return interactable;
    });
    return interactable;
}

}  // namespace engine
