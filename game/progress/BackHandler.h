#pragma once
// What the platform's way back does in a scene (a phone's back button, the page's history,
// Escape on the desktop): on a screen's "‹" it does what a tap on it does; on a screen with
// nowhere to go back to (`leavesApp`) it tells the app to leave. `onHidden` runs when the app
// goes out of sight (a level in play asks whether to leave, as its pause button does).
// A window over the screen has one on its close button with a higher `priority`: back closes
// the window on top first, and only the active handler of the highest priority answers.
//
//   {"type": "BackHandler"}                      // beside the "‹" button
//   {"type": "BackHandler", "leavesApp": true}   // the start screen
//   {"type": "BackHandler", "priority": 1}       // on a window's ✕ (2 on one opened over it)
//   {"type": "BackHandler", "onHidden": [{"target": "MapButton", "component": "LevelExit",
//                                          "action": "ConfirmIfInPlay"}]}

#include <vector>

#include "engine/core/Component.h"
#include "engine/data/FieldCodec.h"

namespace engine {
class ComponentRegistry;
class Engine;
}  // namespace engine

namespace orbita {

class BackHandler : public engine::Component {
public:
    bool leavesApp = false;
    int priority = 0;
    std::vector<engine::ActionCall> onHidden;

    BackHandler();
    void Update() override;

    // Whether a back asked now would leave the app: the handler that would answer it says so.
    static bool BackWouldLeave(const engine::Engine& engine);

    static void Register(engine::ComponentRegistry& registry);

private:
    // The active handler that answers a back: the highest priority, the first found among equals.
    static const BackHandler* Answering(const engine::Engine& engine);
    bool Answers() const { return Answering(GetEngine()) == this; }
};

}  // namespace orbita
