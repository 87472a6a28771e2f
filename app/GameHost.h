#pragma once
// Puts the game together: the engine with every component registered, the settings store and
// the clock. The desktop game and the headless runner share it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/DealtPlay.h"
#include "engine/platform/BrowserOpener.h"
#include "engine/platform/DirectoryLock.h"
#include "engine/platform/FakeClock.h"
#include "engine/platform/GameServicesClient.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/NotificationScheduler.h"
#include "engine/platform/PosixProgramLauncher.h"
#include "engine/platform/RecordingGameServices.h"
#include "engine/platform/RecordingNotifications.h"
#include "engine/platform/ServicesRecord.h"
#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Engine.h"
#include "game/services/ServicesServerClient.h"
#include "replay/LevelRecorder.h"
#include "replay/ReplayKeeper.h"

namespace orbita::app {

class KeptReplayViewer;

struct HostConfig {
    std::optional<std::filesystem::path> dataDir;
    std::uint64_t seed = 1;
    // The headless runner runs on a fake clock that moves with simulated time.
    bool fakeClock = false;
    // The runner records game-services calls and notifications instead of making them real.
    bool recordPlatform = false;
    // Shows the developer's tools on the screens (--dev, ?dev=1).
    bool developerMode = false;
    // The page's own platform: where the game service keeps its record (its storage; else the
    // data folder's file, or nothing recorded), how an address opens (a new tab), and how a
    // notification shows (through the page's worker; it has shown the missed ones when handed
    // over).
    std::function<std::unique_ptr<engine::ServicesRecord>()> servicesRecord{};
    std::function<std::unique_ptr<engine::BrowserOpener>(engine::Log&)> browserOpener{};
    std::function<std::unique_ptr<engine::NotificationScheduler>(engine::SettingsStore&, engine::Log&,
                                                                 const engine::Clock&)>
        notifications{};
    // The game-services server's address (--services, ?services=; else `services` in
    // assets/links.json); none keeps the game to itself.
    std::optional<std::string> servicesUrl{};
    // How requests reach that server: libcurl on the desktop, fetch in the page.
    std::function<std::unique_ptr<engine::HttpClient>()> httpClient{};
    // Where the last play and best win of each level are kept: the page's storage; else the
    // data folder's replays/.
    std::function<std::unique_ptr<replay::ReplayShelf>()> replayShelf{};
};

class GameHost {
public:
    explicit GameHost(const HostConfig& config);
    ~GameHost();

    // The folder of the store and the other saved files: the given one, else the user's.
    static std::filesystem::path DataDir(const HostConfig& config);
    // The launchers lock the data folder before the host opens it; a folder that cannot be
    // locked is still used, with a warning.
    void WarnIfUnlocked(const engine::DirectoryLock& lock);

    engine::Engine& GetEngine() { return *m_engine; }
    engine::SettingsStore& Store() { return *m_store; }
    engine::Clock& GetClock() { return *m_clock; }
    // Null on the desktop, where the clock is the system's.
    engine::FakeClock* Fake() { return m_fake; }
    // The runner's game services, which only record; null on the desktop, which keeps them.
    engine::RecordingGameServices* RecordedServices() { return m_recordedServices; }
    // The runner's notifications, which only record; null on the desktop and in the page, which show them.
    engine::RecordingNotifications* RecordedNotifications() { return m_recordedNotifications; }
    // The client of the services server; null when none is configured.
    orbita::ServicesServerClient* ServicesServer() { return m_server.get(); }

    // Every level played is recorded, and kept when it reaches its end window.
    replay::LevelRecorder& Recorder() { return *m_recorder; }
    replay::ReplayKeeper& Replays() { return *m_replays; }
    // The replays the game asked to watch, waiting for the launcher to play them.
    KeptReplayViewer& Viewer() { return *m_viewer; }

    // The run's seed (--seed), from which the levels' seeds and the bot's source are drawn.
    std::uint64_t RunSeed() const { return m_seed; }
    // One frame of `seconds`; the fake clock moves with it.
    void Step(double seconds);
    bool StartScene(const std::optional<std::string>& scene, const std::optional<int>& buildIndex);

private:
    std::unique_ptr<engine::Clock> m_clock;
    // Before what starts programs through it, so that it outlives them.
    engine::PosixProgramLauncher m_launcher;
    engine::FakeClock* m_fake = nullptr;
    std::unique_ptr<engine::Engine> m_engine;
    std::unique_ptr<engine::SettingsStore> m_store;
    // Declared last so that it goes after the engine, whose components may still call it.
    std::unique_ptr<engine::GameServicesClient> m_services;
    engine::RecordingGameServices* m_recordedServices = nullptr;
    std::unique_ptr<engine::NotificationScheduler> m_notifications;
    engine::RecordingNotifications* m_recordedNotifications = nullptr;

    void PlugInNotifications(const HostConfig& config);
    void PlugInServicesServer(const HostConfig& config);
    // The command line's or the page's address, else `services` in assets/links.json.
    std::optional<std::string> ServicesAddress(const HostConfig& config);
    std::unique_ptr<engine::HttpClient> m_http;
    std::unique_ptr<orbita::ServicesServerClient> m_server;
    void PlugInReplays(const HostConfig& config);
    // The level's seed: its dealt board's when the services client holds one, else a local one.
    std::uint64_t NextLevelSeed(int buildIndex);
    std::uint64_t LocalLevelSeed();
    // The play on a dealt board; none without a services server.
    std::unique_ptr<DealtPlay> m_dealtPlay;
    std::unique_ptr<engine::BrowserOpener> m_browser;
    std::uint64_t m_seed = 1;
    std::uint64_t m_levelsBegun = 0;
    std::unique_ptr<replay::ReplayKeeper> m_replays;
    std::unique_ptr<replay::LevelRecorder> m_recorder;
    std::unique_ptr<KeptReplayViewer> m_viewer;
};

}  // namespace orbita::app
