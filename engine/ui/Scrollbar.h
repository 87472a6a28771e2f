#pragma once
// Scrollbar: a value from 0 (bottom) to 1 (top) that says how far a scrolled view has moved,
// shown by a handle sliding along its own rectangle. A ScrollRect reads it every frame, so a
// value set by code moves the view at once.
//
//   scrollBar->SetValue(0.5f);   // the view's middle

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class ComponentRegistry;

class Scrollbar : public Component {
public:
    // The handle's share of the bar's length, 0 to 1.
    float size = 0.2f;
    Ref<RectTransform> handleRect;

    void Awake() override;
    float Value() const { return m_value; }
    // Clamped to 0 to 1; the handle follows at once.
    void SetValue(float value);

    static void Register(ComponentRegistry& registry);

private:
    void UpdateHandle();
    float m_value = 0;
    float m_initialValue = 0;
};

}  // namespace engine
