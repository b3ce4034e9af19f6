#!/usr/bin/env bash
# The flow docs/ranking.md shows by hand: a key made with rankd-sign, a
# player registered and the game's real shooter run submitted with curl,
# and the run on board 0, verified. Its own redis-server and rankd on free
# loopback ports, stopped at the end.
#   by_hand.sh RANKD RANKD_SIGN GAME ASSETS FIXTURES [RANKD OPTIONS...]
set -euo pipefail
rankd="$1" sign="$2" game="$3" assets="$4" fixtures="$5"
shift 5
dir=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
redis_port=$(free_port)
port=$(free_port)
redis-server --port "$redis_port" --bind 127.0.0.1 --dir "$dir" --save '' --appendonly yes --appendfsync always \
  >"$dir/redis.log" 2>&1 &
pids+=($!)
"$rankd" --port "$port" --redis "127.0.0.1:$redis_port" --game "$game" --assets "$assets" "$@" >"$dir/rankd.log" 2>&1 &
pids+=($!)
url="http://127.0.0.1:$port"
for _ in $(seq 100); do curl -sf "$url/healthz" >/dev/null && break; sleep 0.1; done

cd "$dir"
key=$("$sign" keygen me.key)
printf '{"public_key":"%s","name":"Layla","nonce":"%s","time":%s}' "$key" "$("$sign" nonce)" "$(date +%s)" >join.json
joined=$(curl -s -H "X-Alif-Signature: $("$sign" sign me.key POST /v1/players join.json)" --data-binary @join.json "$url/v1/players")
id=$(sed -n 's/.*"player_id":"\([0-9a-f]*\)".*/\1/p' <<<"$joined")
[ -n "$id" ] || { echo "registering failed: $joined"; cat rankd.log; exit 1; }

state=$(sed -n 's/^state //p' "$fixtures/shooter_over.state")
printf '{"value":46,"game_seconds":100.885,"version":"0.1.0","state":"%s","recording":"%s","nonce":"%s","time":%s}' \
  "$state" "$(gzip -c "$fixtures/shooter_over.rec" | base64 -w0)" "$("$sign" nonce)" "$(date +%s)" >run.json
sent=$(curl -s -H "X-Alif-Player: $id" -H "X-Alif-Signature: $("$sign" sign me.key POST /v1/boards/0/runs run.json)" \
  --data-binary @run.json "$url/v1/boards/0/runs")
grep -q '"run_id"' <<<"$sent" || { echo "submitting failed: $sent"; cat rankd.log; exit 1; }
for _ in $(seq 300); do
  board=$(curl -s "$url/v1/boards/0")
  if grep -q '"name":"Layla","rank":1,"value":46,"verified":true' <<<"$board"; then
    echo "verified on board 0: $board"
    exit 0
  fi
  sleep 0.2
done
echo "the run never stood verified: $board"
cat rankd.log
exit 1
