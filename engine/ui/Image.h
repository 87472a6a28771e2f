#pragma once
// Image: a sprite stretched over its rectangle, or a plain rectangle in `color` when it has
// none. A radial fill shows only a clockwise share of it, for gauges and timers.

#include <array>
#include <span>
#include <string_view>

#include "engine/core/AssetRefs.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageFill { Simple, Radial360 };

inline std::span<const std::string_view> EnumNames(ImageFill) {
    static constexpr std::array<std::string_view, 2> NAMES{"Simple", "Radial360"};
    return NAMES;
}

class Image : public Graphic {
public:
    SpriteRef sprite;
    // 0..1, read clamped; only a Radial360 fill uses it.
    float fillAmount = 1;
    ImageFill fillMethod = ImageFill::Simple;
    // Fit the sprite's own proportions inside the rectangle, aligned by the pivot.
    bool preserveAspect = false;

    static void Register(ComponentRegistry& registry);

    void Draw(DrawList& out) const override;
};

}  // namespace engine
