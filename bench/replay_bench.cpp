// Replays played back headless, as a server checks them:
// - BM_VerifyReplay: VerifyReplay on the bot's plays of levels 1 to 50 (seed 1), one a
//   iteration in turn, the file read, the level's hash taken and the play run on a fresh engine.
//   "sim_s_per_wall_s" is simulated seconds per wall second; the goal is 2000x real time.
// - BM_AutoplayRecorded: the bot's play of level 1, recorded and kept as every play is, as
//   autoplay_bench's BM_AutoplayLevel1 times it.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "app/Autoplay.h"
#include "app/GameHost.h"
#include "app/ScriptRunner.h"
#include "bench/GoalReporter.h"
#include "replay/GameEngine.h"
#include "replay/ReplayFile.h"
#include "replay/VerifyReplay.h"

namespace {

constexpr int LEVELS = 50;

std::filesystem::path BenchDir() {
    auto dir = std::filesystem::temp_directory_path() / "orbita-replay-bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The bot's play of a level, recorded; nothing when the bot failed. Only the play is timed.
std::optional<orbita::replay::Replay> BotPlay(const std::filesystem::path& data, int level, std::uint64_t seed,
                                              benchmark::State* timed = nullptr) {
    orbita::app::GameHost host({.dataDir = data, .seed = seed, .fakeClock = true, .recordPlatform = true});
    host.GetEngine().GetLog().SetEcho(false);
    host.StartScene(std::nullopt, level);
    std::ostringstream out;
    orbita::app::ScriptRunner runner(host, out);
    orbita::app::Autoplay bot(host, runner, seed, out);
    std::optional<orbita::replay::Replay> played;
    host.Recorder().AddFinished([&](const orbita::replay::Replay& r) { played = r; });
    if (timed) timed->ResumeTiming();
    const int status = bot.Run();
    if (timed) timed->PauseTiming();
    if (status != 0) return std::nullopt;
    return played;
}

void BM_VerifyReplay(benchmark::State& state) {
    const auto dir = BenchDir();
    std::vector<std::string> files;
    std::vector<double> seconds;
    for (int level = 1; level <= LEVELS; ++level) {
        const auto play = BotPlay(dir / std::to_string(level), level, 1);
        if (!play) {
            state.SkipWithError(("the bot failed on level " + std::to_string(level)).c_str());
            return;
        }
        files.push_back(orbita::replay::ReplayFile::Write(*play));
        seconds.push_back(static_cast<double>(play->result.endFrame + 1) * orbita::replay::Replay::FRAME_SECONDS);
    }
    const auto assets = orbita::replay::DefaultAssetsDir();
    double simulated = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto verdict = orbita::replay::VerifyReplay(files[i], assets);
        if (!verdict.ok) {
            state.SkipWithError(("refused: " + verdict.error).c_str());
            break;
        }
        simulated += seconds[i];
        i = (i + 1) % files.size();
    }
    std::filesystem::remove_all(dir);
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["bytes_per_replay"] = [&] {
        std::size_t total = 0;
        for (const auto& f : files) total += f.size();
        return static_cast<double>(total) / static_cast<double>(files.size());
    }();
}
BENCHMARK(BM_VerifyReplay)->Unit(benchmark::kMillisecond)->Iterations(90)->UseRealTime();

void BM_AutoplayRecorded(benchmark::State& state) {
    const auto dir = BenchDir();
    double simulated = 0;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        const auto play = BotPlay(dir / std::to_string(seed), 1, seed, &state);
        if (!play) {
            state.SkipWithError("the bot failed");
            break;
        }
        simulated += static_cast<double>(play->result.endFrame + 1) * orbita::replay::Replay::FRAME_SECONDS;
        ++seed;
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutoplayRecorded)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void Summary(orbita::bench::Goals& g) {
    g.AtLeast("a replay plays back headless at 2000x real time or more (levels 1 to 50)",
              g.Value("BM_VerifyReplay", "sim_s_per_wall_s"), 2000);
    g.Info("bytes in a level's replay, on average", g.Value("BM_VerifyReplay", "bytes_per_replay"));
    g.Info("the bot recorded, level 1, simulated seconds per wall second",
           g.Value("BM_AutoplayRecorded", "sim_s_per_wall_s"));
}

}  // namespace

int main(int argc, char** argv) { return orbita::bench::RunWithGoals(argc, argv, Summary); }
