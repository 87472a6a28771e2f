#pragma once
// Slides a UI rectangle between an off-screen start, its on-screen place and an off-screen end
// along the smoother-step curve. A running move is never interrupted; the one move that waits
// for it is a slide-out asked for while the window slides in, so that the tap on its button
// that sends it off is never lost.

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class RectXformMover : public engine::Component {
public:
    engine::Vec3 startPosition;
    engine::Vec3 onscreenPosition;
    engine::Vec3 endPosition;
    // Seconds a slide takes.
    float timeToMove = 1;
    // Slides on real time: the window that carries the exit confirmation must come and go
    // while the confirmation holds the game's time.
    bool realTime = false;
    engine::Ref<engine::Image> liveHeart;
    engine::Ref<engine::Image> Letter;

    void Awake() override;

    void MoveOn();
    // Leaves only while the lives store allows play; otherwise shows the heart and stays. Asked
    // while the window slides in, it leaves as soon as it is in place.
    void MoveOff();
    void Move(engine::Vec3 startPos, engine::Vec3 endPos, float time);
    engine::Routine MoveRoutine(engine::Vec3 startPos, engine::Vec3 endPos, float time);
    bool IsMoving() const { return m_isMoving; }

    static void Register(engine::ComponentRegistry& registry);

private:
    // One frame of a move; false once the rectangle is at `endPos`.
    bool Step(engine::Vec3 startPos, engine::Vec3 endPos, float time, float& elapsed);

    engine::Ref<engine::RectTransform> m_rectXform;
    bool m_isMoving = false;
    // Where the running move ends.
    engine::Vec3 m_destination;
    bool m_isMoveOffHeld = false;
};

}  // namespace orbita
