#pragma once
// The desktop service's leaderboard screen, drawn by the game: the best score kept for each
// leaderboard of the local service, and the player's total score. The local service has one
// player, so each board shows one line.

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class LeaderboardWindow : public engine::Component {
public:
    // One row per leaderboard, in the order of their ids; extra rows are hidden.
    std::vector<engine::Ref<engine::Text>> rowTexts;
    // Shown when no score has been reported yet.
    engine::Ref<engine::GameObject> emptyNote;
    engine::Ref<engine::Text> totalText;

    void Start() override;
    void Close();

    static void Register(engine::ComponentRegistry& registry);
};

}  // namespace orbita
