#pragma once
// Slider: a value between `minValue` and `maxValue`, shown by stretching its fill rectangle
// from the start edge to the value's share. The score bar uses it; an interactable slider also
// follows a drag along its own rectangle.

#include <array>
#include <span>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class ComponentRegistry;

enum class SliderDirection { LeftToRight, BottomToTop };

inline std::span<const std::string_view> EnumNames(SliderDirection) {
    static constexpr std::array<std::string_view, 2> NAMES{"LeftToRight", "BottomToTop"};
    return NAMES;
}

class Slider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;

    void Awake() override;
    float Value() const { return m_value; }
    // Clamped to the range (and rounded for whole numbers); the fill follows at once.
    void SetValue(float value);
    float NormalizedValue() const;
    void SetNormalizedValue(float share);

    bool WantsPointer() const override { return interactable; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;

    static void Register(ComponentRegistry& registry);

private:
    void FollowPointer(Vec2 screen);
    void UpdateFill();
    float m_value = 0;
    float m_initialValue = 0;
};

}  // namespace engine
