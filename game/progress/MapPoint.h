#pragma once
// Where a thing on a level map stands. The map is UI laid out inside its scrolled content, so a
// map object's place is its anchored position there; an object without a rectangle uses its
// transform.

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace orbita::MapPoint {

inline engine::Vec3 Of(const engine::GameObject& o) {
    if (const auto* rect = o.GetComponent<engine::RectTransform>()) {
        return {rect->anchoredPosition.x, rect->anchoredPosition.y, 0};
    }
    return o.GetTransform().Position();
}

inline void Set(engine::GameObject& o, engine::Vec3 p) {
    if (auto* rect = o.GetComponent<engine::RectTransform>()) {
        rect->anchoredPosition = {p.x, p.y};
        return;
    }
    o.GetTransform().SetPosition(p);
}

}  // namespace orbita::MapPoint
