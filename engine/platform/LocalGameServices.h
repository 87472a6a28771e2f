#pragma once
// The desktop's game service: the player is always signed in, and the unlocked achievements,
// the steps of incremental ones and the best score of each leaderboard are kept in
// `achievements.json` in the data folder. Completions are queued for DeliverPending.
//
//   LocalGameServices services(dataDir, log, clock);
//   services.Activate();
//   services.ReportProgress("achievement_beginner", 100.0, nullptr);
//   services.IsUnlocked("achievement_beginner");  // true, and so in the next run
//
// The achievements and leaderboard screens are drawn by whoever the host names with
// SetScreenOpener (the desktop opens the game's own screens); without one, a warning says so.
//
// The file is replaced whole on every change (written beside it, then renamed over it), so a
// crash leaves the old or the new file, never half of one. A file that is not ours or not
// well formed is moved aside to `achievements.json.damaged-<UTC stamp>` with one warning, and the
// service starts empty; a file that cannot be read is left alone and nothing is written over it.
// Calls made before Activate wait, in order, and are carried out when it comes. Ids that are not
// 1 to 200 visible ASCII characters are refused: their completion gets false and nothing is kept.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "engine/platform/GameServicesClient.h"
#include "engine/platform/ServicesRecord.h"

namespace engine {

class Clock;
class Log;

class LocalGameServices final : public GameServicesClient {
public:
    static constexpr std::size_t MAX_ID_LENGTH = 200;
    // A bigger file cannot be one that we wrote.
    static constexpr std::uintmax_t MAX_FILE_BYTES = 1 << 20;

    // Reads `dir`/achievements.json; `log` and `clock` must outlive the service.
    LocalGameServices(std::filesystem::path dir, Log& log, const Clock& clock);
    // Keeps its record where `record` says (the page: its storage).
    LocalGameServices(std::unique_ptr<ServicesRecord> record, Log& log, const Clock& clock);

    GameServicesConfig BuildConfiguration() override { return {}; }
    void Initialise(const GameServicesConfig&) override {}
    void Activate() override;
    void Authenticate(Completion done) override;
    // Progress from 0 to 100 is accepted; 100 or more unlocks.
    void ReportProgress(const std::string& achievementId, double progress, Completion done) override;
    // A positive number of steps, added up to the largest int.
    void IncrementAchievement(const std::string& achievementId, int steps, Completion done) override;
    // Keeps the higher score.
    void ReportScore(std::int64_t score, const std::string& leaderboardId, Completion done) override;
    void ShowAchievementsUI() override;
    void ShowLeaderboardUI() override;
    void DeliverPending() override { m_pending.DeliverPending(); }

    enum class Screen { Achievements, Leaderboard };
    void SetScreenOpener(std::function<void(Screen)> opener) { m_screenOpener = std::move(opener); }

    bool IsUnlocked(std::string_view achievementId) const;
    int StepsOf(std::string_view achievementId) const;
    std::optional<std::int64_t> BestScore(std::string_view leaderboardId) const;
    const std::map<std::string, std::int64_t, std::less<>>& BestScores() const { return m_bestScores; }
    // Where the record lives, for the log and the tests.
    std::string Where() const { return m_record->Where(); }

private:
    void Load();
    bool Accepts(const std::string& id, Completion& done);
    void KeepForActivation(std::function<void()> call) { m_early.push_back(std::move(call)); }
    // Writes the whole file; false (with a warning on the first failure in a row) when it fails.
    bool Save();

    std::unique_ptr<ServicesRecord> m_record;
    Log& m_log;
    const Clock& m_clock;
    std::set<std::string, std::less<>> m_unlocked;
    std::map<std::string, int, std::less<>> m_steps;
    std::map<std::string, std::int64_t, std::less<>> m_bestScores;
    CompletionQueue m_pending;
    bool m_active = false;
    // What was asked before Activate.
    std::vector<std::function<void()>> m_early;
    // False when the record could not be read, so it must not be replaced.
    bool m_writable = true;
    bool m_warnedWrite = false;
    std::function<void(Screen)> m_screenOpener;
};

}  // namespace engine
