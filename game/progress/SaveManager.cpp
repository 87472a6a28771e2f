/*
 * Keeps progress in the settings store of the component's engine, which is looked up afresh on
 * each call. Lives, score, next level and old level are plain keys that go straight through Prefs,
 * while the configured records go out as JSON text. The record key is read when the component
 * starts, and again whenever Load is called.
 */
#include "game/progress/SaveManager.h"

#include "engine/platform/JsonRecord.h"
#include "game/progress/Prefs.h"

namespace orbita {

void SaveManager::Start() { Load(); }

void SaveManager::Save() {
    nlohmann::json all = nlohmann::json::array();
    for (const auto& record : gameScoreLevel) all.push_back(record);
    Prefs::Set(Prefs::Of(*this), keys::KEY_SAVE, all.dump());
}

void SaveManager::Load() {
    const std::string text = Prefs::Get(Prefs::Of(*this), keys::KEY_SAVE);
    // A missing key also reads as empty text, so a first run ends here with progress unchanged.
    if (text.empty()) return;
    SaveData record;
    // Text that is not one record leaves the progress as it was.
    if (engine::FromJsonText(text, record)) progress = record;
}

void SaveManager::LoadData() {
    // Changes only the first record, and only in memory; nothing reaches the store until Save.
    if (!gameScoreLevel.empty()) gameScoreLevel.front().indexLevel = 0;
}

// Adds to the stored count where SaveScore overwrites: with 3 stored, SaveLife(2) leaves 5.
void SaveManager::SaveLife(int iLife) {
    // A missing "Life" reads 0, so the first gift stores the amount itself.
    Prefs::Add(Prefs::Of(*this), keys::LIFE, iLife);
}

void SaveManager::SaveScore(int score) { Prefs::Set(Prefs::Of(*this), keys::KEY_SCORE, score); }

void SaveManager::SaveLevelNextIndex(int indexLevel) {
    Prefs::Set(Prefs::Of(*this), keys::LEVEL_ACTUAL_INDEX, indexLevel);
}

void SaveManager::SaveLevelOld(std::string name) { Prefs::Set(Prefs::Of(*this), keys::LEVEL_OLD, name); }

int SaveManager::LoadLife() { return Prefs::Get(Prefs::Of(*this), keys::LIFE); }

int SaveManager::LoadScore() { return Prefs::Get(Prefs::Of(*this), keys::KEY_SCORE); }

int SaveManager::LoadLevelNextIndex() {
    auto& store = Prefs::Of(*this);
    // Has is asked first because a missing key would read 0: a new player gets 1, while a stored 0
    // comes back as 0.
    return Prefs::Has(store, keys::LEVEL_ACTUAL_INDEX) ? Prefs::Get(store, keys::LEVEL_ACTUAL_INDEX) : 1;
}

std::string SaveManager::LoadLevelOld() { return Prefs::Get(Prefs::Of(*this), keys::LEVEL_OLD); }

void SaveManager::Register(engine::ComponentRegistry& registry) {
    registry.Add<SaveManager>("SaveManager")
        .Field("gameScoreLevel", &SaveManager::gameScoreLevel)
        .Action("Save", &SaveManager::Save)
        .Action("Load", &SaveManager::Load)
        .Action("LoadData", &SaveManager::LoadData)
        .Action("SaveLife", &SaveManager::SaveLife)
        .Action("SaveScore", &SaveManager::SaveScore)
        .Action("SaveLevelNextIndex", &SaveManager::SaveLevelNextIndex)
        .Action("SaveLevelOld", &SaveManager::SaveLevelOld);
}

}  // namespace orbita
