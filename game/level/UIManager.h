#pragma once
// Holds the level's HUD pieces, its message window and its screen fader.

#include "engine/ui/Text.h"
#include "game/level/MessageWindow.h"
#include "game/level/ScreenFader.h"
#include "game/progress/Singleton.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class UIManager : public Singleton<UIManager> {
public:
    engine::Ref<engine::GameObject> collectionGoalLayout;
    int collectionGoalBaseWidth = 125;
    engine::Ref<ScreenFader> screenFader;
    engine::Ref<engine::Text> levelNameText;
    engine::Ref<engine::Text> movesLeftText;
    // The score meter and the timer display plug in here when they exist.
    engine::Ref<MessageWindow> messageWindow;
    engine::Ref<engine::GameObject> movesCounter;

    void Awake() override;

    void EnableTimer(bool state);
    void EnableMovesCounter(bool state);
    void EnableCollectionGoalLayout(bool state);

    static void Register(engine::ComponentRegistry& registry);
};

}  // namespace orbita
