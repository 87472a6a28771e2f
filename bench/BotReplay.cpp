/*
 * Plays one level with the bot on a host that lives only inside the inner scope, and returns the
 * finished replay as text.
 */
#include "bench/BotReplay.h"

#include <sstream>

#include "app/Autoplay.h"
#include "app/GameHost.h"
#include "app/ScriptRunner.h"
#include "replay/ReplayFile.h"

namespace bench {

std::string BotReplay(const std::filesystem::path& dir, int level, std::uint64_t seed) {
    std::filesystem::remove_all(dir);
    std::string replay;
    {
        orbita::app::GameHost host({.dataDir = dir, .seed = seed, .fakeClock = true, .recordPlatform = true});
        if (!host.StartScene(std::nullopt, level)) return replay;
        host.GetEngine().GetLog().SetEcho(false);
        std::ostringstream out;
        orbita::app::ScriptRunner runner(host, out);
        orbita::app::Autoplay bot(host, runner, seed, out);
        // Registered before Run so that a game finishing during play is caught; `replay` sits
        // outside the scope and outlives the host holding this callback.
        host.Recorder().AddFinished(
            [&](const orbita::replay::Replay& r) { replay = orbita::replay::ReplayFile::Write(r); });
        bot.Run();
    }
    std::filesystem::remove_all(dir);
    return replay;
}

}  // namespace bench
