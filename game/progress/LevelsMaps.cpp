/*
 * Paints one map button from stored progress. Start copies the level index, score and stars into
 * fields, and the three Update methods draw from those copies, so they must run after the reads.
 * PivotMove comes last and, for the button just below the level index, hands its way points to the
 * NavigationManager.
 */
#include "game/progress/LevelsMaps.h"

#include <climits>
#include <string>

#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"
#include "game/progress/NavigationManager.h"
#include "game/progress/Prefs.h"

namespace orbita {

namespace {
void Show(const engine::Ref<engine::GameObject>& o, bool shown) {
    if (engine::GameObject* object = o.Get()) object->SetActive(shown);
}
}  // namespace

void LevelsMaps::Start() {
    const auto& store = Prefs::Of(*this);
    const std::string level = keys::LevelNumber(idButton);
    levelIndex = Prefs::Get(store, keys::LEVEL_INDEX);
    levelScore = store.GetInt(keys::LevelScore(level));
    starsCount = store.GetInt(keys::LevelStar(level));
    UpdateMapLevel();
    UpdateScore();
    UpdateStars();
    PivotMove();
}

void LevelsMaps::LoadLevel() { GetEngine().LoadScene(idButton); }

// With levelIndex 5, buttons 1 to 5 are open and button 6 shows its block.
void LevelsMaps::UpdateMapLevel() {
    // Level 1 is always open.
    const bool open = idButton == 1 || idButton <= levelIndex;
    Show(ButtonBlock, !open);
    Show(ButtonDesblock, open);
}

// The panel needs a later level to be open: with levelIndex 5, buttons 1 to 4 show it and button 5
// doesn't. A score of 0 leaves the text empty.
void LevelsMaps::UpdateScore() {
    Show(ScoreLevel, idButton < levelIndex);
    if (engine::Text* text = ScoreLevelText.Get()) text->SetText(levelScore == 0 ? "" : std::to_string(levelScore));
}

// Each object stands for a whole rating: 2 shows Star2 alone, and 0 hides all three.
void LevelsMaps::UpdateStars() {
    Show(Star1, starsCount == 1);
    Show(Star2, starsCount == 2);
    Show(Star3, starsCount == 3);
}

// With levelIndex 5, only button 4 goes on. The INT_MIN test comes first because the subtraction
// would overflow there.
void LevelsMaps::PivotMove() {
    // Compared without the sum, which would overflow at the top of int.
    if (levelIndex == INT_MIN || levelIndex - 1 != idButton) return;
    NavigationManager::Instance()->WayPointMove(wayPointLevelActual.Get(), wayPointLevelNext.Get(), valueScrollbar);
}

void LevelsMaps::Register(engine::ComponentRegistry& registry) {
    registry.Add<LevelsMaps>("LevelsMaps")
        .Field("ButtonBlock", &LevelsMaps::ButtonBlock)
        .Field("ButtonDesblock", &LevelsMaps::ButtonDesblock)
        .Field("idButton", &LevelsMaps::idButton)
        .Field("Star1", &LevelsMaps::Star1)
        .Field("Star2", &LevelsMaps::Star2)
        .Field("Star3", &LevelsMaps::Star3)
        .Field("ScoreLevel", &LevelsMaps::ScoreLevel)
        .Field("ScoreLevelText", &LevelsMaps::ScoreLevelText)
        .Field("wayPointLevelActual", &LevelsMaps::wayPointLevelActual)
        .Field("wayPointLevelNext", &LevelsMaps::wayPointLevelNext)
        .Field("valueScrollbar", &LevelsMaps::valueScrollbar)
        .Action("LoadLevel", &LevelsMaps::LoadLevel);
}

}  // namespace orbita
