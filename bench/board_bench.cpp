// The board's whole-board work on square boards of 8 to 128 cells a side, six colours, seeded:
// the match walk, the deadlock test, a full fill and a refill (drop-in glides started, as in a
// level). Time is per board; "per_cell" is the same time divided by the cells (for the fills:
// by the pieces placed); "allocs" counts the heap allocations of one call.
//
// Beside the board's own walk runs the limit it is measured against: the same search over a
// plain flat array of colour codes, checked at start-up to find the same cells. At the end of
// every run a summary prints the ratios and the goals:
//   FindAllMatches within 3x of the flat search at 8 x 8 and at 128 x 128, and its per-cell
//   cost within 1.5x from 8 x 8 to 128 x 128; FillBoard below 300 ns a piece on a level's 8 x 8;
//   no allocation in FindAllMatches, IsDeadlocked or a refill once the level has started.
//
// The walks go round many different boards of about 16k cells in all, whatever their side:
// on one small board met again and again the branch predictor would learn the board itself.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "bench/GoalReporter.h"
#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/UiComponents.h"
#include "game/GameComponents.h"
#include "game/board/Board.h"
#include "game/board/BoardDeadlock.h"
#include "game/board/BoardShuffler.h"
#include "game/board/GamePiece.h"

// Every heap allocation of the process is counted; the benchmarks read the count around the
// calls they measure.
namespace {
std::atomic<long long> g_allocations{0};
long long Allocations() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace

// The replacements pair malloc with free themselves; g++ cannot see that through operator new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

constexpr double STEP = 1.0 / 60;
// Enough frames for every drop-in glide to land, so that tearing a board down stays cheap.
constexpr int LANDING_FRAMES = 40;
constexpr int CELLS_WALKED = 16384;
constexpr std::uint8_t NO_KIND = 255;

// The limit: a flat array of colour codes, x-major like the board's grid, and a tight search
// for the cells of every run of three or more in a row or a column (NO_KIND and None excepted),
// listed x outer, y inner. Storage is the caller's and reused.
void FlatSearch(const std::vector<std::uint8_t>& kinds, int w, int h, std::vector<std::uint8_t>& marks,
                std::vector<int>& found) {
    found.clear();
    constexpr auto NONE = static_cast<std::uint8_t>(orbita::MatchValue::None);
    // One pass says whether there is a run at all; only then are the cells marked and listed.
    const auto scan = [&](auto&& onRun) {
        bool any = false;
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* col = kinds.data() + static_cast<std::ptrdiff_t>(x) * h;
            for (int y = 0; y + 2 < h; ++y) {
                const bool run = (col[y] == col[y + 1]) & (col[y] == col[y + 2]) & (col[y] < NONE);
                if constexpr (!std::is_same_v<std::decay_t<decltype(onRun)>, std::nullptr_t>) {
                    if (run) onRun(x * h + y, 1);
                }
                any |= run;
            }
            if (x + 2 >= w) continue;
            for (int y = 0; y < h; ++y) {
                const bool run = (col[y] == col[y + h]) & (col[y] == col[y + 2 * h]) & (col[y] < NONE);
                if constexpr (!std::is_same_v<std::decay_t<decltype(onRun)>, std::nullptr_t>) {
                    if (run) onRun(x * h + y, h);
                }
                any |= run;
            }
        }
        return any;
    };
    if (!scan(nullptr)) return;
    marks.assign(kinds.size(), 0);
    scan([&](int c, int step) {
        for (int i = 0; i < 3; ++i) marks[static_cast<std::size_t>(c + i * step)] = 1;
    });
    for (int c = 0; c < w * h; ++c) {
        if (marks[static_cast<std::size_t>(c)]) found.push_back(c);
    }
}

std::vector<std::uint8_t> KindsOf(const orbita::Board& board) {
    const orbita::PieceGrid& grid = board.AllGamePieces();
    std::vector<std::uint8_t> kinds(static_cast<std::size_t>(grid.Size()), NO_KIND);
    for (int c = 0; c < grid.Size(); ++c) {
        if (const orbita::GamePiece* p = grid[c].Get())
            kinds[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(p->matchValue);
    }
    return kinds;
}

class BoardBench {
public:
    explicit BoardBench(int side) : m_side(side) {
        // The pieces' sounds read the player's settings.
        m_engine.SetService<engine::SettingsStore>(m_store.get());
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
    void Frame() { m_engine.Step(STEP); }
    int Side() const { return m_side; }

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
    engine::Log m_storeLog;
    std::unique_ptr<engine::SettingsStore> m_store = engine::SettingsStore::OpenInMemory(m_storeLog);
    engine::Engine m_engine{{.assetsDir = ORBITA_ASSETS_DIR, .seed = 7, .echoLog = false}};
    engine::GameObject* m_object = nullptr;
    orbita::Board* m_board = nullptr;
};

// The flat search finds the board's cells: on boards recoloured at random from three kinds,
// so that they hold many runs, the cells of FindAllMatches are those of the flat search.
void CheckFlatSearchAgrees(BoardBench& bench, const std::vector<orbita::Board*>& boards) {
    std::mt19937 rng(99);
    constexpr orbita::MatchValue KINDS[] = {orbita::MatchValue::Blue, orbita::MatchValue::Red,
                                            orbita::MatchValue::Green};
    std::vector<std::uint8_t> marks;
    std::vector<int> flat;
    for (orbita::Board* board : boards) {
        const int side = bench.Side();
        const std::vector<std::uint8_t> kept = KindsOf(*board);
        for (int c = 0; c < side * side; ++c) {
            orbita::GamePiece* p = board->AllGamePieces()[c].Get();
            if (!p) continue;
            p->matchValue = KINDS[rng() % 3];
            board->NotePieceValue(*p);
        }
        std::vector<int> cells;
        for (const auto& p : board->FindAllMatches()) cells.push_back(p->xIndex * side + p->yIndex);
        std::sort(cells.begin(), cells.end());
        FlatSearch(KindsOf(*board), side, side, marks, flat);
        if (cells != flat || cells.empty()) {
            std::fprintf(stderr, "board_bench: the flat search and FindAllMatches disagree on a %dx%d board\n", side,
                         side);
            std::exit(1);
        }
        // Back to the match-free colours the walks are timed on.
        for (int c = 0; c < side * side; ++c) {
            orbita::GamePiece* p = board->AllGamePieces()[c].Get();
            if (!p) continue;
            p->matchValue = static_cast<orbita::MatchValue>(kept[static_cast<std::size_t>(c)]);
            board->NotePieceValue(*p);
        }
    }
}

void Report(benchmark::State& state, double cells, long long allocations, long long calls) {
    state.counters["cells"] = cells;
    state.counters["per_cell"] =
        benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs"] = calls > 0 ? static_cast<double>(allocations) / static_cast<double>(calls) : 0.0;
}

void BM_FindAllMatches(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    BoardBench bench(side);
    const std::vector<orbita::Board*> boards = bench.FilledBoards();
    CheckFlatSearchAgrees(bench, boards);
    for (orbita::Board* board : boards) board->FindAllMatches();
    std::size_t next = 0;
    const long long before = Allocations();
    for (auto _ : state) {
        orbita::Board& board = *boards[next++ % boards.size()];
        benchmark::DoNotOptimize(board.FindAllMatches().data());
    }
    Report(state, static_cast<double>(side) * side, Allocations() - before, state.iterations());
}

void BM_FlatSearch(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    BoardBench bench(side);
    std::vector<std::vector<std::uint8_t>> boards;
    for (orbita::Board* board : bench.FilledBoards()) boards.push_back(KindsOf(*board));
    std::vector<std::uint8_t> marks(static_cast<std::size_t>(side) * side);
    std::vector<int> found;
    found.reserve(marks.size());
    std::size_t next = 0;
    const long long before = Allocations();
    for (auto _ : state) {
        FlatSearch(boards[next++ % boards.size()], side, side, marks, found);
        benchmark::DoNotOptimize(found.data());
    }
    Report(state, static_cast<double>(side) * side, Allocations() - before, state.iterations());
}

void BM_IsDeadlocked(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    BoardBench bench(side);
    const std::vector<orbita::Board*> boards = bench.FilledBoards();
    for (orbita::Board* board : boards)
        board->GetBoardDeadlock()->IsDeadlocked(std::as_const(*board).AllGamePieces(), 3);
    std::size_t next = 0;
    const long long before = Allocations();
    for (auto _ : state) {
        orbita::Board& board = *boards[next++ % boards.size()];
        benchmark::DoNotOptimize(board.GetBoardDeadlock()->IsDeadlocked(std::as_const(board).AllGamePieces(), 3));
    }
    Report(state, static_cast<double>(side) * side, Allocations() - before, state.iterations());
}

// Times the fill alone: `prepare` (untimed) gives the board to fill, its landing is untimed too.
// Returns the allocations the fills made.
template <typename Prepare>
long long TimeFills(benchmark::State& state, BoardBench& bench, Prepare prepare) {
    long long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        orbita::Board& board = prepare();
        const long long before = Allocations();
        state.ResumeTiming();
        board.FillBoard(board.fillYOffset, board.fillMoveTime);
        state.PauseTiming();
        allocations += Allocations() - before;
        bench.Land();
        state.ResumeTiming();
    }
    return allocations;
}

// A full fill of a board just set up: the start of a level after the first, whose pieces the
// template pool holds from the level before (a level played to its end, torn down).
void BM_FillBoard(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    BoardBench bench(side);
    for (int warm = 0; warm < 2; ++warm) {
        orbita::Board& board = bench.FreshBoard();
        board.FillBoard(board.fillYOffset, board.fillMoveTime);
        bench.Land();
    }
    const long long allocations = TimeFills(state, bench, [&]() -> orbita::Board& { return bench.FreshBoard(); });
    Report(state, static_cast<double>(side) * side, allocations, state.iterations());
}

// A level in play: the top three rows cleared, as a cascade leaves them, then refilled.
void BM_Refill(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    BoardBench bench(side);
    orbita::Board& board = bench.FreshBoard();
    board.FillBoard(board.fillYOffset, board.fillMoveTime);
    bench.Land();
    const int rows = std::min(3, side);
    const auto clearTop = [&] {
        for (int x = 0; x < side; ++x) {
            for (int y = side - rows; y < side; ++y) board.ClearPieceAt(x, y);
        }
        bench.Frame();
    };
    // A level under way: the pool has seen a few refills and their redraws.
    for (int warm = 0; warm < 20; ++warm) {
        clearTop();
        board.FillBoard(board.fillYOffset, board.fillMoveTime);
        bench.Land();
    }
    const long long allocations = TimeFills(state, bench, [&]() -> orbita::Board& {
        clearTop();
        return board;
    });
    Report(state, static_cast<double>(side) * rows, allocations, state.iterations());
}

// The goals, read from the runs once they are all done.
void Summary(orbita::bench::Goals& g) {
    const auto perCell = [&](const char* name, int side) {
        const double v = g.Value(std::string(name) + "/" + std::to_string(side), "per_cell");
        return v < 0 ? v : v * 1e9;
    };
    const auto ratio = [&](int side) {
        const double ours = perCell("BM_FindAllMatches", side);
        const double flat = perCell("BM_FlatSearch", side);
        return ours > 0 && flat > 0 ? ours / flat : -1.0;
    };
    for (int side : {8, 16, 32, 64, 128}) {
        g.Info("FindAllMatches/" + std::to_string(side) + " over the flat search, per cell", ratio(side));
    }
    g.AtMost("FindAllMatches within 3x of the flat search at 8x8", ratio(8), 3);
    g.AtMost("FindAllMatches within 3x of the flat search at 128x128", ratio(128), 3);
    const double small = perCell("BM_FindAllMatches", 8);
    const double large = perCell("BM_FindAllMatches", 128);
    g.AtMost("FindAllMatches per cell within 1.5x from 8x8 to 128x128",
             small > 0 && large > 0 ? std::max(large / small, small / large) : -1.0, 1.5);
    g.AtMost("FillBoard below 300 ns a piece at 8x8", perCell("BM_FillBoard", 8), 300);
    // Past the caches' size every piece's few objects are a cache miss each: told, not a goal.
    g.Info("FillBoard at 128x128 in ns a piece, past the caches", perCell("BM_FillBoard", 128));
    for (const char* name : {"BM_FindAllMatches", "BM_IsDeadlocked", "BM_Refill"}) {
        for (int side : {8, 128}) {
            const std::string run = std::string(name) + "/" + std::to_string(side);
            g.AtMost("no allocation in " + run.substr(3), g.Value(run, "allocs"), 0);
        }
    }
}

}  // namespace

BENCHMARK(BM_FindAllMatches)->RangeMultiplier(2)->Range(8, 128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatSearch)->RangeMultiplier(2)->Range(8, 128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IsDeadlocked)->RangeMultiplier(2)->Range(8, 128)->Unit(benchmark::kMicrosecond);
// The fills land their pieces between calls, untimed, which takes far longer than the fill:
// a shorter timed span keeps the run to a few minutes.
constexpr double FILL_MIN_SECONDS = 0.1;
BENCHMARK(BM_FillBoard)->RangeMultiplier(2)->Range(8, 128)->Unit(benchmark::kMicrosecond)->MinTime(FILL_MIN_SECONDS);
BENCHMARK(BM_Refill)->RangeMultiplier(2)->Range(8, 128)->Unit(benchmark::kMicrosecond)->MinTime(FILL_MIN_SECONDS);

int main(int argc, char** argv) { return orbita::bench::RunWithGoals(argc, argv, Summary); }
