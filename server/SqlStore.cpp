/*
 * Turns each store operation into SQL statements that run inside one transaction, which a derived
 * store supplies through InTransaction and InMigration. Values come back as rows of variants, and
 * AsInt and AsText convert them, so column positions here must match the statements in StoreSql.h.
 * Results are gathered in locals that the transaction's work captures and are handed back only
 * after it has ended. Migrate has to bring the schema up before the other operations can count on
 * its tables. A deal goes from DealFor, which opens it, to ReportPlay, which closes it and stores
 * the answer that a repeated report gets back.
 */
#include "server/SqlStore.h"

#include <set>
#include <stdexcept>

#include "engine/platform/Clock.h"
#include "server/MigrationScript.h"
#include "server/PlayerName.h"
#include "server/RateLimiter.h"

namespace server {

namespace {
// The step whose work folds the names, which needs the game's own name rule.
constexpr int FOLDS_NAMES = 3;
// The step from which the version table keeps a timestamp.
constexpr int KEEPS_TIMESTAMPS = 5;

// Serves both the top and the around queries, so each must select the same six columns in the same
// order. Column 5 is read before column 4 because BoardEntry's fields run in another order than
// the columns; column 4 is a flag, true for anything but 0.
std::vector<BoardEntry> Entries(const std::vector<SqlRow>& rows) {
    std::vector<BoardEntry> entries;
    entries.reserve(rows.size());
    for (const SqlRow& row : rows) {
        entries.push_back({SqlStore::AsInt(row[0]), SqlStore::AsInt(row[1]), SqlStore::AsText(row[2]),
                           SqlStore::AsInt(row[3]), SqlStore::AsInt(row[5]), SqlStore::AsInt(row[4]) != 0});
    }
    return entries;
}

// Seeds take all 64 bits without sign; the stores keep them as decimal text.
std::string SeedText(std::uint64_t seed) { return std::to_string(seed); }

// Shared by FIND_DEAL and DEAL_BY_ID, which must both give id, state, replay hash and answer in
// that order. AsText throws on NULL, so a deal without an answer yet has to come back with a text
// all the same. The state's number is cast unchecked: renumbering DealState would change the
// meaning of stored rows.
DealRecord DealOf(const SqlRow& row) {
    return {SqlStore::AsInt(row[0]), static_cast<DealState>(SqlStore::AsInt(row[1])), SqlStore::AsText(row[2]),
            SqlStore::AsText(row[3])};
}

// Expects exactly a first row with a first column; at() throws std::out_of_range if the statement
// gives none, which rolls the caller's transaction back.
std::int64_t Attempts(SqlSession& session, std::int64_t playerId, std::int64_t level) {
    return SqlStore::AsInt(session.Run(sql::ATTEMPTS, {playerId, level}).at(0).at(0));
}
}  // namespace

std::int64_t SqlStore::AsInt(const SqlValue& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
    if (const auto* text = std::get_if<std::string>(&value)) return std::stoll(*text);
    if (const auto* real = std::get_if<double>(&value)) return static_cast<std::int64_t>(*real);
    throw std::runtime_error("store: a number was expected, the database gave NULL");
}

// An integer is accepted too, so a text of digits that a database returns as a number still reads
// back as its decimal form. Reals and NULL throw.
std::string SqlStore::AsText(const SqlValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    throw std::runtime_error("store: a text was expected");
}

double SqlStore::Now() const { return m_clock.UtcSecondsSince1970(); }

void SqlStore::Migrate() {
    const std::span<const MigrationScript> scripts = MigrationScript::Embedded();
    MigrateTo(scripts.empty() ? 0 : scripts.back().version);
}

// Walks the steps in rising order and stops at the first one beyond `version`; both the break and
// back() as the latest depend on that order. A database at 3 taken to 5 passes steps 1 to 3
// without change, then runs 4 and 5, each in its own transaction, so a failure in 5 leaves a sound
// database at 4.
void SqlStore::MigrateTo(int version) {
    const std::span<const MigrationScript> scripts = MigrationScript::Embedded();
    const int latest = scripts.empty() ? 0 : scripts.back().version;
    for (const MigrationScript& script : scripts) {
        if (script.version > version) break;
        InMigration([&](SqlSession& session) {
            LockForMigration(session);
            // Read again under the lock: another process may have applied it meanwhile.
            const int current = VersionIn(session);
            // Compared with the latest embedded step, not with `version`: a schema from a newer
            // server is refused before anything is written to it.
            if (current > latest) {
                throw std::runtime_error("store: the database's schema version " + std::to_string(current) +
                                         " is newer than this server's " + std::to_string(latest));
            }
            if (current >= script.version) return;
            // A step may have nothing to do in this dialect; it is still marked below, so that
            // version numbers mean the same in every database.
            const std::string statements = script.For(Dialect());
            if (!statements.empty()) session.RunScript(statements);
            // Runs after the step's script and in the same transaction, so the step is never
            // marked as applied with names left unfolded.
            if (script.version == FOLDS_NAMES) FoldNames(session);
            // The step's own script has already run here, so step 5 itself is marked in the new
            // form and only steps 1 to 4 in seconds.
            session.Run(script.version >= KEEPS_TIMESTAMPS ? sql::MARK_MIGRATION : sql::MARK_MIGRATION_IN_SECONDS,
                        {std::int64_t{script.version}, Now()});
        });
    }
}

int SqlStore::VersionIn(SqlSession& session) {
    // Asked first because SCHEMA_VERSION reads a table that a fresh database does not have.
    if (!HasVersionTable(session)) return 0;
    return static_cast<int>(AsInt(session.Run(sql::SCHEMA_VERSION, {}).at(0).at(0)));
}

int SqlStore::SchemaVersion() {
    int version = 0;
    InTransaction([&](SqlSession& session) { version = VersionIn(session); });
    return version;
}

// The default keeps the budget in this process and ignores the name: two calls with one name give
// two separate budgets. A store that several processes share has to override it.
std::unique_ptr<RateLimit> SqlStore::SharedLimit(const std::string&, double burst, double perSecond) {
    return std::make_unique<RateLimiter>(burst, perSecond);
}

// Goes through the same transaction as real work, so a store that cannot open one in time counts
// as unhealthy as well.
bool SqlStore::Healthy() {
    try {
        InTransaction([](SqlSession& session) { session.Run("SELECT 1", {}); });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void SqlStore::FoldNames(SqlSession& session) {
    std::set<std::string> taken;
    for (const SqlRow& row : session.Run(sql::PLAYER_NAMES, {})) {
        std::string name = AsText(row[1]);
        const std::string base = name;
        // The number is put after the base, not after the last try: three players called "Ana"
        // become "Ana", "Ana 2" and "Ana 3". One who was already called "Ana 2" and comes later
        // becomes "Ana 2 2". The order of PLAYER_NAMES decides who keeps a name unchanged.
        for (int n = 2; taken.contains(PlayerName::Folded(name)); ++n) name = base + " " + std::to_string(n);
        taken.insert(PlayerName::Folded(name));
        session.Run(sql::RENAME_PLAYER, {AsInt(row[0]), name, PlayerName::Folded(name)});
    }
}

// Gives no id when the insert returns no row, which the caller must treat as a player not added.
std::optional<std::int64_t> SqlStore::AddPlayer(const std::string& selector, const std::string& tokenHash,
                                                const std::string& name) {
    std::optional<std::int64_t> id;
    InTransaction([&](SqlSession& session) {
        const std::vector<SqlRow> rows =
            session.Run(sql::INSERT_PLAYER, {selector, tokenHash, name, Now(), PlayerName::Folded(name)});
        if (!rows.empty()) id = AsInt(rows[0][0]);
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

// `after` is the id of the last deal the client knows, which makes a repeated request harmless.
// With deal 7 open and after = 7, deal 7 is given up and a fresh one, say 8, is dealt. If that
// answer is lost and the client asks again with after = 7, the latest is 8, so 8 comes back with
// its stored seed and `freshSeed` goes unused.
Deal SqlStore::DealFor(std::int64_t playerId, int level, std::int64_t after, std::uint64_t freshSeed) {
    Deal deal{0, level, freshSeed, 0};
    const std::int64_t lvl = level;
    InTransaction([&](SqlSession& session) {
        std::vector<SqlRow> latest = session.Run(sql::LATEST_DEAL, {playerId, lvl});
        const bool upToDate = latest.empty() || AsInt(latest[0][0]) == after;
        const bool open = !latest.empty() && AsInt(latest[0][2]) == static_cast<int>(DealState::Open);
        // A racing request closed it first: what it dealt is the latest now.
        if (upToDate && open && session.Run(sql::GIVE_UP_DEAL, {AsInt(latest[0][0])}).empty()) {
            latest = session.Run(sql::LATEST_DEAL, {playerId, lvl});
        } else if (upToDate) {
            // Clearing the rows is what asks for a new deal below: the known deal is closed, or
            // there was none.
            latest.clear();
        }
        if (latest.empty()) {
            const std::vector<SqlRow> dealt =
                session.Run(sql::INSERT_DEAL, {playerId, lvl, SeedText(freshSeed), Now()});
            // No row from the insert means another request dealt in between; its deal is taken
            // instead, so both clients play the same seed.
            if (dealt.empty()) latest = session.Run(sql::LATEST_DEAL, {playerId, lvl});
            if (!dealt.empty()) deal.id = AsInt(dealt[0][0]);
        }
        if (!latest.empty()) {
            deal.id = AsInt(latest[0][0]);
            // Read as unsigned from text, since seeds above 9223372036854775807 do not fit the
            // signed integers of SqlValue.
            deal.seed = std::stoull(AsText(latest[0][1]));
        }
        deal.attempts = Attempts(session, playerId, lvl);
    });
    return deal;
}

std::optional<DealRecord> SqlStore::FindDeal(std::int64_t playerId, int level, std::uint64_t seed) {
    std::optional<DealRecord> deal;
    InTransaction([&](SqlSession& session) {
        const std::vector<SqlRow> rows = session.Run(sql::FIND_DEAL, {playerId, std::int64_t{level}, SeedText(seed)});
        if (!rows.empty()) deal = DealOf(rows[0]);
    });
    return deal;
}

// Closing the deal, the submission, the best score and the answer commit together or not at all.
// `answerOf` is called inside the transaction, so it should be quick, and if it throws, the deal
// stays open for another report.
ReportOutcome SqlStore::ReportPlay(const ScoreRecord& score,
                                   const std::function<std::string(const RecordedScore&)>& answerOf) {
    ReportOutcome outcome;
    InTransaction([&](SqlSession& session) {
        // Starts clean, so nothing would linger if a store ran the work a second time.
        outcome = {};
        // Closing the deal first holds it: a second report of it waits here, then finds it closed.
        if (session.Run(sql::REPORT_DEAL, {score.deal, score.playerId, score.replayHash}).empty()) {
            const std::vector<SqlRow> rows = session.Run(sql::DEAL_BY_ID, {score.deal});
            if (rows.empty()) throw std::runtime_error("store: a report of a deal that is not there");
            // `recorded` stays false here, and the deal carries the hash and answer of the first
            // report, for the caller to compare and repeat.
            outcome.deal = DealOf(rows[0]);
            return;
        }
        const std::int64_t level = score.level;
        const std::int64_t stars = score.stars;
        RecordedScore& recorded = outcome.score;
        recorded.submission =
            AsInt(session
                      .Run(sql::INSERT_SUBMISSION, {score.playerId, level, score.levelHash, score.score, stars,
                                                    score.replayHash, score.at, score.deal, std::int64_t{score.won}})
                      .at(0)
                      .at(0));
        // The && keeps a lost play from ever reaching RAISE_BEST: it is kept as a submission but
        // cannot change the best score.
        recorded.improved =
            score.won &&
            !session.Run(sql::RAISE_BEST, {score.playerId, level, score.levelHash, score.score, stars, score.at})
                 .empty();
        // Best, total and attempts are read after the writes above, so they already include this
        // play.
        recorded.best = AsInt(session.Run(sql::BEST_ON_LEVEL, {score.playerId, level}).at(0).at(0));
        recorded.total = AsInt(session.Run(sql::TOTAL, {score.playerId}).at(0).at(0));
        recorded.attempts = Attempts(session, score.playerId, level);
        outcome.answer = answerOf(recorded);
        session.Run(sql::ANSWER_DEAL, {score.deal, outcome.answer});
        outcome.recorded = true;
        outcome.deal = {score.deal, DealState::Reported, score.replayHash, outcome.answer};
    });
    return outcome;
}

BoardView SqlStore::Board(std::optional<int> level, std::optional<std::int64_t> playerId, int top, int neighbours) {
    const bool total = !level.has_value();
    // The total's board has no level parameter in front.
    auto params = [&](std::vector<SqlValue> rest) {
        // Board(5, 42, 10, 3) binds {5, 10} and then {5, 42, 3}; without a level the same calls
        // bind {10} and {42, 3}. The statements number their parameters to match.
        if (!total) rest.insert(rest.begin(), std::int64_t{*level});
        return rest;
    };
    BoardView view;
    InTransaction([&](SqlSession& session) {
        view.top = Entries(session.Run(sql::TopOfBoard(total), params({std::int64_t{top}})));
        if (!playerId) return;
        view.around = Entries(session.Run(sql::AroundPlayer(total), params({*playerId, std::int64_t{neighbours}})));
    });
    // The player's own entry is picked out of the neighbours instead of queried again; it stays
    // empty when the player has no place on this board.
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
