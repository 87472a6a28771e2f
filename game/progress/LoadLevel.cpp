/*
 * Turns the action names used in scene data into scene loads. Register binds each name to a
 * method, and the method asks the engine for a scene by name or by build index. The numbered level
 * loads are stamped out from one template and paired with their names by position.
 */
#include "game/progress/LoadLevel.h"

#include <array>
#include <string_view>
#include <utility>

#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"
#include "game/level/ScoreManager.h"
#include "game/progress/MapChoice.h"
#include "game/progress/Prefs.h"

namespace orbita {

// The total is written once, as the scene starts, and nothing here refreshes it later. A scene
// that leaves HighScore unset skips only the text.
void LoadLevel::Start() {
    ScoreManager::Instance()->ShowHighScore();
    // A missing key reads 0, which is the text a new player sees.
    if (engine::Text* text = HighScore.Get()) {
        text->SetText(std::to_string(Prefs::Get(Prefs::Of(*this), keys::HIGH_SCORE)));
    }
}

// Follows saved progress: index 25 opens World1 and 26 opens World2, whereas the World1 and World2
// actions ignore progress.
void LoadLevel::Map() { LoadProgressMap(*this); }

void LoadLevel::MapVerbs() { GetEngine().LoadScene("WorldVerbs"); }
void LoadLevel::LoadMain() { GetEngine().LoadScene("Main"); }
void LoadLevel::Shop() { GetEngine().LoadScene("Shop"); }
void LoadLevel::Credit() { GetEngine().LoadScene("Credit"); }
void LoadLevel::World1() { GetEngine().LoadScene("World1"); }
void LoadLevel::World2() { GetEngine().LoadScene("World2"); }

void LoadLevel::LoadBuildIndex(int buildIndex) { GetEngine().LoadScene(buildIndex); }

// Only shows the mark and loads nothing; the load itself has to come from another action.
void LoadLevel::Loading() {
    if (engine::GameObject* mark = activeLoading.Get()) mark->SetActive(true);
}

namespace {

using LoadAction = void (LoadLevel::*)();

template <int... N>
constexpr std::array<LoadAction, sizeof...(N)> LevelLoads(std::integer_sequence<int, N...>) {
    // The sequence counts from 0 but build indices from 1, so 0 becomes LoadLevelAt<1> and 29
    // becomes LoadLevelAt<30>.
    return {&LoadLevel::LoadLevelAt<N + 1>...};
}

// The action names of the level loads, build index 1 first.
constexpr std::array<std::string_view, LoadLevel::LOAD_ACTIONS> LEVEL_LOAD_NAMES = {
    "LoadOne",  "LoadTwo", "LoadThree", "LoadFour", "LoadFive", "LoadSix", "LoadSeven", "LoadEight",
    "LoadNine", "LoadTen", "Load11",    "Load12",   "Load13",   "Load14",  "Load15",    "Load16",
    "Load17",   "Load18",  "Load19",    "Load20",   "Load21",   "Load22",  "Load23",    "Load24",
    "Load25",   "Load26",  "Load27",    "Load28",   "Load29",   "Load30",
};

}  // namespace

void LoadLevel::Register(engine::ComponentRegistry& registry) {
    auto type = registry.Add<LoadLevel>("LoadLevel");
    type.Field("activeLoading", &LoadLevel::activeLoading)
        .Field("HighScore", &LoadLevel::HighScore)
        .Action("Map", &LoadLevel::Map)
        .Action("MapVerbs", &LoadLevel::MapVerbs)
        .Action("LoadMain", &LoadLevel::LoadMain)
        .Action("Shop", &LoadLevel::Shop)
        .Action("Credit", &LoadLevel::Credit)
        .Action("World1", &LoadLevel::World1)
        .Action("World2", &LoadLevel::World2)
        .Action("Loading", &LoadLevel::Loading);
    constexpr auto loads = LevelLoads(std::make_integer_sequence<int, LOAD_ACTIONS>{});
    // Position is the only link between the two arrays: entry 10 pairs "Load11" with
    // LoadLevelAt<11>. Raising LOAD_ACTIONS without adding names still compiles, but registers the
    // extra loads under empty names.
    for (std::size_t i = 0; i < loads.size(); ++i) type.Action(std::string(LEVEL_LOAD_NAMES[i]), loads[i]);
}

}  // namespace orbita
