#!/usr/bin/env bash
# The services server under load, on loopback only: a scratch PostgreSQL, four server processes
# on it, CLIENTS players (200) submitting replays the bot won for SECONDS (60). A third of the way
# in, one server process is killed with SIGKILL; afterwards every submission a client saw
# acknowledged must be in the store. Prints the load client's figures, then its goals as
# scripts/bench reads them. Takes about SECONDS + 30 s on the release build.
set -euo pipefail
cd "$(dirname "$0")/.."

clients=${CLIENTS:-200}
seconds=${SECONDS_OF_LOAD:-60}
build=${BUILD:-build/release}
servers=4

work=$(mktemp -d /tmp/orbita-load.XXXXXX)
chmod 711 "$work"  # the database's user must reach its folder inside
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  scripts/scratch-postgres stop "$work/pg" || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

scripts/scratch-postgres start "$work/pg" >"$work/pg.env"
# shellcheck source=/dev/null
source "$work/pg.env"

# The bot's wins on the first levels, written as replays by the runner.
mkdir "$work/replays"
for level in 1 2 3; do
  for seed in 1 2 3 4 5 6; do
    file="$work/replays/$level-$seed.replay"
    report=$("$build/app/orbita" --headless --build-index "$level" --seed "$seed" --autoplay --record "$file" \
      --data-dir "$work/data-$level-$seed" 2>/dev/null | tail -n 1)
    if ! grep -q '"won":true' <<<"$report"; then rm -f "$file"; fi
  done
done
echo "services_load: $(ls "$work/replays" | wc -l) won replays" >&2

ports=()
for i in $(seq 1 "$servers"); do
  port=$(free_port)
  "$build/server/orbita-services" --port "$port" --database "$ORBITA_TEST_POSTGRES" --threads 64 \
    --address-limit 1000000 --token-limit 1000000 2>"$work/server-$i.log" &
  pids+=($!)
  ports+=("$port")
done
for port in "${ports[@]}"; do
  for _ in $(seq 1 100); do
    if /usr/bin/python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/v1/health', timeout=1)" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
done

victim=${pids[1]}
(sleep $((seconds / 3)) && kill -9 "$victim" && echo "services_load: killed server $victim with SIGKILL" >&2) &
killer=$!

"$build/bench/services_load" --ports "$(IFS=,; echo "${ports[*]}")" --clients "$clients" --seconds "$seconds" \
  --replays "$work/replays" --acked "$work/acked" | tee "$work/report.json"
wait "$killer" || true

acked=$(wc -l <"$work/acked")
missing=$(psql "$ORBITA_TEST_POSTGRES" -At -v ON_ERROR_STOP=1 \
  -c "CREATE TEMP TABLE acked (id BIGINT)" -c "\\copy acked FROM '$work/acked'" \
  -c "SELECT count(*) FROM acked LEFT JOIN submissions s USING (id) WHERE s.id IS NULL" | tail -n 1)

echo "Goals:"
if [ "$missing" -eq 0 ]; then
  echo "  ok   every acknowledged score kept after a server's SIGKILL [$acked acknowledged, 0 missing]"
else
  echo "  MISS every acknowledged score kept after a server's SIGKILL [$acked acknowledged, $missing missing]"
fi
