// Two speeds of the moving board:
// - BM_AutoplayLevel1: the bot plays "Level 1" from its goal window to its end window, a new
//   seed each game, through the same host, runner and pointer path as `orbita --autoplay`.
//   "sim_s_per_wall_s" is simulated seconds per wall second (higher is better); a checker that
//   plays many levels lives by it.
// - BM_FrameDuringCascade: one frame step while the 9 x 9 board of the BoardTest scene runs a
//   cascade (clears, glides, collapse, refill, chain passes), each cascade started by clearing
//   one cell as the removing booster does. Only frames inside a cascade are timed.
// - BM_AutoplayProcess: the whole `orbita --headless --autoplay` process, start-up and exit
//   included, on levels 1 to 3 with seeds 1 to 20; "median_sim_s_per_wall_s" is the median over
//   those 60 games of simulated seconds over the process's wall time.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

#include "app/Autoplay.h"
#include "bench/GoalReporter.h"
#include "app/GameHost.h"
#include "app/ScriptRunner.h"
#include "engine/runtime/Engine.h"
#include "engine/platform/FakeClock.h"
#include "engine/platform/SettingsStore.h"
#include "engine/ui/UiComponents.h"
#include "game/GameComponents.h"
#include "game/board/Board.h"

namespace {

constexpr double STEP = 1.0 / 60;

std::filesystem::path BenchDir() {
    auto dir = std::filesystem::temp_directory_path() / "orbita-autoplay-bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void BM_AutoplayLevel1(benchmark::State& state) {
    const auto dir = BenchDir();
    double simulated = 0;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh folder per game: each one starts with full lives and no progress.
        const auto data = dir / std::to_string(seed);
        orbita::app::GameHost host({.dataDir = data, .seed = seed, .fakeClock = true, .recordPlatform = true});
        host.GetEngine().GetLog().SetEcho(false);
        host.StartScene(std::nullopt, 1);
        std::ostringstream out;
        orbita::app::ScriptRunner runner(host, out);
        orbita::app::Autoplay bot(host, runner, seed, out);
        state.ResumeTiming();
        const int status = bot.Run();
        state.PauseTiming();
        const auto line = nlohmann::json::parse(out.str(), nullptr, false);
        if (status != 0 || !line.contains("report")) {
            state.SkipWithError(("the bot failed: " + out.str().substr(0, 300)).c_str());
            break;
        }
        simulated += line["report"]["simulatedSeconds"].get<double>();
        ++seed;
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["sim_s_per_game"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AutoplayLevel1)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

class CascadeBoard {
public:
    CascadeBoard() {
        engine::RegisterUiComponents(m_engine.Registry());
        orbita::RegisterGameComponents(m_engine.Registry());
        m_store = engine::SettingsStore::OpenInMemory(m_storeLog);
        m_engine.SetService<engine::SettingsStore>(m_store.get());
        m_engine.SetService<engine::Clock>(&m_clock);
        m_engine.LoadSceneNow("BoardTest");
        m_board = m_engine.FindObjectOfType<orbita::Board>();
        m_board->SetupBoard();
        Step();
    }
    orbita::Board& Board() { return *m_board; }
    void Step() {
        m_clock.Advance(STEP);
        m_engine.Step(STEP);
    }
    // Clears a cell that holds a piece, the cascade running from there.
    void StartCascade() {
        for (int tries = 0; tries < 81; ++tries) {
            const int x = m_engine.GetRandom().Range(0, m_board->width);
            const int y = m_engine.GetRandom().Range(0, m_board->height);
            if (!m_board->PieceAt(x, y)) continue;
            m_board->ClearAndRefillBoard(x, y);
            return;
        }
    }

private:
    engine::Engine m_engine{{.assetsDir = ORBITA_ASSETS_DIR, .seed = 1, .echoLog = false}};
    engine::Log m_storeLog;
    std::unique_ptr<engine::SettingsStore> m_store;
    engine::FakeClock m_clock{engine::Clock::UNIX_EPOCH_TICKS + 1'800'000'000LL * engine::Clock::TICKS_PER_SECOND};
    orbita::Board* m_board = nullptr;
};

void BM_FrameDuringCascade(benchmark::State& state) {
    CascadeBoard cascade;
    std::int64_t cascades = 0;
    for (auto _ : state) {
        if (!cascade.Board().isRefilling) {
            state.PauseTiming();
            // Let the last refill's pieces land, as a player's next swap would.
            while (!cascade.Board().IsPlayerInputEnabled()) cascade.Step();
            cascade.StartCascade();
            ++cascades;
            state.ResumeTiming();
        }
        cascade.Step();
    }
    state.counters["cascades"] = benchmark::Counter(static_cast<double>(cascades));
}
BENCHMARK(BM_FrameDuringCascade)->Unit(benchmark::kMicrosecond);

// Level 1 in play with its board at rest: one frame's step, or the draw list the page builds
// after it (of the same still frame, again and again), each timed on its own.
class StillLevel {
public:
    StillLevel() {
        m_host.GetEngine().GetLog().SetEcho(false);
        m_host.StartScene(std::nullopt, 1);
        std::string error;
        if (!m_runner.RunStep({{"step", "click"}, {"object", "MessageButton"}}, error) ||
            !m_runner.RunStep({{"step", "until"}, {"what", "still"}, {"timeout", 30}}, error)) {
            m_error = error.empty() ? "level 1 did not come to rest" : error;
        }
    }
    const std::string& Error() const { return m_error; }
    orbita::app::GameHost& Host() { return m_host; }

private:
    orbita::app::GameHost m_host{{.dataDir = BenchDir(), .seed = 1, .fakeClock = true, .recordPlatform = true}};
    std::ostringstream m_out;
    orbita::app::ScriptRunner m_runner{m_host, m_out};
    std::string m_error;
};

void BM_StillLevelFrame(benchmark::State& state) {
    StillLevel level;
    if (!level.Error().empty()) {
        state.SkipWithError(level.Error().c_str());
        return;
    }
    engine::DrawList list;
    const bool drawList = state.range(0) != 0;
    // The step variant runs on into the hint, whose pulse only changes what is drawn.
    for (auto _ : state) {
        if (drawList) {
            level.Host().GetEngine().BuildDrawList(list);
            benchmark::DoNotOptimize(list);
        } else {
            level.Host().Step(STEP);
        }
    }
}
BENCHMARK(BM_StillLevelFrame)->ArgName("drawList")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

extern "C" char** environ;

// Runs the game's binary with `args` and returns what it printed; -1 seconds when it failed.
std::string RunProcess(const std::vector<std::string>& args, double& wallSeconds) {
    wallSeconds = -1;
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return text;
    wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return text;
}

void BM_AutoplayProcess(benchmark::State& state) {
    const auto dir = BenchDir();
    std::vector<double> rates;
    for (auto _ : state) {
        for (int level = 1; level <= 3; ++level) {
            for (int seed = 1; seed <= 20; ++seed) {
                const auto data = dir / (std::to_string(level) + "-" + std::to_string(seed));
                double wall = 0;
                const std::string out = RunProcess({ORBITA_BINARY, "--headless", "--build-index", std::to_string(level),
                                                    "--autoplay", "--seed", std::to_string(seed), "--data-dir",
                                                    data.string()},
                                                   wall);
                const auto line = nlohmann::json::parse(out, nullptr, false);
                if (wall <= 0 || !line.contains("report")) {
                    state.SkipWithError(("the runner failed: " + out.substr(0, 300)).c_str());
                    return;
                }
                rates.push_back(line["report"]["simulatedSeconds"].get<double>() / wall);
            }
        }
    }
    std::filesystem::remove_all(dir);
    std::sort(rates.begin(), rates.end());
    state.counters["median_sim_s_per_wall_s"] = rates[rates.size() / 2];
    state.counters["slowest_sim_s_per_wall_s"] = rates.front();
}
BENCHMARK(BM_AutoplayProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void Summary(orbita::bench::Goals& g) {
    g.AtLeast("the bot plays level 1 at 4000x real time or more", g.Value("BM_AutoplayLevel1", "sim_s_per_wall_s"),
              4000);
    g.AtMost("one frame during a cascade in 3 us or less", g.Value("BM_FrameDuringCascade", "cpu_time_us"), 3);
    g.AtLeast("the whole --autoplay process of levels 1 to 3 at 2500x real time or more (median of 60)",
              g.Value("BM_AutoplayProcess", "median_sim_s_per_wall_s"), 2500);
}

}  // namespace

int main(int argc, char** argv) { return orbita::bench::RunWithGoals(argc, argv, Summary); }
