#include "app/GameHost.h"

#include <cstdlib>
#include <random>

#include "app/KeptReplayViewer.h"
#include "engine/core/Log.h"
#include "engine/data/AssetLibrary.h"
#include "engine/platform/DesktopNotifications.h"
#include "engine/platform/FileServicesRecord.h"
#include "engine/platform/LocalGameServices.h"
#include "engine/platform/SystemClock.h"
#include "engine/platform/XdgBrowserOpener.h"
#include "replay/FolderReplayShelf.h"
#include "replay/GameEngine.h"
#include "replay/ReplayFile.h"

namespace orbita::app {

namespace {
std::filesystem::path AssetsDir() { return replay::DefaultAssetsDir(); }
}  // namespace

GameHost::GameHost(const HostConfig& config) {
    auto system = std::make_unique<engine::SystemClock>();
    if (config.fakeClock) {
        auto fake = std::make_unique<engine::FakeClock>(system->UtcTicks(), system->OffsetMinutes(),
                                                        system->DecimalSeparator());
        m_fake = fake.get();
        m_clock = std::move(fake);
    } else {
        m_clock = std::move(system);
    }
    m_engine = replay::MakeGameEngine(
        engine::EngineConfig{.assetsDir = AssetsDir(), .seed = config.seed, .developerMode = config.developerMode});
    m_store = engine::SettingsStore::Open(DataDir(config), m_engine->GetLog(), *m_clock);
    m_engine->SetService<engine::SettingsStore>(m_store.get());
    m_engine->SetService<engine::Clock>(m_clock.get());
    // Every write of a finished frame is committed before the next frame begins.
    m_engine->AddEndOfFrameHook([store = m_store.get()] { store->CommitFrame(); });
    // The runner records the game-services calls; the desktop keeps the achievements in the data
    // folder, the page in its storage.
    if (config.recordPlatform && !config.servicesRecord) {
        auto recording = std::make_unique<engine::RecordingGameServices>();
        m_recordedServices = recording.get();
        m_services = std::move(recording);
    } else {
        auto record = config.servicesRecord ? config.servicesRecord()
                                            : std::make_unique<engine::FileServicesRecord>(DataDir(config));
        auto local = std::make_unique<engine::LocalGameServices>(std::move(record), m_engine->GetLog(), *m_clock);
        // The service's screens are the game's own, laid over whatever scene is showing.
        local->SetScreenOpener([engine = m_engine.get()](engine::LocalGameServices::Screen screen) {
            const bool achievements = screen == engine::LocalGameServices::Screen::Achievements;
            engine->Instantiate(achievements ? "AchievementsScreen" : "LeaderboardScreen", {});
        });
        m_engine->SetService<engine::LocalGameServices>(local.get());
        m_services = std::move(local);
    }
    m_engine->SetService<engine::GameServicesClient>(m_services.get());
    // The runner never starts a browser; it keeps the pages it was asked to open.
    if (config.browserOpener) {
        m_browser = config.browserOpener(m_engine->GetLog());
    } else if (config.fakeClock) {
        m_browser = std::make_unique<engine::RecordingBrowserOpener>();
    } else {
        m_browser = std::make_unique<engine::XdgBrowserOpener>(m_engine->GetLog(), m_launcher);
    }
    m_engine->SetService<engine::BrowserOpener>(m_browser.get());
    // The service answers at the end of the frame in which it was asked.
    m_engine->AddEndOfFrameHook([services = m_services.get()] { services->DeliverPending(); });
    PlugInNotifications(config);
    PlugInServicesServer(config);
    PlugInReplays(config);
}

void GameHost::PlugInReplays(const HostConfig& config) {
    m_seed = config.seed;
    auto shelf = config.replayShelf ? config.replayShelf()
                                    : std::make_unique<replay::FolderReplayShelf>(DataDir(config) / "replays");
    m_replays = std::make_unique<replay::ReplayKeeper>(std::move(shelf), *m_engine);
    m_recorder = std::make_unique<replay::LevelRecorder>(*m_engine, *m_clock, *m_store);
    m_recorder->AddFinished([keeper = m_replays.get()](const replay::Replay& r) { keeper->Keep(r); });
    if (m_dealtPlay)
        m_recorder->AddFinished([dealt = m_dealtPlay.get()](const replay::Replay& r) { dealt->Finished(r); });
    m_recorder->BeginEachLevel([this](int buildIndex) { return NextLevelSeed(buildIndex); });
    m_viewer = std::make_unique<KeptReplayViewer>(*m_replays);
    m_engine->SetService<engine::ReplayViewer>(m_viewer.get());
}

std::optional<std::string> GameHost::ServicesAddress(const HostConfig& config) {
    if (config.servicesUrl) return config.servicesUrl;
    // A build for players names its server in the game's data; ours names none.
    std::string error;
    const auto links = m_engine->Assets().ReadJson("links.json", error);
    if (!links || !links->is_object() || !links->contains("services")) return std::nullopt;
    const auto& url = (*links)["services"];
    if (url.is_string()) return url.get<std::string>();
    m_engine->GetLog().Warning("links.json: \"services\" is not a text; no server is used");
    return std::nullopt;
}

void GameHost::PlugInServicesServer(const HostConfig& config) {
    if (!config.httpClient) return;
    const auto address = ServicesAddress(config);
    if (!address) return;
    if (!ServicesServerClient::IsServerAddress(*address)) {
        m_engine->GetLog().Warning("Services: " + engine::QuoteForLog(*address) +
                                   " is not an http or https address without a path; no server is used");
        return;
    }
    m_http = config.httpClient();
    // A name the player would take without typing: a pilot's call sign.
    auto drawName = [] {
        std::random_device device;
        return "Piloto " + std::to_string(1000 + device() % 9000);
    };
    // A full queue gives up a lost play before a win; a replay that cannot be read is no win.
    auto isWin = [](const std::string& replay) {
        std::string error;
        const auto read = replay::ReplayFile::Read(replay, error);
        return read && read->result.won;
    };
    // The server deals boards only for the game's levels: "Level N" at build index N.
    auto isLevel = [engine = m_engine.get()](int level) {
        return engine->SceneNameAt(level) == "Level " + std::to_string(level);
    };
    m_server = std::make_unique<ServicesServerClient>(
        ServicesServerConfig{.baseUrl = *address, .drawName = drawName, .isWin = isWin, .isLevel = isLevel}, *m_http,
        *m_store, m_engine->GetLog());
    m_dealtPlay = std::make_unique<DealtPlay>(*m_server);
    m_server->SetAttemptOver([dealt = m_dealtPlay.get()] { dealt->Over(); });
    // What the server has verified unlocks the same achievements on the game's own screens.
    m_server->SetAchievementSink(
        [services = m_services.get()](const std::string& id) { services->ReportProgress(id, 100.0, nullptr); });
    m_engine->SetService<ServicesServerClient>(m_server.get());
    m_engine->SetService<engine::ReplaySubmitter>(m_server.get());
    m_engine->AddEndOfFrameHook([server = m_server.get(), engine = m_engine.get()] {
        server->Update(engine->GetTime().UnscaledDeltaSeconds());
    });
}

void GameHost::PlugInNotifications(const HostConfig& config) {
    if (config.notifications) {
        m_notifications = config.notifications(*m_store, m_engine->GetLog(), *m_clock);
        m_engine->SetService<engine::NotificationScheduler>(m_notifications.get());
        return;
    }
    // A notification timed on a clock that a script sets cannot be put on the real desktop.
    const bool record = config.recordPlatform || config.fakeClock;
    const char* setting = std::getenv("ORBITA_NOTIFICATIONS");
    const bool off = setting && std::string_view(setting) == "off";
    if (record || off) {
        if (off) m_engine->GetLog().Line("Notifications: off (ORBITA_NOTIFICATIONS=off)");
        auto recording = std::make_unique<engine::RecordingNotifications>();
        m_recordedNotifications = recording.get();
        m_notifications = std::move(recording);
    } else {
        auto desktop = std::make_unique<engine::DesktopNotifications>(*m_store, m_engine->GetLog(), *m_clock,
                                                                      AssetsDir() / "icons", m_launcher);
        desktop->ShowMissed();
        m_notifications = std::move(desktop);
    }
    m_engine->SetService<engine::NotificationScheduler>(m_notifications.get());
}

std::filesystem::path GameHost::DataDir(const HostConfig& config) {
    return config.dataDir.value_or(engine::SettingsStore::DefaultDirectory());
}

void GameHost::WarnIfUnlocked(const engine::DirectoryLock& lock) {
    // A store in memory has warned already, and leaves nothing to write over.
    if (lock.GetState() != engine::DirectoryLock::State::Unavailable || m_store->Path().empty()) return;
    m_engine->GetLog().Warning("Data folder: " + lock.Problem() +
                               "; another game on this folder could write over this one's progress");
}

GameHost::~GameHost() {
    // A loss whose window showed is the attempt's end, and is reported.
    if (m_dealtPlay) m_dealtPlay->Over();
    m_recorder.reset();
    // Scenes go first: their components may still write to the store as they are destroyed.
    m_engine.reset();
    m_server.reset();
    m_http.reset();
    m_notifications.reset();
    m_store.reset();
}

void GameHost::Step(double seconds) {
    if (m_fake) m_fake->Advance(seconds);
    m_engine->Step(seconds);
    m_recorder->AfterFrame();
    // The level was left (a win ends the recording too, and was submitted at once).
    if (m_dealtPlay && !m_recorder->IsRecording()) m_dealtPlay->Over();
}

std::uint64_t GameHost::NextLevelSeed(int buildIndex) {
    // Counted for every level begun, so that the local seeds are the same with a server or not.
    const std::uint64_t local = LocalLevelSeed();
    if (!m_dealtPlay) return local;
    return m_dealtPlay->Begin(buildIndex).value_or(local);
}

std::uint64_t GameHost::LocalLevelSeed() {
    // Each level's seed from the run's and the count of levels begun, so that a run with a seed
    // deals the same levels, and no draw is taken from the game's source for it.
    // The first level of a run plays with the run's own seed, as it always has.
    if (m_levelsBegun++ == 0) return m_seed;
    std::uint64_t z = m_seed + m_levelsBegun * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

bool GameHost::StartScene(const std::optional<std::string>& scene, const std::optional<int>& buildIndex) {
    const bool loaded = scene ? m_engine->LoadSceneNow(*scene) : m_engine->LoadSceneNow(buildIndex.value_or(0));
    // A level to start in is recorded from here, as one loaded later is after its frame.
    if (loaded) m_recorder->AfterFrame();
    return loaded;
}

}  // namespace orbita::app
