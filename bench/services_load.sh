#!/usr/bin/env bash
# The services server under load, on loopback only: a scratch PostgreSQL, four server processes
# on it, CLIENTS players (200) each asking for a dealt board, playing it with the bot and
# submitting the replay, back to back for SECONDS (60). A third of the way in, one server process
# is killed with SIGKILL; afterwards every submission a client saw acknowledged must be in the
# store. Prints the load client's figures, the servers' CPU time and the verified plays per
# second of it, then its goals as scripts/bench reads them. Takes about SECONDS + 30 s on the
# release build.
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

ports=()
# Every player of the load connects from 127.0.0.1: the cap on connections per address is lifted.
for i in $(seq 1 "$servers"); do
  port=$(free_port)
  "$build/server/orbita-services" --port "$port" --database "$ORBITA_TEST_POSTGRES" --threads 64 \
    --address-limit 1000000 --token-limit 1000000 \
    --address-play-limit 10000000 --token-play-limit 10000000 --registration-limit 1000000 \
    --max-connections-per-address 1000 2>"$work/server-$i.log" &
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

# Each server's CPU time (user and system, in clock ticks) every half second, the killed one's
# last sample kept, so that the verified plays can be given per second of a core.
cpu_of() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }
(
  while sleep 0.5; do
    for pid in "${pids[@]}"; do
      ticks=$(cpu_of "$pid") && [ -n "$ticks" ] && echo "$pid $ticks"
    done
  done >"$work/cpu"
) &
sampler=$!

victim=${pids[1]}
(sleep $((seconds / 3)) && kill -9 "$victim" && echo "services_load: killed server $victim with SIGKILL" >&2) &
killer=$!

"$build/bench/services_load" --ports "$(IFS=,; echo "${ports[*]}")" --clients "$clients" --seconds "$seconds" \
  --acked "$work/acked" | tee "$work/report.json"
wait "$killer" || true
sleep 1
kill "$sampler" 2>/dev/null || true

acked=$(wc -l <"$work/acked")
hz=$(getconf CLK_TCK)
server_cpu=$(awk -v hz="$hz" '{last[$1] = $2} END {for (p in last) t += last[p]; printf "%.1f", t / hz}' "$work/cpu")
per_core=$(awk -v n="$acked" -v t="$server_cpu" 'BEGIN {printf "%.0f", (t > 0 ? n / t : 0)}')
echo "services_load: the servers spent $server_cpu s of CPU: $per_core verified plays a second of a core" >&2

missing=$(psql "$ORBITA_TEST_POSTGRES" -At -v ON_ERROR_STOP=1 \
  -c "CREATE TEMP TABLE acked (id BIGINT)" -c "\\copy acked FROM '$work/acked'" \
  -c "SELECT count(*) FROM acked LEFT JOIN submissions s USING (id) WHERE s.id IS NULL" | tail -n 1)

echo "Goals:"
if [ "$missing" -eq 0 ]; then
  echo "  ok   every acknowledged score kept after a server's SIGKILL [$acked acknowledged, 0 missing]"
else
  echo "  MISS every acknowledged score kept after a server's SIGKILL [$acked acknowledged, $missing missing]"
fi
