/*
 * Passes the registry to the manager and the two windows, each of which registers its own fields
 * and actions.
 */
#include "game/services/ServicesComponents.h"

#include "game/services/AchievementsWindow.h"
#include "game/services/GooglePlayGamesManager.h"
#include "game/services/LeaderboardWindow.h"

namespace orbita {

void RegisterServicesComponents(engine::ComponentRegistry& registry) {
    GooglePlayGamesManager::Register(registry);
    AchievementsWindow::Register(registry);
    LeaderboardWindow::Register(registry);
}

}  // namespace orbita
