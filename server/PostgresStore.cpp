#include "server/PostgresStore.h"

#include <array>
#include <charconv>
#include <pqxx/pqxx>
#include <stdexcept>

namespace server {

namespace {

constexpr std::array<sql::Migration, 4> MIGRATIONS = {{
    {1,
     "CREATE TABLE players (id BIGSERIAL PRIMARY KEY, selector TEXT NOT NULL UNIQUE, "
     "token_hash TEXT NOT NULL, name TEXT NOT NULL, created_at DOUBLE PRECISION NOT NULL);"
     "CREATE TABLE submissions (id BIGSERIAL PRIMARY KEY, player_id BIGINT NOT NULL REFERENCES players (id), "
     "level INTEGER NOT NULL, level_hash TEXT NOT NULL, score BIGINT NOT NULL, stars INTEGER NOT NULL, "
     "replay_hash TEXT NOT NULL, received_at DOUBLE PRECISION NOT NULL);"
     "CREATE TABLE best_scores (player_id BIGINT NOT NULL REFERENCES players (id), level INTEGER NOT NULL, "
     "level_hash TEXT NOT NULL, score BIGINT NOT NULL, stars INTEGER NOT NULL, "
     "reached_at DOUBLE PRECISION NOT NULL, PRIMARY KEY (player_id, level));"},
    {2,
     "CREATE INDEX best_scores_by_level ON best_scores (level, score DESC, reached_at);"
     "CREATE INDEX submissions_by_player ON submissions (player_id);"},
    // Boards the server deals; a play ranks only on one. Scores kept before stay, not dealt;
    // a replay is reported once (replays accepted before may repeat, as they did then).
    {3,
     "CREATE TABLE deals (id BIGSERIAL PRIMARY KEY, player_id BIGINT NOT NULL REFERENCES players (id), "
     "level INTEGER NOT NULL, seed TEXT NOT NULL, state INTEGER NOT NULL, issued_at DOUBLE PRECISION NOT NULL, "
     "replay_hash TEXT, answer TEXT);"
     "CREATE UNIQUE INDEX deals_open ON deals (player_id, level) WHERE state = 0;"
     "CREATE UNIQUE INDEX deals_by_seed ON deals (player_id, level, seed);"
     "CREATE INDEX deals_latest ON deals (player_id, level, id);"
     "ALTER TABLE submissions ADD COLUMN deal_id BIGINT REFERENCES deals (id);"
     "ALTER TABLE submissions ADD COLUMN won INTEGER NOT NULL DEFAULT 1;"
     "CREATE UNIQUE INDEX submissions_by_replay ON submissions (replay_hash) WHERE deal_id IS NOT NULL;"
     "ALTER TABLE best_scores ADD COLUMN dealt INTEGER NOT NULL DEFAULT 0;"
     "ALTER TABLE players ADD COLUMN folded_name TEXT;",
     SqlStore::FoldNames},
    // A name is unique as a player reads it.
    {4, "CREATE UNIQUE INDEX players_by_folded_name ON players (folded_name);"},
}};

// Any number; the migrations' lock among every server process on the database.
constexpr std::int64_t MIGRATION_LOCK = 0x6f72626974610001;

std::string Text(const SqlValue& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* real = std::get_if<double>(&value)) {
        std::array<char, 32> buffer{};
        const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), *real).ptr;
        return std::string(buffer.data(), end);
    }
    throw std::logic_error("store: NULL parameters are not used");
}

class PostgresSession : public SqlSession {
public:
    explicit PostgresSession(pqxx::work& work) : m_work(work) {}

    std::vector<SqlRow> Run(std::string_view statement, const std::vector<SqlValue>& params) override {
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const SqlValue& value : params) texts.push_back(Text(value));
        const pqxx::result result =
            m_work.exec_params(std::string(statement), pqxx::prepare::make_dynamic_params(texts));
        std::vector<SqlRow> rows;
        rows.reserve(result.size());
        for (const pqxx::row& row : result) {
            SqlRow values;
            for (const pqxx::field& field : row) {
                if (field.is_null()) {
                    values.emplace_back(nullptr);
                } else {
                    values.emplace_back(std::string(field.c_str(), field.size()));
                }
            }
            rows.push_back(std::move(values));
        }
        return rows;
    }

    void RunScript(std::string_view statements) override { m_work.exec(std::string(statements)); }

private:
    pqxx::work& m_work;
};

}  // namespace

PostgresStore::PostgresStore(std::string url, const engine::Clock& clock, int connections)
    : SqlStore(clock), m_url(std::move(url)), m_capacity(connections) {
    // The first connection now, so that a wrong address fails at start, not at the first request.
    m_idle.push_back(std::make_unique<pqxx::connection>(m_url));
}

PostgresStore::~PostgresStore() { m_listener.reset(); }

std::unique_ptr<pqxx::connection> PostgresStore::Borrow() {
    std::unique_lock lock(m_mutex);
    m_returned.wait(lock, [&] { return !m_idle.empty() || m_lent + static_cast<int>(m_idle.size()) < m_capacity; });
    ++m_lent;
    if (!m_idle.empty()) {
        std::unique_ptr<pqxx::connection> connection = std::move(m_idle.back());
        m_idle.pop_back();
        return connection;
    }
    return nullptr;  // a place in the pool: the caller opens it outside the lock
}

void PostgresStore::GiveBack(std::unique_ptr<pqxx::connection> connection) {
    {
        std::lock_guard lock(m_mutex);
        --m_lent;
        if (connection && connection->is_open()) m_idle.push_back(std::move(connection));
    }
    m_returned.notify_one();
}

void PostgresStore::InTransaction(const std::function<void(SqlSession&)>& work) {
    // A connection the database dropped (a restart, an idle timeout) fails before anything is
    // committed, so the work is tried once more on a new one. A commit whose outcome is unknown
    // is never tried again: it throws in_doubt_error, which is no broken_connection.
    for (int attempt = 1;; ++attempt) {
        std::unique_ptr<pqxx::connection> connection = Borrow();
        try {
            if (!connection) connection = std::make_unique<pqxx::connection>(m_url);
            pqxx::work transaction(*connection);
            PostgresSession session(transaction);
            work(session);
            transaction.commit();
        } catch (const pqxx::broken_connection&) {
            GiveBack(nullptr);
            if (attempt < 2) continue;
            throw;
        } catch (...) {
            GiveBack(std::move(connection));
            throw;
        }
        GiveBack(std::move(connection));
        return;
    }
}

std::span<const sql::Migration> PostgresStore::Migrations() const { return MIGRATIONS; }

void PostgresStore::LockForMigration(SqlSession& session) {
    session.Run("SELECT pg_advisory_xact_lock($1)", {MIGRATION_LOCK});
}

}  // namespace server

namespace server {

void PostgresStore::FollowOthers() {
    if (m_listener) return;
    InTransaction([&](SqlSession& session) {
        m_channel = "orbita_bests_" + AsText(session.Run("SELECT current_schema()", {}).at(0).at(0));
    });
    m_listener = std::make_unique<BestListener>(
        m_url, m_channel, [this](const BestChange& change) { Index().Apply(change); }, [this] { LoadIndex(); });
    m_listener->Start();
}

void PostgresStore::Announce(SqlSession& session, const BestChange& change) {
    if (!m_channel.empty()) session.Run("SELECT pg_notify($1, $2)", {m_channel, BestListener::Payload(change)});
}

}  // namespace server
