#pragma once
// The level map's scroll view: restores the map's stored scroll position when its scene starts,
// and flies the rocket from the level won most recently for the first time toward the next one
// while the view scrolls there. The scroll bar is the one on the manager's own object.
//
// Choices of our own: the copy of the rocket left at the level it flies from is made from
// `rocketTemplate`, the design the map's rocket is placed from, since scene objects are made
// from templates only. Where the player scrolled is stored too, under the same key, once the
// view comes to rest (the finger lifted, a wheel notch), so the map reopens where it was left;
// a flight about to start wins over it, whichever of the two starts first.

#include "engine/core/AssetRefs.h"
#include "engine/ui/Scrollbar.h"
#include "game/progress/Singleton.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class NavigationManager : public Singleton<NavigationManager> {
public:
    static constexpr float SCROLL_STEP = 0.01f;
    static constexpr float STEP_SECONDS = 0.03f;
    static constexpr float FLIGHT_COUNT = 1.5f;

    engine::Ref<engine::Scrollbar> scrollBar;
    engine::Ref<engine::GameObject> underConstruction;
    engine::Ref<engine::GameObject> wayPointActual;
    engine::Ref<engine::GameObject> wayPointRocket1;
    engine::Ref<engine::GameObject> wayPointNext;
    // The rocket's approach factor per second of frame time; 0 leaves it still.
    float fract = 0;
    float pointNavigationScrollBar = 0;
    engine::TemplateRef rocketTemplate;

    void Start() override;
    void Update() override;

    void LoadPointNavigationScrollBar();
    void WayPointMove(engine::GameObject* wayPointLevelActual, engine::GameObject* wayPointLevelNext,
                      float valueScrollbar);
    void MoveUpScrollBar(float f, float f2);
    void MoveUpRocket();
    void StopMoveUpRocket();

    engine::Routine MoveUpPointNavigation(float f, float f2);
    engine::Routine MoveUpRocketNavigation();

    static void Register(engine::ComponentRegistry& registry);

private:
    engine::Scrollbar* Bar() const;
    void LeaveCopyOfRocket(engine::Vec3 at);
    void StoreScrollPosition();
    bool m_flightSetUp = false;
    // The bar's value as last restored, set or stored; a change while no finger is down is the
    // player's scroll come to rest.
    float m_restingValue = 0;
};

}  // namespace orbita
