/*
 * Tells the component registry which fields scene data may fill and which actions it may call on
 * the score manager, the goals and the game manager. The score manager and the goals are described
 * here in full, while GameManager brings its own Register function. The quoted strings are the
 * names scenes use, so renaming a C++ member is harmless as long as its string stays the same.
 */
#include "game/level/LevelComponents.h"

#include "engine/data/ComponentRegistry.h"
#include "game/level/CollectionGoal.h"
#include "game/level/LevelGoal.h"
#include "game/level/LevelGoalCollected.h"
#include "game/level/LevelGoalScored.h"
#include "game/level/LevelGoalTimed.h"
#include "game/level/GameManager.h"
#include "game/level/ScoreManager.h"

namespace orbita {

namespace {

void RegisterScoreManager(engine::ComponentRegistry& registry) {
    registry.Add<ScoreManager>("ScoreManager")
        .Field("highScoreText", &ScoreManager::highScoreText)
        .Field("scoreText", &ScoreManager::scoreText)
        .Field("countTime", &ScoreManager::countTime)
        .Field("scoreCoinText", &ScoreManager::scoreCoinText)
        .Field("scoreEnergyText", &ScoreManager::scoreEnergyText)
        .Field("lifeHearth", &ScoreManager::lifeHearth)
        .Action("AddScore", &ScoreManager::AddScore)
        .Action("UpdateScoreText", &ScoreManager::UpdateScoreText)
        .Action("UpdateHighScoreText", &ScoreManager::UpdateHighScoreText)
        .Action("UpdateScoreCoin", &ScoreManager::UpdateScoreCoin)
        .Action("UpdateScoreEnergy", &ScoreManager::UpdateScoreEnergy)
        .Action("UpdateScoreHearthText", &ScoreManager::UpdateScoreHearthText)
        .Action("SetHighScore", &ScoreManager::SetHighScore)
        .Action("ShowHighScore", &ScoreManager::ShowHighScore)
        .Action("AddFreeEnergy", &ScoreManager::AddFreeEnergy)
        .Action("Add03Energy", &ScoreManager::Add03Energy)
        .Action("AddCoin", &ScoreManager::AddCoin);
}

void RegisterGoals(engine::ComponentRegistry& registry) {
    // Abstract: scenes name one of the three goal classes, which take these fields and actions.
    registry.Add<LevelGoal>("LevelGoal")
        .Field("scoreGoals", &LevelGoal::scoreGoals)
        .Field("movesLeft", &LevelGoal::movesLeft)
        .Field("timeLeft", &LevelGoal::timeLeft)
        .Field("levelCounter", &LevelGoal::levelCounter)
        .Field("moveText", &LevelGoal::moveText)
        .Action("Init", &LevelGoal::Init)
        .Action("UpdateScoreStars", &LevelGoal::UpdateScoreStars)
        .Action("StartCountdown", &LevelGoal::StartCountdown)
        .Action("AddTime", &LevelGoal::AddTime)
        .Action("AddMove", &LevelGoal::AddMove);
    // Fetched only after LevelGoal has been added above, since the derived goals take their shared
    // fields and actions from this entry. The reference is used until the last registration below,
    // so the entry must stay in place while others are added.
    const engine::TypeInfo& base = registry.Get("LevelGoal");
    registry.Add<LevelGoalScored>("LevelGoalScored").Base(base);
    registry.Add<LevelGoalTimed>("LevelGoalTimed").Base(base);
    // A plain component rather than a level goal, so it gets no base: it describes one kind of
    // piece, and a LevelGoalCollected refers to such goals through its collectionGoals list.
    registry.Add<CollectionGoal>("CollectionGoal")
        .Field("templateToCollect", &CollectionGoal::templateToCollect)
        .Field("numberToCollect", &CollectionGoal::numberToCollect)
        .Field("timeSecondsLeft", &CollectionGoal::timeSecondsLeft)
        .Action("NumberToCollect", &CollectionGoal::NumberToCollect);
    registry.Add<LevelGoalCollected>("LevelGoalCollected")
        .Base(base)
        .Field("collectionGoals", &LevelGoalCollected::collectionGoals)
        .Action("UpdateUI", &LevelGoalCollected::UpdateUI);
}

}  // namespace

// The order within RegisterGoals matters, but these three calls do not use one another's entries.
void RegisterLevelComponents(engine::ComponentRegistry& registry) {
    RegisterScoreManager(registry);
    RegisterGoals(registry);
    GameManager::Register(registry);
}

}  // namespace orbita
