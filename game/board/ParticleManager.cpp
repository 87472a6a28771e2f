/*
 * Turns a cell and a kind of event into a playing copy of an effect template. The public calls
 * only choose the template; PlayAt does the copying, placing and starting, and keeps no hold on
 * the copy, whose removal ParticlePlayer schedules.
 */
#include "game/board/ParticleManager.h"

#include "engine/runtime/Engine.h"
#include "engine/core/GameObject.h"
#include "game/board/ParticlePlayer.h"

namespace orbita {

void ParticleManager::ClearPieceFXAt(int x, int y, int z) { PlayAt(clearFXTemplate, x, y, z); }

void ParticleManager::BombFXAt(int x, int y, int z) { PlayAt(bombFXTemplate, x, y, z); }

void ParticleManager::BreakTileFXAt(int breakableValue, int x, int y, int z) {
    // A value of 2 picks the double-break effect; 1, 0 or less picks the plain one.
    PlayAt(breakableValue > 1 ? doubleBreakFXTemplate : breakFXTemplate, x, y, z);
}

void ParticleManager::PlayAt(const engine::TemplateRef& effect, int x, int y, int z) {
    if (!effect) return;
    const engine::Vec3 at{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    engine::GameObject* copy = GetEngine().Instantiate(effect.name, at);
    if (!copy) return;
    copy->GetTransform().SetLocalRotation(0);
    // Played before the copy's start step: the copy's own start then refreshes its emitter list.
    if (auto* player = copy->GetComponent<ParticlePlayer>()) player->Play();
}

}  // namespace orbita
