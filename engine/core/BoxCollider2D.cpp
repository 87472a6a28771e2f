/*
 * Hit-tests a world point in the object's local space, ignoring local z.
 */
#include "engine/core/BoxCollider2D.h"

#include "engine/core/GameObject.h"

namespace engine {

bool BoxCollider2D::OverlapPoint(Vec3 world) const {
    const Transform& t = GetGameObject().GetTransform();
    const Vec3 local = t.InverseTransformPoint(world);
    // Edges count: size.x 2 with offset.x 1 accepts local x from 0 to 2.
    return std::abs(local.x - offset.x) <= size.x / 2 && std::abs(local.y - offset.y) <= size.y / 2;
}

}  // namespace engine
