/*
 * Holds a number in a range and stretches a fill rectangle to its share. Pointer presses and drags
 * become a share of the slider's screen rectangle, then a value through SetNormalizedValue, and
 * end in SetValue, which limits, rounds, stores and redraws the fill. Changing the range fields
 * alone does not refresh the fill.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/data/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"

namespace engine {

void Slider::Awake() { SetValue(m_initialValue); }

void Slider::SetValue(float value) {
    // The ends may be given in reverse, and std::clamp needs the lower one first.
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    value = std::clamp(value, low, high);
    if (wholeNumbers) value = std::round(value);
    m_value = value;
    UpdateFill();
}

float Slider::NormalizedValue() const {
    // Equal ends would divide by zero. A reversed range works too: from 10 to 0, the value 8 has
    // the share 0.2.
    return maxValue == minValue ? 0 : std::clamp((m_value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float share) { SetValue(minValue + (maxValue - minValue) * std::clamp(share, 0.0f, 1.0f)); }

void Slider::UpdateFill() {
    RectTransform* fill = fillRect.Get();
    if (!fill) return;
    const float share = NormalizedValue();
    fill->anchorMin = {0, 0};
    fill->anchorMax = direction == SliderDirection::LeftToRight ? Vec2{share, 1} : Vec2{1, share};
}

void Slider::FollowPointer(Vec2 screen) {
    const auto* rect = GetGameObject().GetComponent<RectTransform>();
    if (!rect || !interactable) return;
    const Rect r = rect->ScreenRect();
    // Screen space has y down; the bar grows upward.
    const float share = direction == SliderDirection::LeftToRight ? (r.w > 0 ? (screen.x - r.x) / r.w : 0)
                                                                  : (r.h > 0 ? (r.y + r.h - screen.y) / r.h : 0);
    // The fill shows the stored value, not the pointer: with whole numbers from 0 to 3, a share of
    // 0.5 means 1.5, which rounds to 2 and fills two thirds.
    SetNormalizedValue(share);
}

// A press alone already moves the value to the pointer, before any drag.
void Slider::OnPointerDown(const PointerEvent& e) { FollowPointer(e.screen); }

void Slider::OnDrag(const PointerEvent& e) { FollowPointer(e.screen); }

void Slider::Register(ComponentRegistry& registry) {
    registry.Add<Slider>("Slider")
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("interactable", &Slider::interactable)
        .Field("direction", &Slider::direction)
        .Field("fillRect", &Slider::fillRect)
        .Field("value", &Slider::m_initialValue)
        .Action("SetValue", &Slider::SetValue);
}

}  // namespace engine
