#include "server/PostgresStore.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <pqxx/pqxx>
#include <stdexcept>

#include "server/ServiceError.h"
#include "server/StoreRateLimit.h"

namespace server {

namespace {

// Any number; the migrations' lock among every server process on the database.
constexpr std::int64_t MIGRATION_LOCK = 0x6f72626974610001;

// libpq waits at least two seconds for a connection.
constexpr int MIN_CONNECT_SECONDS = 2;

// What the database's error codes say to the caller: class 08 and the shutdowns are the
// database gone, 57014 a statement past statement_timeout, 53300 too many connections.
std::optional<ServiceFault> FaultOf(const std::string& state) {
    if (state.starts_with("08") || state == "57014" || state == "53300" || state == "57P01" || state == "57P02" ||
        state == "57P03" || state == "55P03") {
        return ServiceFault::Unavailable;
    }
    if (state == "40001" || state == "40P01" || state == "23505") return ServiceFault::Conflict;
    return std::nullopt;
}

// The URL with a bound on connecting, unless it names one itself.
std::string WithConnectTimeout(const std::string& url, std::chrono::milliseconds timeout) {
    if (url.find("connect_timeout=") != std::string::npos) return url;
    const auto seconds = std::max<long long>(MIN_CONNECT_SECONDS, (timeout.count() + 999) / 1000);
    return url + (url.find('?') == std::string::npos ? "?" : "&") + "connect_timeout=" + std::to_string(seconds);
}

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

PostgresStore::PostgresStore(std::string url, const engine::Clock& clock, const StoreSettings& settings)
    : SqlStore(clock),
      m_timeout(settings.statementTimeoutMs),
      m_capacity(settings.connections) {
    m_url = WithConnectTimeout(url, m_timeout);
    // The first connection now, so that a wrong address fails at start, not at the first request.
    m_idle.push_back(Open());
}

PostgresStore::~PostgresStore() { m_listener.reset(); }

std::unique_ptr<pqxx::connection> PostgresStore::Open() const {
    auto connection = std::make_unique<pqxx::connection>(m_url);
    // Kept by the connection, and set again by libpqxx should it reconnect by itself.
    connection->set_variable("statement_timeout", std::to_string(m_timeout.count()));
    return connection;
}

std::unique_ptr<pqxx::connection> PostgresStore::Borrow() {
    std::unique_lock lock(m_mutex);
    const bool free = m_returned.wait_for(
        lock, m_timeout, [&] { return !m_idle.empty() || m_lent + static_cast<int>(m_idle.size()) < m_capacity; });
    if (!free) throw ServiceError(ServiceFault::Unavailable, "store: every connection to the database stayed in use");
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

void PostgresStore::DropIdle() {
    std::vector<std::unique_ptr<pqxx::connection>> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_idle);
    }
    m_returned.notify_all();
}

StoreStats PostgresStore::Stats() {
    std::lock_guard lock(m_mutex);
    return {m_lent, m_capacity};
}

void PostgresStore::InTransaction(const std::function<void(SqlSession&)>& work) {
    // A connection the database dropped (a restart, an idle timeout) fails before anything is
    // committed, so the work is tried once more on a new one. A commit whose outcome is unknown
    // is never tried again: it throws in_doubt_error, which is no broken_connection.
    for (int attempt = 1;; ++attempt) {
        std::unique_ptr<pqxx::connection> connection = Borrow();
        try {
            if (!connection) connection = Open();
            pqxx::work transaction(*connection);
            PostgresSession session(transaction);
            work(session);
            transaction.commit();
        } catch (const pqxx::broken_connection& error) {
            GiveBack(nullptr);
            DropIdle();
            if (attempt < 2) continue;
            throw ServiceError(ServiceFault::Unavailable, std::string("store: the database is unreachable: ") +
                                                              error.what());
        } catch (const pqxx::in_doubt_error& error) {
            GiveBack(nullptr);
            throw ServiceError(ServiceFault::Unavailable, std::string("store: a commit's outcome is unknown: ") +
                                                              error.what());
        } catch (const pqxx::sql_error& error) {
            GiveBack(std::move(connection));
            if (const std::optional<ServiceFault> fault = FaultOf(error.sqlstate())) {
                throw ServiceError(*fault, std::string("store: ") + error.what());
            }
            throw;
        } catch (...) {
            GiveBack(std::move(connection));
            throw;
        }
        GiveBack(std::move(connection));
        return;
    }
}

bool PostgresStore::HasVersionTable(SqlSession& session) {
    return AsInt(session.Run(sql::POSTGRESQL_HAS_VERSION_TABLE, {}).at(0).at(0)) != 0;
}

std::unique_ptr<RateLimit> PostgresStore::SharedLimit(const std::string& name, double burst, double perSecond) {
    return std::make_unique<StoreRateLimit>(*this, name, burst, perSecond);
}

bool PostgresStore::SpendShared(const std::string& name, const std::string& key, double cost, double burst,
                                double perSecond) {
    bool spent = false;
    InTransaction([&](SqlSession& session) {
        spent = !session.Run(sql::SPEND_FROM_BUCKET, {name, key, burst, cost, perSecond}).empty();
    });
    return spent;
}

void PostgresStore::PruneShared(const std::string& name, double seconds) {
    InTransaction([&](SqlSession& session) { session.Run(sql::PRUNE_BUCKETS, {name, seconds}); });
}

void PostgresStore::LockForMigration(SqlSession& session) {
    // A migration may rewrite large tables: no bound on its statements, nor on waiting its turn.
    session.RunScript("SET LOCAL statement_timeout = 0");
    session.Run("SELECT pg_advisory_xact_lock($1)", {MIGRATION_LOCK});
}

}  // namespace server

namespace server {

void PostgresStore::FollowOthers() {
    if (m_listener) return;
    InTransaction([&](SqlSession& session) {
        m_channel = "orbita_bests_" + AsText(session.Run("SELECT current_schema()", {}).at(0).at(0));
    });
    auto listener = std::make_unique<BestListener>(
        m_url, m_channel, [this](const BestChange& change) { Index().Apply(change); }, [this] { LoadIndex(); });
    // Kept only once it listens, so that a failed start is tried again by the next Migrate.
    listener->Start();
    m_listener = std::move(listener);
}

void PostgresStore::Announce(SqlSession& session, const BestChange& change) {
    if (!m_channel.empty()) session.Run("SELECT pg_notify($1, $2)", {m_channel, BestListener::Payload(change)});
}

}  // namespace server
