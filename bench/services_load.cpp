// The services server under load: CLIENTS players register, then each plays back to back for
// SECONDS, spread over the servers' ports, moving to the next port when one stops answering. A
// play is a ranked one: the client asks for a board of level 1, 2 or 3, the bot plays it in this
// process on the dealt seed and its replay is submitted, won or lost. Prints one JSON line
// (count, throughput, latency percentiles of the submissions) and writes the number of every
// acknowledged submission to ACKED, one a line, so that a check afterwards can find each of them
// in the store. Loopback only; bench/services_load.sh runs it.
//
//   services_load --ports 8801,8802 --clients 200 --seconds 60 --acked FILE

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <semaphore>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BotReplay.h"
#include "app/Autoplay.h"
#include "app/GameHost.h"
#include "app/ScriptRunner.h"
#include "replay/ReplayFile.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
    std::vector<int> ports;
    int clients = 200;
    double seconds = 60;
    std::filesystem::path acked;
};

struct Tally {
    std::mutex mutex;
    std::vector<double> latenciesMs;
    std::vector<std::int64_t> acked;
    std::atomic<long> refused{0};
    // The refusals by status, under the mutex: a 503 asks to come back, a 4xx is final.
    std::map<int, long> refusedBy;
    std::atomic<long> failed{0};
    std::atomic<long> won{0};
    // The bots play a few at a time, as many as the machine has cores, not one per client.
    std::counting_semaphore<1024> bots{std::clamp<int>(static_cast<int>(std::thread::hardware_concurrency()), 1, 1024)};
};

nlohmann::json RefusedBy(const std::map<int, long>& counts) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [status, count] : counts) out[std::to_string(status)] = count;
    return out;
}

std::optional<Settings> Parse(int argc, char** argv) {
    Settings s;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const std::string value = argv[i + 1];
        if (arg == "--ports") {
            std::stringstream list(value);
            for (std::string port; std::getline(list, port, ',');) s.ports.push_back(std::stoi(port));
        } else if (arg == "--clients") {
            s.clients = std::clamp(std::stoi(value), 1, 1000);
        } else if (arg == "--seconds") {
            s.seconds = std::clamp(std::stod(value), 1.0, 600.0);
        } else if (arg == "--acked") {
            s.acked = value;
        } else {
            return std::nullopt;
        }
    }
    if (s.ports.empty() || s.acked.empty()) return std::nullopt;
    return s;
}

// The board of `level` after the one last held, from the first server that answers.
std::optional<nlohmann::json> AskDeal(std::vector<std::unique_ptr<httplib::Client>>& clients, std::size_t& at,
                                      const httplib::Headers& headers, int level, std::int64_t after,
                                      Clock::time_point end, Tally& tally) {
    const std::string body = nlohmann::json{{"level", level}, {"after", after}}.dump();
    while (Clock::now() < end) {
        const auto answer = clients[at]->Post("/v1/deals", headers, body, "application/json");
        if (answer && answer->status == 200) return nlohmann::json::parse(answer->body);
        ++tally.failed;
        at = (at + 1) % clients.size();
    }
    return std::nullopt;
}

// One player: registers on the first server that answers, then plays dealt boards until the
// deadline.
void Play(int index, const Settings& settings, Clock::time_point end, Tally& tally) {
    std::vector<std::unique_ptr<httplib::Client>> clients;
    for (int port : settings.ports) {
        clients.push_back(std::make_unique<httplib::Client>("127.0.0.1", port));
        clients.back()->set_connection_timeout(2, 0);
        clients.back()->set_read_timeout(30, 0);
    }
    std::size_t at = static_cast<std::size_t>(index) % clients.size();
    std::string token;
    const std::string name = nlohmann::json{{"name", "Carga " + std::to_string(index)}}.dump();
    while (token.empty() && Clock::now() < end) {
        const auto answer = clients[at]->Post("/v1/players", name, "application/json");
        if (answer && answer->status == 201) {
            token = nlohmann::json::parse(answer->body)["token"];
        } else {
            at = (at + 1) % clients.size();
        }
    }
    const httplib::Headers headers{{"Authorization", "Bearer " + token}};
    const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                       ("orbita-load-" + std::to_string(::getpid()) + "-" + std::to_string(index));
    std::vector<double> latencies;
    std::vector<std::int64_t> acked;
    std::int64_t last[4] = {};
    for (std::size_t n = static_cast<std::size_t>(index); Clock::now() < end; ++n) {
        const int level = 1 + static_cast<int>(n % 3);
        const std::optional<nlohmann::json> deal = AskDeal(clients, at, headers, level, last[level], end, tally);
        if (!deal) break;
        last[level] = (*deal)["deal"].get<std::int64_t>();
        tally.bots.acquire();
        const std::string replay = bench::BotReplay(data, level, std::stoull((*deal)["seed"].get<std::string>()));
        tally.bots.release();
        const Clock::time_point start = Clock::now();
        const auto answer = clients[at]->Post("/v1/replays", headers, replay, "application/octet-stream");
        if (!answer) {
            ++tally.failed;
            at = (at + 1) % clients.size();  // that server is gone: the next one
            continue;
        }
        if (answer->status != 200) {
            ++tally.refused;
            std::lock_guard lock(tally.mutex);
            ++tally.refusedBy[answer->status];
            continue;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        const nlohmann::json verdict = nlohmann::json::parse(answer->body);
        acked.push_back(verdict["submission"].get<std::int64_t>());
        if (verdict["won"] == true) ++tally.won;
    }
    std::lock_guard lock(tally.mutex);
    tally.latenciesMs.insert(tally.latenciesMs.end(), latencies.begin(), latencies.end());
    tally.acked.insert(tally.acked.end(), acked.begin(), acked.end());
}

double Percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Settings> settings = Parse(argc, argv);
    if (!settings) {
        std::cerr << "usage: services_load --ports P1,P2 --clients N --seconds S --acked FILE\n";
        return 2;
    }
    Tally tally;
    const Clock::time_point begin = Clock::now();
    const Clock::time_point end =
        begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settings->seconds));
    std::vector<std::thread> players;
    for (int i = 0; i < settings->clients; ++i) {
        players.emplace_back(Play, i, std::cref(*settings), end, std::ref(tally));
    }
    for (std::thread& player : players) player.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();

    std::ofstream out(settings->acked);
    for (std::int64_t submission : tally.acked) out << submission << '\n';
    std::vector<double>& latencies = tally.latenciesMs;
    const nlohmann::json report = {{"clients", settings->clients},
                                   {"servers", settings->ports.size()},
                                   {"seconds", elapsed},
                                   {"acknowledged", tally.acked.size()},
                                   {"won", tally.won.load()},
                                   {"refused", tally.refused.load()},
                                   {"refusedBy", RefusedBy(tally.refusedBy)},
                                   {"failed", tally.failed.load()},
                                   {"per_second", static_cast<double>(tally.acked.size()) / elapsed},
                                   {"p50_ms", Percentile(latencies, 0.50)},
                                   {"p99_ms", Percentile(latencies, 0.99)}};
    std::cout << report.dump() << '\n';
    return tally.acked.empty() ? 1 : 0;
}
