// The board's whole-board work on square boards of 8 to 128 cells a side, six colours, seeded:
// the match walk, the deadlock test and a full fill (drop-in glides started, as in a level).
// Time is per board; "per_cell" is the same time divided by the cells. The goal is a per-cell
// time that stays within 2x from 8 x 8 to 128 x 128.
//
// The walks go round many different boards of about 16k cells in all, whatever their side:
// on one small board met again and again the branch predictor would learn the board itself.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/ui/UiComponents.h"
#include "game/GameComponents.h"
#include "game/board/Board.h"
#include "game/board/BoardDeadlock.h"
#include "game/board/BoardShuffler.h"

namespace {

constexpr double STEP = 1.0 / 60;
// Enough frames for every drop-in glide to land, so that tearing a board down stays cheap.
constexpr int LANDING_FRAMES = 40;

constexpr int CELLS_WALKED = 16384;

class BoardBench {
public:
    explicit BoardBench(int side) : m_side(side) {
        engine::RegisterUiComponents(m_engine.Registry());
        orbita::RegisterGameComponents(m_engine.Registry());
    }

    // A new board with its tiles, started; the last one made goes first.
    orbita::Board& FreshBoard() {
        if (m_object) m_engine.Destroy(m_object);
        return AddBoard();
    }
    // Filled boards of about CELLS_WALKED cells in all, each kept.
    std::vector<orbita::Board*> FilledBoards() {
        std::vector<orbita::Board*> boards;
        for (int cells = 0; cells < CELLS_WALKED; cells += m_side * m_side) {
            orbita::Board& board = AddBoard();
            board.FillBoard(board.fillYOffset, board.fillMoveTime);
            boards.push_back(&board);
        }
        Land();
        return boards;
    }
    void Land() {
        for (int i = 0; i < LANDING_FRAMES; ++i) m_engine.Step(STEP);
    }

private:
    orbita::Board& AddBoard() {
        m_engine.Step(STEP);
        m_object = m_engine.CreateObject("Board");
        m_board = m_object->AddComponent<orbita::Board>();
        m_object->AddComponent<orbita::BoardDeadlock>();
        m_object->AddComponent<orbita::BoardShuffler>();
        m_board->width = m_board->height = m_side;
        m_board->tileNormalTemplate = {"TileNormal"};
        for (const char* colour : {"Blue", "Yellow", "Purple", "Red", "Green", "Orange"}) {
            m_board->gamePieceTemplates.push_back({std::string("Piece") + colour});
        }
        m_engine.Step(STEP);
        m_board->SetupTiles();
        return *m_board;
    }

    int m_side;
    engine::Engine m_engine{{.assetsDir = ORBITA_ASSETS_DIR, .seed = 7, .echoLog = false}};
    engine::GameObject* m_object = nullptr;
    orbita::Board* m_board = nullptr;
};

void Report(benchmark::State& state, int side) {
    const double cells = static_cast<double>(side) * side;
    state.counters["cells"] = cells;
    state.counters["per_cell"] =
        benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FindAllMatches(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    BoardBench bench(side);
    const std::vector<orbita::Board*> boards = bench.FilledBoards();
    std::size_t next = 0;
    for (auto _ : state) {
        orbita::Board& board = *boards[next++ % boards.size()];
        benchmark::DoNotOptimize(board.FindAllMatches());
    }
    Report(state, side);
}

void BM_IsDeadlocked(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    BoardBench bench(side);
    const std::vector<orbita::Board*> boards = bench.FilledBoards();
    std::size_t next = 0;
    for (auto _ : state) {
        orbita::Board& board = *boards[next++ % boards.size()];
        benchmark::DoNotOptimize(board.GetBoardDeadlock()->IsDeadlocked(board.AllGamePieces(), 3));
    }
    Report(state, side);
}

void BM_FillBoard(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    BoardBench bench(side);
    for (auto _ : state) {
        state.PauseTiming();
        orbita::Board& board = bench.FreshBoard();
        state.ResumeTiming();
        board.FillBoard(board.fillYOffset, board.fillMoveTime);
        state.PauseTiming();
        bench.Land();
        state.ResumeTiming();
    }
    Report(state, side);
}

}  // namespace

BENCHMARK(BM_FindAllMatches)->RangeMultiplier(2)->Range(8, 128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IsDeadlocked)->RangeMultiplier(2)->Range(8, 128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillBoard)->RangeMultiplier(2)->Range(8, 128)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
