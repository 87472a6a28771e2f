#pragma once
// A box in the world that answers pointer presses, entries and releases and point casts.

#include "engine/core/Component.h"

namespace engine {

class BoxCollider2D : public Component {
public:
    Vec2 size{1, 1};
    Vec2 offset;

    bool OverlapPoint(Vec3 world) const;
};

}  // namespace engine
