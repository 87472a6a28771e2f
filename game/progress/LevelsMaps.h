#pragma once
// One level's button on a level map: locked or open by "LevelIndex", the score panel and star
// mark of its last win, and, for the level won most recently for the first time, the rocket's
// flight toward the next level. Pressing the open button loads the level by its build index.

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class LevelsMaps : public engine::Component {
public:
    engine::Ref<engine::GameObject> ButtonBlock;
    engine::Ref<engine::GameObject> ButtonDesblock;
    // The level number, which is also the build index of the level's scene.
    int idButton = 0;
    engine::Ref<engine::GameObject> Star1;
    engine::Ref<engine::GameObject> Star2;
    engine::Ref<engine::GameObject> Star3;
    engine::Ref<engine::GameObject> ScoreLevel;
    engine::Ref<engine::Text> ScoreLevelText;
    engine::Ref<engine::GameObject> wayPointLevelActual;
    engine::Ref<engine::GameObject> wayPointLevelNext;
    int levelIndex = 0;
    int levelScore = 0;
    int starsCount = 0;
    // The scroll-bar value that brings this level into view.
    float valueScrollbar = 0;

    void Start() override;

    void LoadLevel();
    void UpdateMapLevel();
    void UpdateScore();
    void UpdateStars();
    void PivotMove();

    static void Register(engine::ComponentRegistry& registry);
};

}  // namespace orbita
