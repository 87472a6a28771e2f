#pragma once
// One star marker of the score bar. Activated once per level: its effect and sound start at
// once, and the lit star shows `delay` seconds later.
//
//   star->Activate();   // a second call does nothing
//
// Choice of our own: the effect is an overlay on the HUD, so it is moved to the star's place
// on screen before it plays; particles fly in the world through the main camera.

#include "engine/core/AssetRefs.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"
#include "game/board/ParticlePlayer.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class ScoreStar : public engine::Component {
public:
    engine::Ref<engine::Image> star;
    engine::Ref<ParticlePlayer> starFX;
    float delay = 0.5f;
    engine::ClipRef starSound;
    bool activated = false;

    void Start() override;

    void SetActive(bool state);
    void Activate();
    engine::Routine ActivateRoutine();

    // The lit star is showing (not only activating).
    bool IsLit() const;

    static void Register(engine::ComponentRegistry& registry);

private:
    void PlayEffectHere();
};

}  // namespace orbita
