#pragma once
// Slides a UI rectangle between an off-screen start, its on-screen place and an off-screen end
// along the smoother-step curve. A running move is never interrupted or queued.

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
    float timeToMove = 1;
    engine::Ref<engine::Image> liveHeart;
    engine::Ref<engine::Image> Letter;

    void Awake() override;

    void MoveOn();
    // Leaves only while the lives store allows play; otherwise shows the heart and stays.
    void MoveOff();
    void Move(engine::Vec3 startPos, engine::Vec3 endPos, float time);
    engine::Routine MoveRoutine(engine::Vec3 startPos, engine::Vec3 endPos, float time);
    bool IsMoving() const { return m_isMoving; }

    static void Register(engine::ComponentRegistry& registry);

private:
    engine::Ref<engine::RectTransform> m_rectXform;
    bool m_isMoving = false;
};

}  // namespace orbita
