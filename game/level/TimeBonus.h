#pragma once
// A time bonus that a piece of a timed level may carry: a glow and a ring on the piece, and
// `bonusValue` seconds added when the board clears it. Decided once, at the piece's scene
// start; on a level counted in moves no piece carries one.
//
//   if (auto* bonus = object.GetComponent<TimeBonus>()) game->AddTime(bonus->bonusValue);

#include <typeinfo>
#include <vector>

#include "engine/core/AssetRefs.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class TimeBonus : public engine::Component {
public:
    // 0 when the piece carries no bonus.
    int bonusValue = 5;
    float chanceForBonus = 0.1f;
    engine::Ref<engine::GameObject> bonusGlow;
    // Entry v - 1 is the glow's material for a bonus of v seconds, bounded to the array.
    std::vector<engine::SpriteRef> bonusMaterials;
    engine::Ref<engine::GameObject> ringGlow;

    void Start() override;
    // Pieces are pooled (docs/engine.md): everything it keeps is in its fields, and its Start,
    // with its draw, runs again for a reused piece.
    bool IsReusable() const override { return typeid(*this) == typeid(TimeBonus); }

    void SetActive(bool state);
    void SetupMaterial(int value, engine::Ref<engine::GameObject> glow);

    static void Register(engine::ComponentRegistry& registry);

private:
    static bool IsMovesLevel();
};

}  // namespace orbita
