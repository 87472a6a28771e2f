-- A name is unique as a player reads it.
CREATE UNIQUE INDEX players_by_folded_name ON players (folded_name);
