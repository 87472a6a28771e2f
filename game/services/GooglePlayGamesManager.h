#pragma once
// The game's side of the platform's game service: signs the player in when its scene starts,
// unlocks the achievements of the ladder that the total score has reached, and opens the
// service's own achievement and leaderboard screens. It forwards to the engine's
// GameServicesClient and never waits for an answer; it ignores every result but the sign-in's,
// which it logs as "True" or "False". With no client plugged in, every operation does nothing.
//
//   GooglePlayGamesManager::Instance()->SelectAchievement(highScore);
//
// Choices of our own:
// - The completion of the sign-in holds only the engine's log, so it may come after the
//   manager, or its whole scene, has gone.
// - The stored score is masked with a mask that is never 0, so the stored field never shows
//   the plain value.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/progress/Singleton.h"
#include "game/services/GPGSIds.h"

namespace engine {
class ComponentRegistry;
class GameServicesClient;
}  // namespace engine

namespace orbita {

class GooglePlayGamesManager : public Singleton<GooglePlayGamesManager> {
public:
    struct Rung {
        int threshold;
        std::string_view achievement;
    };
    // The ladder, walked from the bottom: a total of at least `threshold` reaches `achievement`.
    static constexpr std::array<Rung, 12> ACHIEVEMENT_LADDER = {{
        {15000, GPGSIds::achievement_beginner},
        {40000, GPGSIds::achievement_elementary},
        {100000, GPGSIds::achievement_intermediate_low},
        {200000, GPGSIds::achievement_intermediate_high},
        {300000, GPGSIds::achievement_advanced_low},
        {400000, GPGSIds::achievement_advanced_high},
        {500000, GPGSIds::achievement_proficient_low},
        {600000, GPGSIds::achievement_proficient_high},
        {700000, GPGSIds::achievement_achiever},
        {800000, GPGSIds::achievement_communicator},
        {900000, GPGSIds::achievement_expert},
        {1000000, GPGSIds::achievement_mastery},
    }};

    // The mask of the stored score, and the stored score masked with it.
    std::int32_t key = 0;
    std::int32_t _puntuacion = 0;

    // The last score handed to AddScoreToLeaderboard; each write draws a new mask.
    std::int32_t puntuacion() const;
    void puntuacion(std::int32_t value);

    void Start() override;

    void ActiveGooclePlayGames();
    void SignIn();
    void UnlockAchievement(const std::string& id);
    void IncrementAchievement(const std::string& id, std::int32_t stepsToIncrement);
    void ShowAchievementsUI();
    void AddScoreToLeaderboard(const std::string& leaderboardId, std::int32_t score);
    void ShowLeaderboardsUI();
    // Unlocks every rung that `score` reaches, again those that earlier calls unlocked.
    void SelectAchievement(std::int32_t score);

    static void Register(engine::ComponentRegistry& registry);

private:
    engine::GameServicesClient* Client() const;
};

}  // namespace orbita
