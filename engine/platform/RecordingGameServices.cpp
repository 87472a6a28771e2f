/*
 * Appends each call to one list and leaves the answering to a queue. A call that takes a
 * completion is recorded first, then its completion is queued with the success setting of that
 * moment, so sign-ins and reports can be made to fail separately. TakeNew reads the list through a
 * moving mark and leaves the full history in place.
 */
#include "engine/platform/RecordingGameServices.h"

namespace engine {

using Kind = GameServicesCall::Kind;

std::string_view CallName(Kind kind) {
    // Without a default label, a compiler that checks enum switches can point out a kind added
    // later; the return below covers values outside the enum.
    switch (kind) {
        case Kind::Configure: return "configure";
        case Kind::Initialise: return "initialise";
        case Kind::Activate: return "activate";
        case Kind::Authenticate: return "authenticate";
        case Kind::ReportProgress: return "reportAchievement";
        case Kind::IncrementAchievement: return "incrementAchievement";
        case Kind::ReportScore: return "reportScore";
        case Kind::ShowAchievements: return "showAchievements";
        case Kind::ShowLeaderboard: return "showLeaderboard";
    }
    return "unknown";
}

GameServicesConfig RecordingGameServices::BuildConfiguration() {
    Record(Kind::Configure);
    return {};
}

void RecordingGameServices::Initialise(const GameServicesConfig&) { Record(Kind::Initialise); }

void RecordingGameServices::Activate() { Record(Kind::Activate); }

void RecordingGameServices::Authenticate(Completion done) {
    Record(Kind::Authenticate);
    m_pending.Push(std::move(done), m_signInSucceeds);
}

void RecordingGameServices::ReportProgress(const std::string& achievementId, double progress, Completion done) {
    Record({.kind = Kind::ReportProgress, .id = achievementId, .progress = progress});
    m_pending.Push(std::move(done), m_reportsSucceed);
}

void RecordingGameServices::IncrementAchievement(const std::string& achievementId, int steps, Completion done) {
    Record({.kind = Kind::IncrementAchievement, .id = achievementId, .steps = steps});
    m_pending.Push(std::move(done), m_reportsSucceed);
}

void RecordingGameServices::ReportScore(std::int64_t score, const std::string& leaderboardId, Completion done) {
    Record({.kind = Kind::ReportScore, .id = leaderboardId, .score = score});
    m_pending.Push(std::move(done), m_reportsSucceed);
}

void RecordingGameServices::ShowAchievementsUI() { Record(Kind::ShowAchievements); }

void RecordingGameServices::ShowLeaderboardUI() { Record(Kind::ShowLeaderboard); }

std::vector<GameServicesCall> RecordingGameServices::TakeNew() {
    // With five calls recorded and the mark at 3, this copies the last two and the mark moves to
    // 5; taking again at once gives an empty list. The list only grows, so the mark cannot pass
    // its end.
    std::vector<GameServicesCall> fresh(m_calls.begin() + static_cast<std::ptrdiff_t>(m_taken), m_calls.end());
    m_taken = m_calls.size();
    return fresh;
}

}  // namespace engine
