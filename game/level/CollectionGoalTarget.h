#pragma once
// Switches groups of decoration on and off (mystery letters, question marks); a scene binds
// its two actions where it needs them.

#include <vector>

#include "engine/core/GameObject.h"
#include "game/progress/Singleton.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class CollectionGoalTarget : public Singleton<CollectionGoalTarget> {
public:
    std::vector<engine::Ref<engine::GameObject>> MisteryLetter;
    std::vector<engine::Ref<engine::GameObject>> QuestionMarket;

    void ShowMisteryLetter();
    void HideQuestionMarket();

    static void Register(engine::ComponentRegistry& registry);
};

}  // namespace orbita
