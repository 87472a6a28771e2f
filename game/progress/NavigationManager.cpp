/*
 * Moves the map's scroll bar and rocket with two routines and keeps the scroll position in the
 * store. WayPointMove, called by a level button, starts both routines and raises m_flightSetUp,
 * which stops a later Start from putting the stored position back over the flight. Update notices
 * other movement by comparing the bar with m_restingValue. StoreScrollPosition refreshes that
 * value on each store, so an unchanged position isn't written again.
 */
#include "game/progress/NavigationManager.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"
#include "game/progress/MapPoint.h"
#include "game/progress/Prefs.h"

namespace orbita {

namespace {

// The key that keeps the scroll position of the active map scene, or none for another scene.
const FloatKey* ScrollKeyFor(const std::string& scene) {
    // The pointers refer to constants that last as long as the program, so callers may hold on to
    // them.
    if (scene == "World1") return &keys::POINT_NAVIGATION_SCROLL_BAR;
    if (scene == "World2") return &keys::POINT_NAVIGATION_SCROLL_BAR_WORLD2;
    return nullptr;
}

}  // namespace

engine::Scrollbar* NavigationManager::Bar() const { return GetGameObject().GetComponent<engine::Scrollbar>(); }

void NavigationManager::Start() {
    LoadPointNavigationScrollBar();
    // Read after the restore: taken earlier, the restored value would look like a scroll and be
    // stored again.
    if (engine::Scrollbar* bar = Bar()) m_restingValue = bar->Value();
}

void NavigationManager::Update() {
    engine::Scrollbar* bar = Bar();
    // Exact comparison of floats works here because m_restingValue is a copy of an earlier
    // Value(), not a separately computed number.
    if (!bar || bar->Value() == m_restingValue || GetEngine().GetInput().PointerHeld()) return;
    StoreScrollPosition();
}

void NavigationManager::LoadPointNavigationScrollBar() {
    // A button that started before the manager has set up the rocket's flight: the view is
    // already on its way to the rocket.
    if (m_flightSetUp) return;
    const FloatKey* key = ScrollKeyFor(GetEngine().ActiveScene().Name());
    engine::Scrollbar* bar = Bar();
    const auto& store = Prefs::Of(*this);
    // With nothing stored, the bar keeps the value the scene gave it.
    if (key && bar && Prefs::Has(store, *key)) bar->SetValue(Prefs::Get(store, *key));
}

void NavigationManager::WayPointMove(engine::GameObject* wayPointLevelActual, engine::GameObject* wayPointLevelNext,
                                     float valueScrollbar) {
    engine::GameObject* rocket = wayPointRocket1.Get();
    // Without a start point the rocket flies from where it already stands, and no copy is left
    // behind.
    if (rocket && wayPointLevelActual) {
        const engine::Vec3 from = MapPoint::Of(*wayPointLevelActual);
        LeaveCopyOfRocket(from);
        MapPoint::Set(*rocket, from);
    }
    wayPointActual = rocket;
    wayPointNext = wayPointLevelNext;
    m_flightSetUp = true;
    // Equal bounds make a single step: 0.40 sets the bar to about 0.41, which is stored after the
    // wait.
    StartRoutine(MoveUpPointNavigation(valueScrollbar, valueScrollbar));
    MoveUpRocket();
}

void NavigationManager::LeaveCopyOfRocket(engine::Vec3 at) {
    engine::GameObject* rocket = wayPointRocket1.Get();
    if (!rocketTemplate || !rocket) return;
    // The copy shares the rocket's parent because an anchored position is relative to the parent;
    // under another one, the same numbers could mean a different place.
    engine::GameObject* parent =
        rocket->GetTransform().Parent() ? &rocket->GetTransform().Parent()->GetGameObject() : nullptr;
    engine::GameObject* copy = GetEngine().Instantiate(rocketTemplate.name, {}, parent);
    if (!copy) return;
    MapPoint::Set(*copy, at);
}

void NavigationManager::MoveUpScrollBar(float f, float f2) { StartRoutine(MoveUpPointNavigation(f, f2)); }

// Started under a name so that StopMoveUpRocket can find it; the two strings must match. Stopping
// the rocket leaves the scroll routine running.
void NavigationManager::MoveUpRocket() { StartRoutine(MoveUpRocketNavigation(), "MoveUpRocketNavigation"); }

void NavigationManager::StopMoveUpRocket() { StopRoutine("MoveUpRocketNavigation"); }

engine::Routine NavigationManager::MoveUpPointNavigation(float f, float f2) {
    // The first step always runs: a call with f equal to f2 moves the bar once.
    do {
        // The bar can pass f2 by up to one step: from 0.10 to 0.125 it goes through 0.11 and 0.12
        // and ends near 0.13.
        f += SCROLL_STEP;
        if (engine::Scrollbar* bar = Bar()) bar->SetValue(f);
        co_await engine::WaitForSeconds{STEP_SECONDS};
    } while (f < f2);
    StoreScrollPosition();
}

void NavigationManager::StoreScrollPosition() {
    engine::Scrollbar* bar = Bar();
    if (!bar) return;
    pointNavigationScrollBar = bar->Value();
    m_restingValue = pointNavigationScrollBar;
    // Outside the two map scenes only the fields change and nothing is stored.
    if (const FloatKey* key = ScrollKeyFor(GetEngine().ActiveScene().Name())) {
        Prefs::Set(Prefs::Of(*this), *key, pointNavigationScrollBar);
    }
}

engine::Routine NavigationManager::MoveUpRocketNavigation() {
    float counter = 0;
    do {
        // Counts steps, not distance: 0.01 a step up to 1.5 makes about 150 steps, or at least
        // some 4.5 seconds, wherever the rocket is by then.
        counter += SCROLL_STEP;
        // Looked up again at each step, since the objects may go away during the wait.
        engine::GameObject* rocket = wayPointActual.Get();
        engine::GameObject* target = wayPointNext.Get();
        if (rocket && target) {
            // A share of the distance still left, so the rocket slows as it nears the target. With
            // a frame of 0.02 seconds and fract 2.5 the share is 0.05: 100 units left become 95,
            // then 90.25. The upper bound keeps a long frame from carrying it past the target.
            const float share = std::clamp(GetEngine().GetTime().DeltaTime() * fract, 0.0f, 1.0f);
            MapPoint::Set(*rocket, engine::Vec3::Lerp(MapPoint::Of(*rocket), MapPoint::Of(*target), share));
        }
        co_await engine::WaitForSeconds{STEP_SECONDS};
    } while (counter < FLIGHT_COUNT);
}

void NavigationManager::Register(engine::ComponentRegistry& registry) {
    registry.Add<NavigationManager>("NavigationManager")
        .Field("scrollBar", &NavigationManager::scrollBar)
        .Field("underConstruction", &NavigationManager::underConstruction)
        .Field("wayPointRocket1", &NavigationManager::wayPointRocket1)
        .Field("fract", &NavigationManager::fract)
        .Field("rocketTemplate", &NavigationManager::rocketTemplate)
        .Action("MoveUpRocket", &NavigationManager::MoveUpRocket)
        .Action("StopMoveUpRocket", &NavigationManager::StopMoveUpRocket);
}

}  // namespace orbita
