/*
 * Passes the game's scores and achievements on to the service client, which is looked up again for
 * each operation. Starting leads through configuration and activation to the sign-in, and the
 * other operations do not check whether that succeeded. The last score is held in two fields that
 * make sense only together, but it goes to the client unmasked.
 */
#include "game/services/GooglePlayGamesManager.h"

#include <limits>

#include "engine/data/ComponentRegistry.h"
#include "engine/platform/GameServicesClient.h"

namespace orbita {

namespace {
// Results are never checked: the game plays on the same with or without the service.
void Ignore(bool) {}
}  // namespace

// XOR with the same mask undoes the masking: 100 under mask 7 is stored as 99, and 99 ^ 7 gives
// 100 again. Before the first write both fields are 0, so this reads 0.
std::int32_t GooglePlayGamesManager::puntuacion() const { return _puntuacion ^ key; }

void GooglePlayGamesManager::puntuacion(std::int32_t value) {
    engine::Random& random = GetEngine().GetRandom();
    std::int32_t mask = 0;
    // Takes at least one draw from the engine's own generator, so each score written also moves
    // that generator on.
    while (mask == 0) {
        mask = random.Range(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    }
    // The mask and the masked value must change together; replacing one alone would make the
    // getter return a wrong score.
    key = mask;
    _puntuacion = value ^ mask;
}

engine::GameServicesClient* GooglePlayGamesManager::Client() const {
    return GetEngine().GetService<engine::GameServicesClient>();
}

void GooglePlayGamesManager::Start() { ActiveGooclePlayGames(); }

void GooglePlayGamesManager::ActiveGooclePlayGames() {
    engine::GameServicesClient* client = Client();
    if (!client) return;
    client->Initialise(client->BuildConfiguration());
    client->Activate();
    SignIn();
}

void GooglePlayGamesManager::SignIn() {
    engine::GameServicesClient* client = Client();
    if (!client) return;
    // The log outlives every scene, so the answer may come after this manager has gone.
    client->Authenticate([log = &GetEngine().GetLog()](bool success) { log->Line(success ? "True" : "False"); });
}

void GooglePlayGamesManager::UnlockAchievement(const std::string& id) {
    if (engine::GameServicesClient* client = Client()) client->ReportProgress(id, 100.0, Ignore);
}

void GooglePlayGamesManager::IncrementAchievement(const std::string& id, std::int32_t stepsToIncrement) {
    if (engine::GameServicesClient* client = Client()) client->IncrementAchievement(id, stepsToIncrement, Ignore);
}

void GooglePlayGamesManager::ShowAchievementsUI() {
    if (engine::GameServicesClient* client = Client()) client->ShowAchievementsUI();
}

void GooglePlayGamesManager::AddScoreToLeaderboard(const std::string& leaderboardId, std::int32_t score) {
    // Recorded before the client is looked up, so puntuacion() returns this score even when there
    // is no service.
    puntuacion(score);
    if (engine::GameServicesClient* client = Client()) client->ReportScore(score, leaderboardId, Ignore);
}

void GooglePlayGamesManager::ShowLeaderboardsUI() {
    if (engine::GameServicesClient* client = Client()) client->ShowLeaderboardUI();
}

void GooglePlayGamesManager::SelectAchievement(std::int32_t score) {
    for (const Rung& rung : ACHIEVEMENT_LADDER) {
        // Stopping here relies on thresholds that rise along the ladder: 120000 passes 15000,
        // 40000 and 100000, then ends at 200000 after three unlocks. A rung out of order could cut
        // off later ones that the score has reached.
        if (score < rung.threshold) return;
        UnlockAchievement(std::string(rung.achievement));
    }
}

void GooglePlayGamesManager::Register(engine::ComponentRegistry& registry) {
    registry.Add<GooglePlayGamesManager>("GooglePlayGamesManager")
        .Action("ShowAchievementsUI", &GooglePlayGamesManager::ShowAchievementsUI)
        .Action("ShowLeaderboardsUI", &GooglePlayGamesManager::ShowLeaderboardsUI)
        .Action("SelectAchievement", &GooglePlayGamesManager::SelectAchievement)
        .Action("UnlockAchievement", &GooglePlayGamesManager::UnlockAchievement);
}

}  // namespace orbita
