#pragma once
// The navigation buttons of the menus and maps: each action loads one scene in place of this
// one. `Map` picks the level map from the player's progress; `LoadOne` to `Load30` load the level
// with that build index. When its scene starts it shows the total score in `HighScore`.

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class LoadLevel : public engine::Component {
public:
    // The level loads scene controls can name; levels past them load from their map stop.
    static constexpr int LOAD_ACTIONS = 30;

    engine::Ref<engine::GameObject> activeLoading;
    engine::Ref<engine::Text> HighScore;

    void Start() override;

    void Map();
    void MapVerbs();
    void LoadMain();
    void Shop();
    void Credit();
    void World1();
    void World2();
    void Loading();
    // LoadOne … Load30 in scene data.
    template <int N>
    void LoadLevelAt() {
        static_assert(N >= 1 && N <= LOAD_ACTIONS);
        LoadBuildIndex(N);
    }

    static void Register(engine::ComponentRegistry& registry);

private:
    void LoadBuildIndex(int buildIndex);
};

}  // namespace orbita
