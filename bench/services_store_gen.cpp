// services_store_gen: fills a services store for the rank benchmark (bench/StoreGenerator.h).
//
//   services_store_gen --players N --levels L (--sqlite FILE | --postgres URL)
//
// With --postgres, the store is a database of its own on that server, named after its size.

#include <chrono>
#include <iostream>
#include <string>

#include "bench/StoreGenerator.h"

int main(int argc, char** argv) {
    std::int64_t players = 1'000'000;
    int levels = 30;
    std::string sqlite;
    std::string postgres;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const std::string value = argv[i + 1];
        if (arg == "--players") {
            players = std::stoll(value);
        } else if (arg == "--levels") {
            levels = std::stoi(value);
        } else if (arg == "--sqlite") {
            sqlite = value;
        } else if (arg == "--postgres") {
            postgres = value;
        } else {
            std::cerr << "usage: services_store_gen --players N --levels L (--sqlite FILE | --postgres URL)\n";
            return 2;
        }
    }
    if (sqlite.empty() == postgres.empty() || players < 1 || levels < 1) {
        std::cerr << "usage: services_store_gen --players N --levels L (--sqlite FILE | --postgres URL)\n";
        return 2;
    }
    try {
        const orbita::bench::StoreGenerator generator(players, levels);
        const auto start = std::chrono::steady_clock::now();
        std::string url = sqlite;
        const bool reused = sqlite.empty() ? generator.FillPostgres(postgres, url) : generator.FillSqlite(sqlite);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cout << url << ": " << generator.Marker() << (reused ? ", kept from before" : ", made") << " in "
                  << seconds << " s\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "services_store_gen: " << e.what() << '\n';
        return 1;
    }
}
