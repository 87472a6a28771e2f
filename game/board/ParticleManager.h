#pragma once
// ParticleManager: the board's effect spawner, on the level's object tagged "ParticleManager".
// Each call copies an effect template at a cell and plays it; a template that is not set
// shows nothing, and a copy without a ParticlePlayer is left as it is.
//
//   if (auto* fx = m_particleManager.Get()) fx->ClearPieceFXAt(x, y, 0);
//
// Not a scene singleton: the board finds it by its tag and does without it when it is absent.

#include "engine/core/AssetRefs.h"
#include "engine/core/Component.h"

namespace orbita {

class ParticleManager : public engine::Component {
public:
    engine::TemplateRef clearFXTemplate;
    engine::TemplateRef breakFXTemplate;        // a breakable tile's last hit (1 or fewer left)
    engine::TemplateRef doubleBreakFXTemplate;  // a hit that leaves the tile standing (more than 1 left)
    engine::TemplateRef bombFXTemplate;

    // A piece cleared by a match, not by a blast.
    void ClearPieceFXAt(int x, int y, int z = 0);
    // A piece hit by a bomb's blast.
    void BombFXAt(int x, int y, int z = 0);
    // `breakableValue` is the tile's value before the hit.
    void BreakTileFXAt(int breakableValue, int x, int y, int z = 0);

private:
    void PlayAt(const engine::TemplateRef& effect, int x, int y, int z);
};

}  // namespace orbita
