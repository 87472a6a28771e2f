#include "game/level/RectXformMover.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "game/lives/LivesManager.h"

namespace orbita {

namespace {
// Zero speed at both ends.
float SmootherStep(float t) { return t * t * t * (t * (6 * t - 15) + 10); }
}  // namespace

void RectXformMover::Awake() { m_rectXform = GetGameObject().GetComponent<engine::RectTransform>(); }

void RectXformMover::MoveOn() { Move(startPosition, onscreenPosition, timeToMove); }

void RectXformMover::MoveOff() {
    if (LivesManager::Instance()->canPlay()) {
        Move(onscreenPosition, endPosition, timeToMove);
        return;
    }
    if (Letter) Letter->GetGameObject().SetActive(false);
    if (liveHeart) liveHeart->GetGameObject().SetActive(true);
}

void RectXformMover::Move(engine::Vec3 startPos, engine::Vec3 endPos, float time) {
    if (m_isMoving) return;
    StartRoutine(MoveRoutine(startPos, endPos, time), "MoveRoutine");
}

engine::Routine RectXformMover::MoveRoutine(engine::Vec3 startPos, engine::Vec3 endPos, float time) {
    if (m_rectXform) m_rectXform->anchoredPosition = {startPos.x, startPos.y};
    float elapsed = 0;
    m_isMoving = true;
    for (;;) {
        const engine::Vec2 at = m_rectXform ? m_rectXform->anchoredPosition : engine::Vec2{endPos.x, endPos.y};
        if (engine::Vec3::Distance({at.x, at.y, 0}, endPos) < 0.01f) break;
        elapsed += GetEngine().GetTime().DeltaTime();
        const float t = time > 0 ? std::clamp(elapsed / time, 0.0f, 1.0f) : 1.0f;
        const engine::Vec3 p = engine::Vec3::Lerp(startPos, endPos, SmootherStep(t));
        if (m_rectXform) m_rectXform->anchoredPosition = {p.x, p.y};
        co_await engine::NextFrame{};
    }
    m_isMoving = false;
}

void RectXformMover::Register(engine::ComponentRegistry& registry) {
    registry.Add<RectXformMover>("RectXformMover")
        .Field("startPosition", &RectXformMover::startPosition)
        .Field("onscreenPosition", &RectXformMover::onscreenPosition)
        .Field("endPosition", &RectXformMover::endPosition)
        .Field("timeToMove", &RectXformMover::timeToMove)
        .Field("liveHeart", &RectXformMover::liveHeart)
        .Field("Letter", &RectXformMover::Letter)
        .Action("MoveOn", &RectXformMover::MoveOn)
        .Action("MoveOff", &RectXformMover::MoveOff);
}

}  // namespace orbita
