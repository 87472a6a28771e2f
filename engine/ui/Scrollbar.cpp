/*
 * Keeps a scroll value and places the handle to match. Every change goes through SetValue,
 * including the initial one in Awake, so the handle is updated with the value; a new `size` shows
 * only at the next SetValue.
 */
#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "engine/data/ComponentRegistry.h"

namespace engine {

void Scrollbar::Awake() { SetValue(m_initialValue); }

void Scrollbar::SetValue(float value) {
    // A NaN from a damaged store would stick; it counts as the bottom.
    m_value = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    UpdateHandle();
}

void Scrollbar::UpdateHandle() {
    RectTransform* handle = handleRect.Get();
    if (!handle) return;
    const float share = std::clamp(size, 0.0f, 1.0f);
    // The handle travels over what its own length leaves free: size 0.2 and value 0.5 put it from
    // 0.4 to 0.6, and value 1 from 0.8 to 1.
    const float bottom = (1 - share) * m_value;
    handle->anchorMin = {0, bottom};
    handle->anchorMax = {1, bottom + share};
}

void Scrollbar::Register(ComponentRegistry& registry) {
    registry.Add<Scrollbar>("Scrollbar")
        .Field("size", &Scrollbar::size)
        .Field("handleRect", &Scrollbar::handleRect)
        .Field("value", &Scrollbar::m_initialValue)
        .Action("SetValue", &Scrollbar::SetValue);
}

}  // namespace engine
