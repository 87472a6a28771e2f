#include "app/Desktop.h"

#include <fstream>
#include <iostream>
#include <random>

#include "app/GameHost.h"
#include "app/KeptReplayViewer.h"
#include "app/ReplayWindow.h"
#include "app/ScriptRunner.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/FixedStep.h"
#include "engine/platform/CurlHttpClient.h"
#include "engine/platform/DirectoryLock.h"

namespace orbita::app {

namespace {

// Plays what the game asked to watch in this window, then hands the window back to the game
// as it was; true when the window was closed meanwhile.
bool WatchAsked(GameHost& host, engine::SdlBackend& backend, long frames) {
    const auto asked = host.Viewer().TakeAsked();
    if (!asked) return false;
    bool closed = false;
    std::string error;
    const long shown = WatchInWindow(*asked, backend, frames, closed, error);
    auto& log = host.GetEngine().GetLog();
    if (!error.empty()) {
        log.Warning("Replay refused: " + error);
    } else {
        log.Line("Replay: watched for " + std::to_string(shown) + " frames; back to the game");
    }
    return closed;
}

}  // namespace

int RunDesktop(const Options& options, long frames) {
    const HostConfig config{.dataDir = options.dataDir,
                            .seed = options.seedGiven ? options.seed : std::random_device{}(),
                            // A script drives the window at the fixed step, on a clock it may set.
                            .fakeClock = options.script.has_value(),
                            .developerMode = options.developer,
                            .servicesUrl = options.services,
                            .httpClient = [] { return std::make_unique<engine::CurlHttpClient>(); }};
    // Two games on one data folder would each write over the other's progress.
    engine::DirectoryLock lock(GameHost::DataDir(config));
    if (lock.GetState() == engine::DirectoryLock::State::InUse) {
        std::cerr << "orbita: another game is running with this data folder (" << lock.Problem()
                  << "); close it first, or give --data-dir another folder\n";
        return 1;
    }
    GameHost host(config);
    auto& engine = host.GetEngine();
    host.WarnIfUnlocked(lock);
    const engine::Vec2 viewport = options.screen ? engine::Vec2{static_cast<float>(options.screen->first),
                                                                static_cast<float>(options.screen->second)}
                                                 : engine::Vec2{engine::Screen::WIDTH, engine::Screen::DESIGN_HEIGHT};
    engine::SdlBackend backend(engine.Assets(), engine.GetLog(), "Orbita", viewport);
    // The first screen is laid out for the window's shape, not the default's.
    backend.PollEvents(engine.GetInput());
    if (!backend.IsOpen()) {
        std::cerr << "orbita: no window could be opened\n";
        return 1;
    }
    engine.GetAudio().SetOutput(backend.Audio());
    if (!host.StartScene(options.scene, options.buildIndex)) {
        std::cerr << "orbita: the start scene could not be loaded: " << engine.GetLog().Entries().back().text << '\n';
        return 1;
    }
    engine::DrawList frame;
    if (options.script) {
        // A script drives the window at the fixed step, for demonstrations and screenshots.
        std::ifstream script(*options.script);
        ScriptRunner runner(host, std::cout);
        runner.SetAfterFrame([&] {
            backend.PollEvents(engine.GetInput());
            engine.BuildDrawList(frame);
            backend.Present(frame);
        });
        if (!script || !runner.Run(script)) {
            std::cerr << "orbita: the script stopped early\n";
            return 2;
        }
        if (frames < 0) frames = 0;
    }
    engine::FixedStep steps;
    for (long n = 0; frames < 0 || n < frames; ++n) {
        backend.PollEvents(engine.GetInput());
        for (int k = steps.Take(backend.FrameSeconds()); k > 0; --k) host.Step(engine::FixedStep::SECONDS);
        engine.BuildDrawList(frame);
        backend.Present(frame);
        if (WatchAsked(host, backend, frames < 0 ? -1 : frames - n)) break;
        // Back on a screen with nothing behind it (the start screen) closes the game.
        if (engine.GetInput().QuitRequested() || engine.GetInput().TakeBackLeaves()) break;
    }
    if (options.screenshot && !backend.SaveScreenshot(*options.screenshot)) {
        std::cerr << "orbita: could not save " << options.screenshot->string() << '\n';
    }
    return 0;
}

}  // namespace orbita::app
