/*
 * Runs slides as a routine that advances once per frame, with one flag keeping a second slide from
 * starting beside the first. MoveOn and MoveOff choose the end points and pass through Move, which
 * drops requests made during a slide. MoveOff has one exception: during a slide-in it leaves a
 * held request, which the running routine picks up on arrival and turns into a second slide.
 */
#include "game/level/RectXformMover.h"

#include <algorithm>
#include <utility>

#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"
#include "game/lives/LivesManager.h"

namespace orbita {

namespace {
// Zero speed at both ends.
float SmootherStep(float t) { return t * t * t * (t * (6 * t - 15) + 10); }
}  // namespace

void RectXformMover::Awake() { m_rectXform = GetGameObject().GetComponent<engine::RectTransform>(); }

void RectXformMover::MoveOn() { Move(startPosition, onscreenPosition, timeToMove); }

// Lives are checked before the hold, so a press without lives is not remembered.
void RectXformMover::MoveOff() {
    if (LivesManager::Instance()->canPlay()) {
        // Dropping this tap would leave the window over the board of a level that has begun.
        if (m_isMoving && m_destination == onscreenPosition) {
            m_isMoveOffHeld = true;
            return;
        }
        Move(onscreenPosition, endPosition, timeToMove);
        return;
    }
    // No slide starts on this path: the letter gives way to the heart and the window stays put.
    if (Letter) Letter->GetGameObject().SetActive(false);
    if (liveHeart) liveHeart->GetGameObject().SetActive(true);
}

void RectXformMover::Move(engine::Vec3 startPos, engine::Vec3 endPos, float time) {
    if (m_isMoving) return;
    StartRoutine(MoveRoutine(startPos, endPos, time), "MoveRoutine");
}

engine::Routine RectXformMover::MoveRoutine(engine::Vec3 startPos, engine::Vec3 endPos, float time) {
    m_isMoving = true;
    // Clears any older request, so only a press made during this slide can send the window off.
    m_isMoveOffHeld = false;
    // A second pass plays the held slide-out. The moving flag stays set between the two, so no
    // other move can slip in.
    for (;;) {
        m_destination = endPos;
        if (m_rectXform) m_rectXform->anchoredPosition = {startPos.x, startPos.y};
        float elapsed = 0;
        while (Step(startPos, endPos, time, elapsed)) co_await engine::NextFrame{};
        // The press was taken when it came, so the window leaves even if lives ran out since.
        if (!std::exchange(m_isMoveOffHeld, false)) break;
        startPos = onscreenPosition;
        endPos = endPosition;
        time = timeToMove;
    }
    m_isMoving = false;
}

// Tests arrival before advancing, so the final position is shown for a frame before the move
// counts as finished.
bool RectXformMover::Step(engine::Vec3 startPos, engine::Vec3 endPos, float time, float& elapsed) {
    const engine::Vec2 at = m_rectXform ? m_rectXform->anchoredPosition : engine::Vec2{endPos.x, endPos.y};
    if (engine::Vec3::Distance({at.x, at.y, 0}, endPos) < 0.01f) return false;
    const engine::Time& clock = GetEngine().GetTime();
    elapsed += realTime ? clock.UnscaledDeltaTime() : clock.DeltaTime();
    // A duration of 0 or less jumps to the end in one step instead of dividing by it.
    const float t = time > 0 ? std::clamp(elapsed / time, 0.0f, 1.0f) : 1.0f;
    // The position comes from total elapsed time, not from the last position, so uneven frames do
    // not add up errors. A quarter of the way through the time, the curve gives about 0.10 of the
    // distance; halfway, exactly half.
    const engine::Vec3 p = engine::Vec3::Lerp(startPos, endPos, SmootherStep(t));
    if (m_rectXform) m_rectXform->anchoredPosition = {p.x, p.y};
    return true;
}

void RectXformMover::Register(engine::ComponentRegistry& registry) {
    registry.Add<RectXformMover>("RectXformMover")
        .Field("startPosition", &RectXformMover::startPosition)
        .Field("onscreenPosition", &RectXformMover::onscreenPosition)
        .Field("endPosition", &RectXformMover::endPosition)
        .Field("timeToMove", &RectXformMover::timeToMove)
        .Field("realTime", &RectXformMover::realTime)
        .Field("liveHeart", &RectXformMover::liveHeart)
        .Field("Letter", &RectXformMover::Letter)
        .Action("MoveOn", &RectXformMover::MoveOn)
        .Action("MoveOff", &RectXformMover::MoveOff);
}

}  // namespace orbita
