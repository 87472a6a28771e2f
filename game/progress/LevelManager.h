#pragma once
// The scene's level manager: a slot for the scene singleton and nothing more.

#include "game/progress/Singleton.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class LevelManager : public Singleton<LevelManager> {
public:
    static void Register(engine::ComponentRegistry& registry);
};

}  // namespace orbita
