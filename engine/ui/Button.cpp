/*
 * Turns a click into handler calls, provided the button, its object and the canvas groups above it
 * allow it at that moment.
 */
#include "engine/ui/Button.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Button::Register(ComponentRegistry& registry) {
    registry.Add<Button>("Button")
        .Field("onClick", &Button::onClick)
        .Field("interactable", &Button::interactable)
        .Field("targetGraphic", &Button::targetGraphic)
        .Action("Click", &Button::Click);
}

bool Button::IsInteractable() const {
    // The button's own flag and state are tested first, which spares the walk up the hierarchy
    // when they already refuse.
    return interactable && IsActiveAndEnabled() && CanvasGroup::GroupsInteractable(GetGameObject());
}

void Button::Click() {
    if (!IsInteractable()) return;
    Engine& engine = GetEngine();
    // A handler may destroy this button or change its listeners: hold copies.
    const auto listeners = m_listeners;
    InvokeAll(onClick, engine.Registry(), engine.GetLog());
    for (const auto& listener : listeners) listener();
}

}  // namespace engine
