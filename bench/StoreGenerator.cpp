/*
 * Builds the same benchmark data in SQLite or PostgreSQL. Both fills first compare the marker kept
 * with the store and reuse it on a match; otherwise they remove the old store, let the server's
 * own store class create the tables, insert the rows in bulk and write the marker last, so an
 * interrupted fill is made again next time. SQLite gets its rows one by one from Score and
 * ReachedAt, while PostgreSQL computes the same formulas in SQL, so a change to either has to be
 * made in both places.
 */
#include "bench/StoreGenerator.h"

#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <pqxx/pqxx>
#include <stdexcept>

#include "engine/platform/SystemClock.h"
#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

namespace orbita::bench {

namespace {
// In Unix seconds; the PostgreSQL statements spell the same number out.
constexpr double EPOCH = 1'700'000'000;

void Exec(sqlite3* db, const char* statement) {
    if (sqlite3_exec(db, statement, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string("generator: ") + statement + ": " + sqlite3_errmsg(db));
    }
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The store's own tables, made by its own migrations.
template <class StoreKind, class Where>
void Migrate(const Where& where) {
    engine::SystemClock clock;
    StoreKind store(where, clock);
    store.Migrate();
}

// A prepared statement run once for each row bound to it.
class Insert {
public:
    Insert(sqlite3* db, const char* statement) : m_db(db) {
        if (sqlite3_prepare_v2(db, statement, -1, &m_stmt, nullptr) != SQLITE_OK) {
            // A throw here skips the destructor, but a failed prepare leaves the statement null,
            // so nothing leaks.
            throw std::runtime_error(std::string("generator: ") + sqlite3_errmsg(db));
        }
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    Insert& Int(int i, std::int64_t v) {
        sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    Insert& Real(int i, double v) {
        sqlite3_bind_double(m_stmt, i, v);
        return *this;
    }
    Insert& Text(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on how
        // long `v` lives.
        sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    void Run() {
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            throw std::runtime_error(std::string("generator: ") + sqlite3_errmsg(m_db));
        // Readies the statement for the next row; bindings survive a reset, so each row must
        // rebind whatever changes.
        sqlite3_reset(m_stmt);
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};
}  // namespace

std::string StoreGenerator::Marker() const {
    return "orbita store generator " + std::to_string(VERSION) + ": " + std::to_string(m_players) + " players x " +
           std::to_string(m_levels) + " levels";
}

std::int64_t StoreGenerator::Score(std::int64_t player, int level) {
    // Runs from 100 to 50090 in steps of 10. Player 1 on level 1: 2654476264 % 5000 = 1264, so
    // 12740.
    return 100 + ((player * 2654435761LL + level * 40503LL) % 5000) * 10;
}

double StoreGenerator::ReachedAt(std::int64_t player, int level) {
    // Spreads the dates over one day: player 1 on level 1 gets EPOCH + 7950 seconds.
    return EPOCH + static_cast<double>((player * 7919 + level * 31) % 86400);
}

bool StoreGenerator::FillSqlite(const std::filesystem::path& file) const {
    const std::filesystem::path marker = file.string() + ".generated";
    if (std::filesystem::exists(file) && ReadFile(marker) == Marker()) return true;
    // The -wal and -shm files go too, since a leftover log must not meet a new database of the
    // same name.
    for (const char* extra : {"", "-wal", "-shm", ".generated"}) std::filesystem::remove(file.string() + extra);
    Migrate<server::SqliteStore>(file);
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("generator: cannot open " + file.string());
    try {
        // Without a journal a failed fill cannot be rolled back; the marker, still unwritten then,
        // makes the next call start over.
        Exec(db, "PRAGMA journal_mode = OFF");
        Exec(db, "PRAGMA synchronous = OFF");
        Exec(db, "PRAGMA cache_size = -1000000");
        Exec(db, "BEGIN");
        {
            // The block finalizes the three statements before the commit and the close;
            // sqlite3_close refuses while any is open.
            Insert player(db,
                          "INSERT INTO players (id, selector, token_hash, name, created_at, folded_name) "
                          "VALUES (?1, 'gen-' || ?1, 'none', 'Player ' || ?1, ?2, 'player ' || ?1)");
            Insert deal(db,
                        "INSERT INTO deals (player_id, level, seed, state, issued_at, replay_hash, answer) "
                        "VALUES (?1, ?2, ?3, 2, ?4, 'gen-' || ?1 || '-' || ?2, '{}')");
            Insert best(db,
                        "INSERT INTO best_scores (player_id, level, level_hash, score, stars, reached_at, dealt) "
                        "VALUES (?1, ?2, 'gen', ?3, 3, ?4, 1)");
            for (std::int64_t p = 1; p <= m_players; ++p) {
                player.Int(1, p).Real(2, EPOCH).Run();
                for (int l = 1; l <= m_levels; ++l) {
                    deal.Int(1, p).Int(2, l).Text(3, std::to_string(p * 131 + l)).Real(4, ReachedAt(p, l)).Run();
                    best.Int(1, p).Int(2, l).Int(3, Score(p, l)).Real(4, ReachedAt(p, l)).Run();
                }
            }
        }
        Exec(db, "COMMIT");
        // The journal mode is stored in the file, so later connections open it in WAL.
        Exec(db, "PRAGMA journal_mode = WAL");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    std::ofstream(marker) << Marker();
    return false;
}

bool StoreGenerator::FillPostgres(const std::string& baseUrl, std::string& url) const {
    const std::string database = "orbita_rank_" + std::to_string(m_players) + "x" + std::to_string(m_levels);
    const std::size_t query = baseUrl.find('?');
    const std::string path = baseUrl.substr(0, query);
    // Swaps the database name and keeps the query: for 1000 players and 50 levels, "base/main?a=1"
    // becomes "base/orbita_rank_1000x50?a=1". `baseUrl` must therefore name a database.
    url = path.substr(0, path.rfind('/') + 1) + database + (query == std::string::npos ? "" : baseUrl.substr(query));
    {
        pqxx::connection admin(baseUrl);
        // PostgreSQL refuses CREATE and DROP DATABASE inside a transaction block, as it does the
        // VACUUM further down.
        pqxx::nontransaction work(admin);
        const pqxx::result kept = work.exec_params(
            "SELECT shobj_description(oid, 'pg_database') FROM pg_database WHERE datname = $1", database);
        if (!kept.empty() && !kept[0][0].is_null() && kept[0][0].as<std::string>() == Marker()) return true;
        work.exec("DROP DATABASE IF EXISTS " + admin.quote_name(database));
        work.exec("CREATE DATABASE " + admin.quote_name(database));
    }
    Migrate<server::PostgresStore>(url);
    pqxx::connection connection(url);
    pqxx::nontransaction work(connection);
    work.exec("SET synchronous_commit = off");
    work.exec("SET maintenance_work_mem = '1GB'");
    const std::string n = std::to_string(m_players);
    const std::string l = std::to_string(m_levels);
    work.exec(
        "INSERT INTO players (id, selector, token_hash, name, created_at, folded_name) "
        "SELECT p, 'gen-' || p, 'none', 'Player ' || p, to_timestamp(1700000000), 'player ' || p "
        "FROM generate_series(1, " +
        n + ") p");
    // Explicit ids do not advance the sequence; this makes the next player inserted get n + 1.
    work.exec("SELECT setval(pg_get_serial_sequence('players', 'id'), " + n + ")");
    // The same hashes as Score and ReachedAt.
    work.exec(
        "INSERT INTO deals (player_id, level, seed, state, issued_at, replay_hash, answer) "
        "SELECT p, l, (p::bigint * 131 + l)::text, 2, to_timestamp(1700000000 + (p::bigint * 7919 + l * 31) % 86400), "
        "'gen-' || p || '-' || l, '{}' FROM generate_series(1, " +
        n + ") p, generate_series(1, " + l + ") l");
    // The cast to bigint comes before the multiplication: p * 7919 would overflow a 32-bit integer
    // from player 271182 on.
    work.exec(
        "INSERT INTO best_scores (player_id, level, level_hash, score, stars, reached_at, dealt) "
        "SELECT p, l, 'gen', 100 + ((p::bigint * 2654435761 + l * 40503) % 5000) * 10, 3, "
        "to_timestamp(1700000000 + (p::bigint * 7919 + l * 31) % 86400), 1 "
        "FROM generate_series(1, " +
        n + ") p, generate_series(1, " + l + ") l");
    // As autovacuum would have it on a live database: index-only counts of the deals.
    work.exec("VACUUM ANALYZE");
    work.exec("COMMENT ON DATABASE " + connection.quote_name(database) + " IS " + work.quote(Marker()));
    return false;
}

}  // namespace orbita::bench
