#pragma once
// The client of the platform's game service: sign-in, achievements, leaderboards and the
// service's own screens. The game only calls it and never depends on an answer; the app plugs
// one in as an engine service (RecordingGameServices headless and in tests, LocalGameServices
// on the desktop).
//
//   auto* client = engine.GetService<GameServicesClient>();
//   client->Initialise(client->BuildConfiguration());
//   client->Activate();
//   client->Authenticate([&log](bool) { log.Line("signed in"); });
//
// Completions run on the main thread, always after the call that asked for them has returned:
// the client queues them and runs them when the host calls DeliverPending (once per frame).
// Each completion runs exactly once, unless the client is destroyed first.
//
// A client keeps the calls made before Activate and carries them out, in order, when it comes:
// a report that comes before the activation is never lost.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// The settings a client starts with. The game takes every one at its default, and neither of our
// clients has a setting yet; the value still travels so that a client with settings fits.
struct GameServicesConfig {};

class GameServicesClient {
public:
    // Receives whether the service did what was asked.
    using Completion = std::function<void(bool)>;

    virtual ~GameServicesClient() = default;

    virtual GameServicesConfig BuildConfiguration() = 0;
    virtual void Initialise(const GameServicesConfig& config) = 0;
    // From now on the calls below go to this service, the kept early ones first.
    virtual void Activate() = 0;
    virtual void Authenticate(Completion done) = 0;
    // 100 unlocks the achievement; reporting an unlocked one again changes nothing.
    virtual void ReportProgress(const std::string& achievementId, double progress, Completion done) = 0;
    virtual void IncrementAchievement(const std::string& achievementId, int steps, Completion done) = 0;
    virtual void ReportScore(std::int64_t score, const std::string& leaderboardId, Completion done) = 0;
    // The service draws these over the game.
    virtual void ShowAchievementsUI() = 0;
    virtual void ShowLeaderboardUI() = 0;

    // Runs the completions queued before this call; those queued while it runs wait for the next.
    virtual void DeliverPending() = 0;
};

// The queue behind DeliverPending for clients that have no schedule of their own.
class CompletionQueue {
public:
    void Push(GameServicesClient::Completion done, bool success) {
        if (done) m_pending.emplace_back(std::move(done), success);
    }
    void DeliverPending() {
        // A completion may make another call, and so queue again, while the batch runs.
        std::vector<std::pair<GameServicesClient::Completion, bool>> batch;
        batch.swap(m_pending);
        for (auto& [done, success] : batch) done(success);
    }
    std::size_t Size() const { return m_pending.size(); }

private:
    std::vector<std::pair<GameServicesClient::Completion, bool>> m_pending;
};

}  // namespace engine
