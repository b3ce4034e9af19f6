#!/usr/bin/env bash
# A window run as a desktop sees it: the window's class is the app id (so a
# dock groups it with its menu entry) and it carries an icon; its terminal
# stays quiet, the game's debug lines and frame summary going to the log
# file; ended by SIGTERM it ends cleanly, and what it printed on a pipe
# arrives whole.
#   quiet_window.sh GAME WORK APP_ID
set -euo pipefail
game="$1" work="$2" app_id="$3"
rm -rf "$work" && mkdir -p "$work"
command -v xprop >/dev/null || { echo "xprop missing (x11-utils, scripts/setup.sh)"; exit 77; }
source "$(dirname "$0")/../kit/xvfb.sh"
fail() { echo "quiet window: $*" >&2; exit 1; }

# Launch 2, so the review prompt's debug lines are written too.
"$game" --data-dir "$work/data" >"$work/first.out" 2>"$work/first.err" </dev/null &
game_pid=$!
wait_for_window || fail "the window did not open: $(cat "$work/first.err")"
sleep 1
kill -TERM "$game_pid"; wait "$game_pid" || fail "the first run did not end cleanly"
"$game" --data-dir "$work/data" --record "$work/run.rec" 2>"$work/run.err" </dev/null | cat >"$work/run.out" &
pipe=$!
wait_for_window || fail "the window did not open again: $(cat "$work/run.err")"
game_pid=$(pgrep -n -f -- "--record $work/run.rec" || true)
sleep 2
class=$(xprop -id "$window" WM_CLASS)
[[ "$class" == *"\"$app_id\""* ]] || fail "the window's class is not $app_id: $class"
# Read whole: grep -q leaving early would stop xprop mid-icon and fail the pipe.
icon=$(xprop -id "$window" _NET_WM_ICON)
[[ "$icon" == *"Icon (64 x 64)"* ]] || fail "the window has no 64x64 icon: ${icon:0:200}"
kill -TERM "$game_pid"
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
game_pid=""
wait "$pipe" || true

for f in first.out first.err run.err; do
  [ ! -s "$work/$f" ] || fail "the window run printed on its terminal ($f): $(head -3 "$work/$f")"
done
# The one line a --record run owes its caller, through a pipe, after SIGTERM.
grep -qE '^state [0-9a-f]{16}$' "$work/run.out" || fail "the state line did not arrive through the pipe: $(cat "$work/run.out")"
log="$work/data/aliftaxi.log"
grep -q "launchCount2" "$log" || fail "the debug lines are not in the log file"
grep -q "aliftaxi: frames " "$log" || fail "the frame summary is not in the log file"
