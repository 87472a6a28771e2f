// The boards at a million players: a store of ORBITA_BENCH_PLAYERS players (1,000,000) with a
// best on each of ORBITA_BENCH_LEVELS levels (30), made by bench/StoreGenerator.h or kept from a
// run before, opened with its rank index; then the top 50 of a level, a player with five above
// and below on a level and on the total, and a verified submission of the bot's real replay,
// each timed call by call. ORBITA_BENCH_STORE is sqlite (the file in ORBITA_BENCH_DIR, default
// the system's temporary folder) or postgresql (a database of its own on the server
// ORBITA_TEST_POSTGRES names). Goals: p99 of each at most 20 ms. bench/services_rank.sh runs it
// on both stores.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "app/Autoplay.h"
#include "app/GameHost.h"
#include "app/ScriptRunner.h"
#include "bench/BotReplay.h"
#include "bench/GoalReporter.h"
#include "bench/StoreGenerator.h"
#include "engine/platform/SystemClock.h"
#include "replay/ReplayFile.h"
#include "server/GameReplayVerifier.h"
#include "server/ServicesApi.h"
#include "server/Store.h"

namespace {

using Clock = std::chrono::steady_clock;

// The real verifier, timing each play it makes, so that a submission's time splits into the play
// and the rest (the token, the deal, the store's transaction).
class TimedVerifier : public server::ReplayVerifier {
public:
    explicit TimedVerifier(std::filesystem::path assets) : m_real(std::move(assets)) {}
    std::optional<server::ReplayHeading> Heading(std::string_view replay, std::string& error) override {
        return m_real.Heading(replay, error);
    }
    server::Verdict Verify(std::string_view replay) override {
        const auto start = std::chrono::steady_clock::now();
        server::Verdict verdict = m_real.Verify(replay);
        lastMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return verdict;
    }
    double lastMs = 0;

private:
    server::GameReplayVerifier m_real;
};

struct Setup {
    std::int64_t players = 1'000'000;
    int levels = 30;
    std::string kind = "sqlite";
    engine::SystemClock clock;
    std::unique_ptr<server::Store> store;
    std::unique_ptr<TimedVerifier> verifier;
    std::unique_ptr<server::ServicesApi> api;
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

std::int64_t EnvNumber(const char* name, std::int64_t fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::stoll(value) : fallback;
}

// The process's resident memory now and at its highest, in MB.
std::pair<double, double> ResidentMb() {
    std::ifstream status("/proc/self/status");
    double now = 0;
    double peak = 0;
    for (std::string line; std::getline(status, line);) {
        std::istringstream fields(line);
        std::string key;
        double kb = 0;
        fields >> key >> kb;
        if (key == "VmRSS:") now = kb / 1024;
        if (key == "VmHWM:") peak = kb / 1024;
    }
    return {now, peak};
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

bool Open(Setup& s) {
    s.players = EnvNumber("ORBITA_BENCH_PLAYERS", s.players);
    s.levels = static_cast<int>(EnvNumber("ORBITA_BENCH_LEVELS", s.levels));
    if (const char* kind = std::getenv("ORBITA_BENCH_STORE")) s.kind = kind;
    const orbita::bench::StoreGenerator generator(s.players, s.levels);
    std::string url;
    auto start = Clock::now();
    bool reused = false;
    if (s.kind == "postgresql") {
        const char* base = std::getenv("ORBITA_TEST_POSTGRES");
        if (!base || !*base) {
            std::cerr << "services_rank: the PostgreSQL store needs ORBITA_TEST_POSTGRES=postgresql://…\n";
            return false;
        }
        reused = generator.FillPostgres(base, url);
    } else {
        const char* dir = std::getenv("ORBITA_BENCH_DIR");
        const std::filesystem::path folder = dir && *dir ? dir : std::filesystem::temp_directory_path();
        url = (folder / ("orbita-rank-" + std::to_string(s.players) + "x" + std::to_string(s.levels) + ".db")).string();
        reused = generator.FillSqlite(url);
    }
    std::cout << "store: " << generator.Marker() << " on " << s.kind << (reused ? ", kept from before" : ", made")
              << " in " << Seconds(start) << " s" << std::endl;
    start = Clock::now();
    s.store = server::OpenStore(s.kind == "postgresql" ? url : "sqlite://" + url, s.clock);
    s.store->Migrate();
    const auto [now, peak] = ResidentMb();
    std::cout << "start: index built in " << Seconds(start) << " s; resident " << now << " MB, at most " << peak
              << " MB" << std::endl;
    s.verifier = std::make_unique<TimedVerifier>(ORBITA_ASSETS_DIR);
    s.api = std::make_unique<server::ServicesApi>(*s.store, *s.verifier, s.clock);
    return true;
}

template <class Call>
double Ms(Call call) {
    const auto start = Clock::now();
    call();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The 50th and 99th percentile of `ms` as the counters PREFIXp50_ms and PREFIXp99_ms.
void Percentiles(benchmark::State& state, std::vector<double> ms, const std::string& prefix = "") {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
    state.counters[prefix + "p50_ms"] = at(0.50);
    state.counters[prefix + "p99_ms"] = at(0.99);
}

// Runs `call` once per iteration, which returns the ms it timed.
template <class Call>
void TimeEach(benchmark::State& state, Call call) {
    std::vector<double> ms;
    for (auto _ : state) ms.push_back(call(state));
    Percentiles(state, ms);
}

void BM_TopOfLevel(benchmark::State& state) {
    Setup& s = TheSetup();
    std::mt19937 random(1);
    TimeEach(state, [&](benchmark::State&) {
        const int level = 1 + static_cast<int>(random() % static_cast<unsigned>(s.levels));
        return Ms([&] { benchmark::DoNotOptimize(s.store->Board(level, std::nullopt, server::ServicesApi::TOP, 0)); });
    });
}

void BM_AroundMeOnLevel(benchmark::State& state) {
    Setup& s = TheSetup();
    std::mt19937 random(2);
    TimeEach(state, [&](benchmark::State&) {
        const int level = 1 + static_cast<int>(random() % static_cast<unsigned>(s.levels));
        const std::int64_t player = 1 + static_cast<std::int64_t>(random() % static_cast<unsigned>(s.players));
        return Ms([&] {
            benchmark::DoNotOptimize(
                s.store->Board(level, player, server::ServicesApi::TOP, server::ServicesApi::NEIGHBOURS));
        });
    });
}

void BM_AroundMeOnTotal(benchmark::State& state) {
    Setup& s = TheSetup();
    std::mt19937 random(3);
    TimeEach(state, [&](benchmark::State&) {
        const std::int64_t player = 1 + static_cast<std::int64_t>(random() % static_cast<unsigned>(s.players));
        return Ms([&] {
            benchmark::DoNotOptimize(
                s.store->Board(std::nullopt, player, server::ServicesApi::TOP, server::ServicesApi::NEIGHBOURS));
        });
    });
}

// A new player's dealt board of level 1, played by the bot (not timed), then sent as a client
// sends it: the server plays the replay again and keeps its score.
void BM_VerifiedSubmission(benchmark::State& state) {
    Setup& s = TheSetup();
    const std::string name = "Banco " + std::to_string(std::random_device()() % 100000);
    const server::Answer registered = s.api->Register(nlohmann::json{{"name", name}}.dump());
    if (registered.status != 201) {
        state.SkipWithError("the bench player could not register");
        return;
    }
    const std::string bearer = "Bearer " + registered.body["token"].get<std::string>();
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("orbita-rank-bot-" + std::to_string(::getpid()));
    std::int64_t last = 0;
    std::string replay;
    const auto prepare = [&] {
        const server::Answer deal = s.api->Deal(bearer, nlohmann::json{{"level", 1}, {"after", last}}.dump());
        last = deal.body["deal"].get<std::int64_t>();
        replay = bench::BotReplay(data, 1, std::stoull(deal.body["seed"].get<std::string>()));
    };
    prepare();
    std::vector<double> plays;
    std::vector<double> rest;
    TimeEach(state, [&](benchmark::State& st) {
        server::Answer answer;
        const double ms = Ms([&] { answer = s.api->Submit(bearer, replay); });
        plays.push_back(s.verifier->lastMs);
        rest.push_back(ms - s.verifier->lastMs);
        st.PauseTiming();
        if (answer.status != 200) st.SkipWithError(("a submission was refused: " + answer.body.dump()).c_str());
        prepare();
        st.ResumeTiming();
        return ms;
    });
    Percentiles(state, plays, "play_");
    Percentiles(state, rest, "store_");
}

}  // namespace

int main(int argc, char** argv) {
    if (!Open(TheSetup())) return 1;
    const std::string kind = TheSetup().kind;
    benchmark::RegisterBenchmark("BM_TopOfLevel", BM_TopOfLevel)->Iterations(3000);
    benchmark::RegisterBenchmark("BM_AroundMeOnLevel", BM_AroundMeOnLevel)->Iterations(3000);
    benchmark::RegisterBenchmark("BM_AroundMeOnTotal", BM_AroundMeOnTotal)->Iterations(3000);
    benchmark::RegisterBenchmark("BM_VerifiedSubmission", BM_VerifiedSubmission)
        ->Iterations(static_cast<int>(EnvNumber("ORBITA_BENCH_SUBMISSIONS", 300)));
    return orbita::bench::RunWithGoals(argc, argv, [&](orbita::bench::Goals& g) {
        const auto players = std::to_string(TheSetup().players);
        for (const auto& [bench, what] : {std::pair{"BM_TopOfLevel", "a level's top 50"},
                                          std::pair{"BM_AroundMeOnLevel", "a level's top 50 and me with five around"},
                                          std::pair{"BM_AroundMeOnTotal", "the total's top 50 and me with five around"},
                                          std::pair{"BM_VerifiedSubmission", "a verified submission"}}) {
            g.AtMost(std::string(what) + " on " + kind + " at " + players + " players, p99 in ms",
                     g.Value(bench, "p99_ms"), 20);
            g.Info(std::string(what) + ", p50 in ms", g.Value(bench, "p50_ms"));
        }
        g.Info("a submission's play of the replay, p99 in ms", g.Value("BM_VerifiedSubmission", "play_p99_ms"));
        g.Info("a submission's rest (token, deal, store), p99 in ms", g.Value("BM_VerifiedSubmission", "store_p99_ms"));
    });
}
