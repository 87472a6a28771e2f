-- A level's board in its order, and a player's submissions.
CREATE INDEX best_scores_by_level ON best_scores (level, score DESC, reached_at);
CREATE INDEX submissions_by_player ON submissions (player_id);
