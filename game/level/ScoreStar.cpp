/*
 * Lights a star in two stages. Start hides the image; Activate starts a routine that plays the
 * effect and sound, waits for the delay and then shows the image. The activated flag guards
 * against a second run, because the image is still hidden during the wait.
 */
#include "game/level/ScoreStar.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/SoundManager.h"

namespace orbita {

void ScoreStar::Start() { SetActive(false); }

void ScoreStar::SetActive(bool state) {
    if (star) star->GetGameObject().SetActive(state);
}

bool ScoreStar::IsLit() const { return star && star->GetGameObject().ActiveSelf(); }

void ScoreStar::Activate() {
    if (!activated) StartRoutine(ActivateRoutine(), "ActivateRoutine");
}

engine::Routine ScoreStar::ActivateRoutine() {
    // Set before the wait: ScoreMeter activates every reached star again at each update, which
    // would otherwise replay the effect during the delay.
    activated = true;
    PlayEffectHere();
    SoundManager* sound = SoundManager::Instance();
    if (sound && starSound) sound->PlayClipAtPoint(starSound, {0, 0, 0}, sound->fxVolume, true, true);
    co_await engine::WaitForSeconds{delay};
    SetActive(true);
}

void ScoreStar::PlayEffectHere() {
    ParticlePlayer* fx = starFX.Get();
    if (!fx) return;
    // Without a RectTransform the effect plays where it stands.
    if (const auto* rect = GetGameObject().GetComponent<engine::RectTransform>()) {
        const engine::Vec3 world = rect->ScreenPointToWorld(rect->ScreenCentre());
        fx->GetGameObject().GetTransform().SetPosition({world.x, world.y, 0});
    }
    fx->Play();
}

void ScoreStar::Register(engine::ComponentRegistry& registry) {
    registry.Add<ScoreStar>("ScoreStar")
        .Field("star", &ScoreStar::star)
        .Field("starFX", &ScoreStar::starFX)
        .Field("delay", &ScoreStar::delay)
        .Field("starSound", &ScoreStar::starSound)
        .Field("activated", &ScoreStar::activated)
        .Action("Activate", &ScoreStar::Activate)
        .Action("SetActive", &ScoreStar::SetActive);
}

}  // namespace orbita
