// Two speeds of the moving board:
// - BM_AutoplayLevel1: the bot plays "Level 1" from its goal window to its end window, a new
//   seed each game, through the same host, runner and pointer path as `orbita --autoplay`.
//   "sim_s_per_wall_s" is simulated seconds per wall second (higher is better); a checker that
//   plays many levels lives by it.
// - BM_FrameDuringCascade: one frame step while the 9 x 9 board of the BoardTest scene runs a
//   cascade (clears, glides, collapse, refill, chain passes), each cascade started by clearing
//   one cell as the removing booster does. Only frames inside a cascade are timed.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "app/Autoplay.h"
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

}  // namespace

BENCHMARK_MAIN();
