#pragma once
// Button: runs its click handlers when a press and release land on it (on any graphic of its
// object or below, up to the next object that takes pointer events itself). Handlers come
// from scene data (onClick) or from code (AddListener); data handlers run first.
//
//   button->AddListener([this] { m_isReadyToBegin = true; });

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/FieldCodec.h"

namespace engine {

class ComponentRegistry;
class Graphic;

class Button : public Component {
public:
    std::vector<ActionCall> onClick;
    bool interactable = true;
    // The graphic that shows the button; kept for the game to tint or fade.
    Ref<Graphic> targetGraphic;

    static void Register(ComponentRegistry& registry);

    // Its own flag, its object active, and no canvas group above that forbids it.
    bool IsInteractable() const;
    // What a press and release do; the headless runner's click step calls it too.
    void Click();
    void AddListener(std::function<void()> listener) { m_listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { m_listeners.clear(); }

    bool WantsPointer() const override { return true; }
    void OnPointerClick(const PointerEvent&) override { Click(); }

private:
    std::vector<std::function<void()>> m_listeners;
};

}  // namespace engine
