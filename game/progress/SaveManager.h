#pragma once
// Wraps a few progress keys and the JSON record kept under "KeySave".

#include <optional>
#include <string>
#include <vector>

#include "game/progress/SaveData.h"
#include "game/progress/Singleton.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class SaveManager : public Singleton<SaveManager> {
public:
    // The record last read from "KeySave"; empty until a non-empty text has been read.
    std::optional<SaveData> progress;
    // Scene configuration: the records Save writes.
    std::vector<SaveData> gameScoreLevel;

    void Start() override;

    void Save();
    void Load();
    void LoadData();
    void SaveLife(int iLife);
    void SaveScore(int score);
    void SaveLevelNextIndex(int indexLevel);
    void SaveLevelOld(std::string name);
    int LoadLife();
    int LoadScore();
    int LoadLevelNextIndex();
    std::string LoadLevelOld();

    static void Register(engine::ComponentRegistry& registry);
};

}  // namespace orbita
