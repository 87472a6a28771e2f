/*
 * Runs the bot through one level in a temporary data directory and returns its status, text output
 * and last finished replay.
 */
#include "tests/replay/BotReplay.h"

#include <sstream>

#include "app/Autoplay.h"
#include "app/GameHost.h"
#include "app/ScriptRunner.h"
#include "tests/support/TempAssets.h"

namespace testing_support {

BotPlay RecordBotPlay(int buildIndex, std::uint64_t seed, const std::function<void(engine::SettingsStore&)>& prepare) {
    TempDir data;
    orbita::app::GameHost host({.dataDir = data.Path(), .seed = seed, .fakeClock = true, .recordPlatform = true});
    BotPlay play;
    if (prepare) {
        prepare(host.Store());
        host.Store().CommitFrame();
    }
    // A failed start returns the defaults: status -1, empty output, no replay.
    if (!host.StartScene(std::nullopt, buildIndex)) return play;
    host.GetEngine().GetLog().SetEcho(false);
    std::ostringstream out;
    orbita::app::ScriptRunner runner(host, out);
    orbita::app::Autoplay bot(host, runner, seed, out);
    // Registered before Run so no finish is missed; a second finish would overwrite the first.
    host.Recorder().AddFinished([&](const orbita::replay::Replay& r) { play.replay = r; });
    play.status = bot.Run();
    play.output = out.str();
    return play;
}

}  // namespace testing_support
