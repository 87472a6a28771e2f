#pragma once
// Loads a scene by name when its action runs: a plain way for a button to move on.

#include <string>

#include "engine/core/Component.h"

namespace engine {

class SceneLink : public Component {
public:
    std::string sceneName;
    // Requested now, carried out at the end of the frame.
    void Load();
};

}  // namespace engine
