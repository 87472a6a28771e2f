/*
 * Converts between local and world space by walking up the parent chain, and keeps both ends of
 * each parent-child link in agreement. Nothing is cached, so a world value costs one step per
 * ancestor and is current after any change. SetParent also tells the owner when the move switches
 * it on or off.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <numbers>

#include "engine/core/EngineCore.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {
Vec3 Rotate(Vec3 v, float degrees) {
    if (degrees == 0) return v;
    const float r = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
Vec3 Scale(Vec3 v, Vec3 s) { return {v.x * s.x, v.y * s.y, v.z * s.z}; }
Vec3 Unscale(Vec3 v, Vec3 s) {
    // A zero scale flattens its axis, so the lost coordinate comes back as 0 instead of a division
    // by zero.
    auto div = [](float a, float b) { return b == 0 ? 0 : a / b; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}
}  // namespace

Vec3 Transform::TransformPoint(Vec3 local) const {
    // Scale, then rotate, then move: (1, 0) at scale 2, rotation 90 and position (5, 0) becomes
    // (2, 0), (0, 2), then (5, 2).
    Vec3 p = Rotate(Scale(local, m_localScale), m_localRotation) + m_localPosition;
    return m_parent ? m_parent->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 p = m_parent ? m_parent->InverseTransformPoint(world) : world;
    // Undoes the steps of TransformPoint in reverse, outermost parent first.
    return Unscale(Rotate(p - m_localPosition, -m_localRotation), m_localScale);
}

Vec3 Transform::Position() const { return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition; }

void Transform::SetPosition(Vec3 world) {
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(world) : world;
}

Vec3 Transform::LossyScale() const {
    return m_parent ? Scale(m_parent->LossyScale(), m_localScale) : m_localScale;
}

float Transform::Rotation() const { return m_parent ? m_parent->Rotation() + m_localRotation : m_localRotation; }

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent || parent == this) return;
    for (Transform* p = parent; p; p = p->m_parent) {
        if (p == this) return;  // would make a cycle
    }
    // Read before the link changes, while the old parent still defines it.
    const Vec3 world = Position();
    // A move that switches the object on or off tells its components, as SetActive would.
    const bool wasActive = m_owner.ActiveInHierarchy();
    const bool willBeActive = m_owner.ActiveSelf() && (!parent || parent->m_owner.ActiveInHierarchy());
    // Switching off is announced under the old parent, switching on only after the new link and
    // activity are in place.
    if (wasActive && !willBeActive) m_owner.CallEnable(false);
    if (m_parent) std::erase(m_parent->m_children, this);
    m_parent = parent;
    if (m_parent) m_parent->m_children.push_back(this);
    m_owner.RefreshActivity();
    if (!wasActive && willBeActive && !m_owner.GetCore().IsWakeDeferred()) m_owner.CallEnable(true);
    if (worldPositionStays) SetPosition(world);
}

}  // namespace engine
