#pragma once
// A game-services client that only records: every call in order, for tests and the headless
// runner. Completions wait in a queue until DeliverPending, as a real service answers on its own
// schedule; sign-in and reports succeed unless switched to fail. A call is recorded when it is
// made, before Activate too, so the record shows whether the game asked before it activated.
//
//   RecordingGameServices services;
//   services.SetSignInSucceeds(false);
//   engine.SetService<GameServicesClient>(&services);
//   ...
//   services.DeliverPending();
//   for (const GameServicesCall& c : services.TakeNew()) { ... }

#include <string_view>

#include "engine/platform/GameServicesClient.h"

namespace engine {

struct GameServicesCall {
    enum class Kind {
        Configure,
        Initialise,
        Activate,
        Authenticate,
        ReportProgress,
        IncrementAchievement,
        ReportScore,
        ShowAchievements,
        ShowLeaderboard
    };
    Kind kind = Kind::Configure;
    // The achievement, or for a score the leaderboard; empty for the other calls.
    std::string id{};
    double progress = 0;
    int steps = 0;
    std::int64_t score = 0;

    bool operator==(const GameServicesCall&) const = default;
};

// "reportAchievement", "reportScore", ...: the names the runner prints.
std::string_view CallName(GameServicesCall::Kind kind);

class RecordingGameServices final : public GameServicesClient {
public:
    GameServicesConfig BuildConfiguration() override;
    void Initialise(const GameServicesConfig& config) override;
    void Activate() override;
    void Authenticate(Completion done) override;
    void ReportProgress(const std::string& achievementId, double progress, Completion done) override;
    void IncrementAchievement(const std::string& achievementId, int steps, Completion done) override;
    void ReportScore(std::int64_t score, const std::string& leaderboardId, Completion done) override;
    void ShowAchievementsUI() override;
    void ShowLeaderboardUI() override;
    void DeliverPending() override { m_pending.DeliverPending(); }

    // What the sign-ins and the reports asked from now on answer.
    void SetSignInSucceeds(bool succeeds) { m_signInSucceeds = succeeds; }
    void SetReportsSucceed(bool succeed) { m_reportsSucceed = succeed; }

    const std::vector<GameServicesCall>& Calls() const { return m_calls; }
    // The calls made since the last TakeNew; the runner's services dump uses this.
    std::vector<GameServicesCall> TakeNew();
    std::size_t PendingCount() const { return m_pending.Size(); }

private:
    void Record(GameServicesCall call) { m_calls.push_back(std::move(call)); }
    void Record(GameServicesCall::Kind kind) {
        GameServicesCall call;
        call.kind = kind;
        Record(std::move(call));
    }

    std::vector<GameServicesCall> m_calls;
    std::size_t m_taken = 0;
    CompletionQueue m_pending;
    bool m_signInSucceeds = true;
    bool m_reportsSucceed = true;
};

}  // namespace engine
