#include "server/SqlStore.h"

#include <stdexcept>

#include "engine/platform/Clock.h"

namespace server {

namespace {
constexpr std::string_view MIGRATIONS_TABLE =
    "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
    "applied_at DOUBLE PRECISION NOT NULL)";

std::vector<BoardEntry> Entries(const std::vector<SqlRow>& rows) {
    std::vector<BoardEntry> entries;
    entries.reserve(rows.size());
    for (const SqlRow& row : rows) {
        entries.push_back(
            {SqlStore::AsInt(row[0]), SqlStore::AsInt(row[1]), SqlStore::AsText(row[2]), SqlStore::AsInt(row[3])});
    }
    return entries;
}

int VersionIn(SqlSession& session) {
    return static_cast<int>(SqlStore::AsInt(session.Run(sql::SCHEMA_VERSION, {}).at(0).at(0)));
}
}  // namespace

std::int64_t SqlStore::AsInt(const SqlValue& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
    if (const auto* text = std::get_if<std::string>(&value)) return std::stoll(*text);
    if (const auto* real = std::get_if<double>(&value)) return static_cast<std::int64_t>(*real);
    throw std::runtime_error("store: a number was expected, the database gave NULL");
}

std::string SqlStore::AsText(const SqlValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    throw std::runtime_error("store: a text was expected");
}

double SqlStore::Now() const { return m_clock.UtcSecondsSince1970(); }

void SqlStore::Migrate() {
    InTransaction([&](SqlSession& session) {
        LockForMigration(session);
        session.RunScript(MIGRATIONS_TABLE);
        const int current = VersionIn(session);
        const std::span<const sql::Migration> migrations = Migrations();
        const int latest = migrations.empty() ? 0 : migrations.back().version;
        if (current > latest) {
            throw std::runtime_error("store: the database's schema version " + std::to_string(current) +
                                     " is newer than this server's " + std::to_string(latest));
        }
        for (const sql::Migration& migration : migrations) {
            if (migration.version <= current) continue;
            session.RunScript(migration.statements);
            session.Run(sql::MARK_MIGRATION, {std::int64_t{migration.version}, Now()});
        }
    });
}

int SqlStore::SchemaVersion() {
    int version = 0;
    InTransaction([&](SqlSession& session) {
        session.RunScript(MIGRATIONS_TABLE);
        version = VersionIn(session);
    });
    return version;
}

bool SqlStore::Healthy() {
    try {
        InTransaction([](SqlSession& session) { session.Run("SELECT 1", {}); });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::int64_t SqlStore::AddPlayer(const std::string& selector, const std::string& tokenHash, const std::string& name) {
    std::int64_t id = 0;
    InTransaction([&](SqlSession& session) {
        id = AsInt(session.Run(sql::INSERT_PLAYER, {selector, tokenHash, name, Now()}).at(0).at(0));
    });
    return id;
}

std::optional<PlayerRecord> SqlStore::FindPlayer(const std::string& selector) {
    std::optional<PlayerRecord> player;
    InTransaction([&](SqlSession& session) {
        const std::vector<SqlRow> rows = session.Run(sql::FIND_PLAYER, {selector});
        if (!rows.empty()) player = PlayerRecord{AsInt(rows[0][0]), AsText(rows[0][1]), AsText(rows[0][2])};
    });
    return player;
}

RecordedScore SqlStore::RecordScore(const ScoreRecord& score) {
    RecordedScore recorded;
    InTransaction([&](SqlSession& session) {
        const std::int64_t level = score.level;
        const std::int64_t stars = score.stars;
        recorded.submission = AsInt(session
                                        .Run(sql::INSERT_SUBMISSION, {score.playerId, level, score.levelHash,
                                                                      score.score, stars, score.replayHash, score.at})
                                        .at(0)
                                        .at(0));
        recorded.improved =
            !session.Run(sql::RAISE_BEST, {score.playerId, level, score.levelHash, score.score, stars, score.at})
                 .empty();
        recorded.best = AsInt(session.Run(sql::BEST_ON_LEVEL, {score.playerId, level}).at(0).at(0));
        recorded.total = AsInt(session.Run(sql::TOTAL, {score.playerId}).at(0).at(0));
    });
    return recorded;
}

BoardView SqlStore::Board(std::optional<int> level, std::optional<std::int64_t> playerId, int top, int neighbours) {
    const bool total = !level.has_value();
    // The total's board has no level parameter in front.
    auto params = [&](std::vector<SqlValue> rest) {
        if (!total) rest.insert(rest.begin(), std::int64_t{*level});
        return rest;
    };
    BoardView view;
    InTransaction([&](SqlSession& session) {
        view.top = Entries(session.Run(sql::TopOfBoard(total), params({std::int64_t{top}})));
        if (!playerId) return;
        view.around = Entries(session.Run(sql::AroundPlayer(total), params({*playerId, std::int64_t{neighbours}})));
    });
    for (const BoardEntry& entry : view.around) {
        if (playerId && entry.playerId == *playerId) view.me = entry;
    }
    return view;
}

std::int64_t SqlStore::Total(std::int64_t playerId) {
    std::int64_t total = 0;
    InTransaction([&](SqlSession& session) { total = AsInt(session.Run(sql::TOTAL, {playerId}).at(0).at(0)); });
    return total;
}

bool SqlStore::HasSubmission(std::int64_t submission) {
    bool found = false;
    InTransaction([&](SqlSession& session) { found = !session.Run(sql::HAS_SUBMISSION, {submission}).empty(); });
    return found;
}

}  // namespace server
