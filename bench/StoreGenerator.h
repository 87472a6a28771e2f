#pragma once
// Fills a services store with N players, each with a reported dealt board and a best on every
// one of L levels, for the rank benchmark. Scores and dates come from a fixed hash of player and
// level, with many ties on both. A store is made again only when its marker names another
// generator or size.

#include <cstdint>
#include <filesystem>
#include <string>

namespace orbita::bench {

class StoreGenerator {
public:
    // Bump when what is generated changes: stores made before are then made again.
    static constexpr int VERSION = 2;

    StoreGenerator(std::int64_t players, int levels) : m_players(players), m_levels(levels) {}

    // A SQLite store in `file`; true when one made before was reused.
    bool FillSqlite(const std::filesystem::path& file) const;
    // A database of its own on the PostgreSQL server `baseUrl` names; its URL goes to `url`.
    bool FillPostgres(const std::string& baseUrl, std::string& url) const;

    std::string Marker() const;
    static std::int64_t Score(std::int64_t player, int level);
    static double ReachedAt(std::int64_t player, int level);

private:
    std::int64_t m_players;
    int m_levels;
};

}  // namespace orbita::bench
