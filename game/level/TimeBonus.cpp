/*
 * Decides at scene start whether a piece carries a time bonus, and dresses it to match. A random
 * draw and the level's kind can each zero `bonusValue`; what is left switches the glow and the
 * ring together and picks the material for the glow's particle emitters.
 */
#include "game/level/TimeBonus.h"

#include <algorithm>

#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"
#include "engine/fx/ParticleEmitter.h"
#include "game/level/GameManager.h"
#include "game/level/LevelGoal.h"

namespace orbita {

void TimeBonus::Start() {
    // The draw comes first on every level, so a level's kind never changes the board it deals.
    if (GetEngine().GetRandom().Value() > chanceForBonus) bonusValue = 0;
    if (IsMovesLevel()) bonusValue = 0;
    SetActive(bonusValue != 0);
    // The list counts from zero, so a bonus of 5 asks for entry 4; with three materials the clamp
    // in SetupMaterial gives entry 2.
    if (bonusValue != 0) SetupMaterial(bonusValue - 1, bonusGlow);
}

// With no game manager or no goal the answer is false, so the drawn bonus stays.
bool TimeBonus::IsMovesLevel() {
    const GameManager* game = GameManager::Instance();
    const LevelGoal* goal = game ? game->LevelGoal() : nullptr;
    return goal && goal->levelCounter == LevelCounter::Moves;
}

void TimeBonus::SetActive(bool state) {
    if (bonusGlow) bonusGlow->SetActive(state);
    if (ringGlow) ringGlow->SetActive(state);
}

void TimeBonus::SetupMaterial(int value, engine::Ref<engine::GameObject> glow) {
    if (bonusMaterials.empty() || !glow) return;
    const auto last = static_cast<int>(bonusMaterials.size()) - 1;
    const engine::SpriteRef material = bonusMaterials[static_cast<std::size_t>(std::clamp(value, 0, last))];
    if (!material) return;
    // One material goes to every emitter found under the glow.
    for (engine::ParticleEmitter* emitter : glow->GetComponentsInChildren<engine::ParticleEmitter>(true)) {
        emitter->material = material;
    }
}

void TimeBonus::Register(engine::ComponentRegistry& registry) {
    registry.Add<TimeBonus>("TimeBonus")
        .Field("bonusValue", &TimeBonus::bonusValue)
        .Field("chanceForBonus", &TimeBonus::chanceForBonus)
        .Field("bonusGlow", &TimeBonus::bonusGlow)
        .Field("bonusMaterials", &TimeBonus::bonusMaterials)
        .Field("ringGlow", &TimeBonus::ringGlow)
        .Action("SetActive", &TimeBonus::SetActive);
}

}  // namespace orbita
