// Orbita: the desktop game, and with --headless the runner that plays scripts and bots. Built
// twice: `orbita`, which runs the runner and hands a window's run to `orbita-desktop`, and
// `orbita-desktop` (ORBITA_WINDOW), which has the window.

#include <fstream>
#include <iostream>

#include "app/Autoplay.h"
#include "app/GameHost.h"
#include "app/JsonLine.h"
#include "app/Options.h"
#include "app/ReplayRun.h"
#include "app/ScriptRunner.h"
#if defined(ORBITA_WINDOW)
#include "app/Desktop.h"
#include "app/ReplayWindow.h"
#else
#include "app/WindowLauncher.h"
#endif
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/platform/CurlHttpClient.h"
#include "engine/platform/DirectoryLock.h"
#include "replay/Replay.h"

using namespace orbita::app;
namespace replay = orbita::replay;

namespace {

// An explicit frame count wins over seconds, and -1 means neither was given. Adding 0.5 before the
// cast, which truncates, rounds to the nearest step: a quotient of 89.9999 gives 90 frames, where
// the bare cast would give 89.
long FramesToRun(const Options& o) {
    if (o.frames) return *o.frames;
    if (o.seconds) return static_cast<long>(*o.seconds / engine::HeadlessBackend::FIXED_STEP + 0.5);
    return -1;
}

int RunAutoplay(const Options& o, GameHost& host, ScriptRunner& runner) {
    std::optional<replay::Replay> played;
    // Hooked up before the bot runs, since the play finishes inside Run. Each finished play
    // overwrites the one before, so the last one is what gets written.
    if (o.record) host.Recorder().AddFinished([&](const replay::Replay& r) { played = r; });
    const int status = Autoplay(host, runner, o.seed, std::cout,
                                o.bot == "greedy" ? Autoplay::Choice::Greedy : Autoplay::Choice::Random)
                           .Run();
    // A bot run that fails keeps its own exit status, and no replay is written for it.
    if (status != 0 || !o.record) return status;
    std::string error;
    if (!played) error = "the level's play was not recorded";
    // With no play, the short circuit skips WriteReplay, so the message set above is the one
    // printed; otherwise WriteReplay fills in the reason.
    if (!played || !WriteReplay(*o.record, *played, error)) {
        PrintJsonLine(std::cout, {{"error", "replay not written: " + error}});
        return 2;
    }
    return 0;
}

int RunHeadless(const Options& o) {
    // Comes before the lock and the host, so playing a replay back takes neither from here.
    if (o.replay) return PlayReplayHeadless(*o.replay, std::cout);
    const HostConfig config{.dataDir = o.dataDir,
                            .seed = o.seed,
                            .fakeClock = true,
                            .recordPlatform = true,
                            .developerMode = o.developer,
                            .servicesUrl = o.services,
                            .httpClient = [] { return std::make_unique<engine::CurlHttpClient>(); }};
    // A runner on the folder of a game being played would write over its progress, and the
    // game over the runner's; runners on folders of their own never meet.
    engine::DirectoryLock lock(GameHost::DataDir(config));
    // Only a folder in use ends the run; with any other state it goes on, and the host is handed
    // the lock to warn about. The lock is declared before the host, so it is destroyed after it.
    if (lock.GetState() == engine::DirectoryLock::State::InUse) {
        PrintJsonLine(std::cout, {{"error", "data folder in use: " + lock.Problem()}});
        return 2;
    }
    GameHost host(config);
    host.WarnIfUnlocked(lock);
    // Set before the start scene loads, so that the scene starts with this screen already in
    // place.
    if (o.screen) host.GetEngine().GetInput().SetScreen(engine::Screen::ForViewport(o.screen->first, o.screen->second));
    if (!host.StartScene(o.scene, o.buildIndex)) {
        // The reason printed is the newest log entry, so this relies on a failed start logging its
        // reason last.
        PrintJsonLine(std::cout,
                      {{"error", "start scene not loaded: " + host.GetEngine().GetLog().Entries().back().text}});
        return 2;
    }
    ScriptRunner runner(host, std::cout);
    // Autoplay takes the whole run: a script or frame count given with it is not used here.
    if (o.autoplay) return RunAutoplay(o, host, runner);
    if (o.script) {
        std::ifstream script(*o.script);
        if (!script) {
            PrintJsonLine(std::cout, {{"error", "cannot read script " + o.script->string()}});
            return 2;
        }
        // Run has already printed the bad step's error, so only the status is left to give.
        if (!runner.Run(script)) return 2;
    }
    // These frames follow the script's own steps; 0 and -1 both add none.
    if (long n = FramesToRun(o); n > 0) runner.Frames(n);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "orbita: " << error << "\n" << UsageText();
        return 2;
    }
    if (options->help) {
        std::cout << UsageText();
        return 0;
    }
    if (options->version) {
        std::cout << "orbita " << ORBITA_VERSION << '\n';
        return 0;
    }
    // Tested ahead of the window branch, so both builds can run headless.
    if (options->headless) return RunHeadless(*options);
#if defined(ORBITA_WINDOW)
    if (options->replay) return RunReplayWindow(*options, FramesToRun(*options));
    return RunDesktop(*options, FramesToRun(*options));
#else
    // Bad options, help and version were answered above, so the other program starts only for a
    // run with a window.
    return RunWindowProgram(argv);
#endif
}
