#!/usr/bin/env bash
# The rank index at scale on both stores: bench/services_rank on a SQLite file and on a scratch
# PostgreSQL, each a store of PLAYERS players (ORBITA_BENCH_PLAYERS, 1,000,000) × 30 levels.
# The SQLite store is kept in DIR (ORBITA_BENCH_DIR, build/release/bench/rank) and made again
# only when its generator or size changed; the scratch PostgreSQL is new on every run, so its
# store is always made (minutes at a million players). Prints both runs' output; scripts/bench
# reads the goal lines. A quick run: ORBITA_BENCH_PLAYERS=20000 bench/services_rank.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build/release}
export ORBITA_BENCH_DIR=${ORBITA_BENCH_DIR:-$build/bench/rank}
mkdir -p "$ORBITA_BENCH_DIR"

work=$(mktemp -d /tmp/orbita-rank.XXXXXX)
chmod 711 "$work"  # the database's user must reach its folder inside
cleanup() {
  scripts/scratch-postgres stop "$work/pg" || true
  rm -rf "$work"
}
trap cleanup EXIT

ORBITA_BENCH_STORE=sqlite "$build/bench/services_rank"
scripts/scratch-postgres start "$work/pg" >"$work/pg.env"
# shellcheck source=/dev/null
source "$work/pg.env"
ORBITA_BENCH_STORE=postgresql "$build/bench/services_rank"
