#pragma once
// The "Repetición" button of the win window and of the map's stops already won: it plays the
// level's best win back through the engine's ReplayViewer, which comes back here when it ends.
// `button` shows only while a best win of `level` is kept (the active scene's when empty); the
// win window's is kept a frame or so after the window shows, so it is looked for again over the
// first frames after the button shows, and no longer.

#include <string>

#include "engine/core/Component.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class ReplayButton : public engine::Component {
public:
    std::string level;
    engine::Ref<engine::GameObject> button;

    void OnEnable() override;
    void Update() override;

    void Watch();

    static void Register(engine::ComponentRegistry& registry);

private:
    std::string Level() const;
    bool ShowIfKept();

    // A second at the fixed step.
    static constexpr int LOOK_FRAMES = 60;

    bool m_found = false;
    int m_looksLeft = 0;
};

}  // namespace orbita
