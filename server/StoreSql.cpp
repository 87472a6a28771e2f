/*
 * Builds the board queries from shared pieces of text, in a level and a total form. RankedBoard
 * opens the statement with its WITH part, and the other board queries append their SELECT to it.
 * Only parameter numbers go into the text.
 */
#include "server/StoreSql.h"

namespace server::sql {

namespace {
// The board's first free parameter: the level board spends $1 on its level.
std::string Param(bool total, int n) { return "$" + std::to_string(total ? n - 1 : n); }

// The columns of an entry, the attempts counted only for the rows shown.
std::string EntryColumns(bool total) {
    return "places.player_id, places.place, places.name, places.score, places.dealt, "
           "(SELECT COUNT(*) FROM deals d WHERE d.player_id = places.player_id" +
           std::string(total ? "" : " AND d.level = $1") + ")";
}
}  // namespace

// Three players are $2, $3, $4 on a level and $1, $2, $3 on the total. `count` must be at least 1,
// since PostgreSQL rejects an empty IN list.
std::string ShownPlayers(bool total, std::size_t count) {
    std::string list;
    for (std::size_t i = 0; i < count; ++i) list += (i ? ", " : "") + Param(total, static_cast<int>(i) + 2);
    return "SELECT p.id, p.name, (SELECT COUNT(*) FROM deals d WHERE d.player_id = p.id" +
           std::string(total ? "" : " AND d.level = $1") + ") FROM players p WHERE p.id IN (" + list + ")";
}

std::string RankedBoard(bool total) {
    // MIN(dealt) stays 1 only when every level's best was dealt; MAX(reached_at) dates the total
    // by its latest raise.
    const std::string scores =
        total ? "SELECT player_id, CAST(SUM(score) AS BIGINT) AS score, MAX(reached_at) AS reached_at, "
                "MIN(dealt) AS dealt FROM best_scores GROUP BY player_id"
              : "SELECT player_id, score, reached_at, dealt FROM best_scores WHERE level = $1";
    return "WITH scores AS (" + scores +
           "), places AS (SELECT s.player_id, ROW_NUMBER() OVER (ORDER BY s.score DESC, s.reached_at ASC, "
           "s.player_id ASC) AS place, p.name, s.score, s.dealt FROM scores s JOIN players p ON p.id = s.player_id) ";
}

std::string TopOfBoard(bool total) {
    return RankedBoard(total) + "SELECT " + EntryColumns(total) + " FROM places WHERE place <= " + Param(total, 2) +
           " ORDER BY place";
}

// At place 2 with 3 neighbours the range is -1 to 5, which yields places 1 to 5. Without a score
// `mine` is empty, and so is the join.
std::string AroundPlayer(bool total) {
    return RankedBoard(total) + ", mine AS (SELECT place FROM places WHERE player_id = " + Param(total, 2) +
           ") SELECT " + EntryColumns(total) + " FROM places, mine WHERE places.place BETWEEN mine.place - " +
           Param(total, 3) + " AND mine.place + " + Param(total, 3) + " ORDER BY places.place";
}

}  // namespace server::sql
