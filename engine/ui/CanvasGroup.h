#pragma once
// CanvasGroup: one switch for a whole UI subtree: fades it (alpha multiplies every graphic
// below), lets pointer rays pass through it, or keeps its buttons from clicking. A disabled
// group has no effect.

#include "engine/core/Component.h"

namespace engine {

class ComponentRegistry;

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    static void Register(ComponentRegistry& registry);

    // What the groups on `object` and its ancestors add up to.
    static float GroupAlpha(const GameObject& object);
    static bool GroupsBlockRaycasts(const GameObject& object);
    static bool GroupsInteractable(const GameObject& object);
};

}  // namespace engine
