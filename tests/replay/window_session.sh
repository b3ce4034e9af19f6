#!/usr/bin/env bash
# A session played in a real window under a virtual X server, with clicks and
# key presses sent by xdotool, recorded with --record; then replayed headless.
#   window_session.sh GAME WORK session   60 s, ended by SIGTERM: the replay reaches the recorded state
#   window_session.sh GAME WORK killed    a few seconds, ended by SIGKILL: the cut recording replays
#                                          up to its last whole frame
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail
game="$1" work="$2" mode="$3"
rm -rf "$work" && mkdir -p "$work"

source "$(dirname "$0")/../kit/xvfb.sh"

"$game" --record "$work/session.rec" --data-dir "$work/data" >"$work/record.out" 2>"$work/record.err" &
game_pid=$!
wait_for_window || { echo "the window did not open"; cat "$work/record.err"; exit 1; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
started=$(now_ms)
# Waits until SECONDS (as 12 or 12.5) after the window opened.
at() {
  local whole=${1%%.*} part=0
  [[ $1 == *.* ]] && part=${1#*.}
  part="${part}000"
  local due=$((started + 10#$whole * 1000 + 10#${part:0:3})) now
  now=$(now_ms)
  if ((due > now)); then sleep "$(((due - now) / 1000)).$(printf '%03d' $(((due - now) % 1000)))"; fi
}
# Clicks at a point of the 1280x720 canvas, wherever and however large the window is.
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
click() { xdotool mousemove --window "$window" $(($1 * WIDTH / 1280)) $(($2 * HEIGHT / 720)) click 1; }
key() { xdotool key --window "$window" "$@"; }

if [ "$mode" = killed ]; then
  at 1; click 640 630          # start
  at 2; click 460 180          # the letter shooter
  at 3; key Up; at 3.5; key Down
  at 4.3
  kill -9 "$game_pid"
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
  printf 'state\nscene\n' | "$game" --replay "$work/session.rec" --console >"$work/replay.out" 2>"$work/replay.err"
  # The recording must reach close to the kill, 4.3 s after the window opened:
  # judged by its clock, not its frame count (a loaded or sanitizer build
  # draws fewer frames in the same seconds).
  read -r frames seconds < <(grep -oE 'replaying .*: [0-9]+ frames, [0-9.]+ s' "$work/replay.err" |
    sed -E 's/.*: ([0-9]+) frames, ([0-9.]+) s/\1 \2/') || true
  if [ -z "${seconds:-}" ] || ! awk -v s="$seconds" 'BEGIN { exit !(s >= 3.0) }'; then
    echo "the cut recording replayed ${frames:-no} frames, ${seconds:-no} s (about 4.3 s were played)"
    cat "$work/replay.err"; exit 1
  fi
  grep -qE '^[0-9a-f]{16}$' <(head -1 "$work/replay.out") || { echo "no state after the replay"; cat "$work/replay.out" "$work/replay.err"; exit 1; }
  echo "the recording cut by SIGKILL replayed $frames frames to $(head -1 "$work/replay.out") in scene $(sed -n 2p "$work/replay.out")"
  exit 0
fi

# 60 s as a player: start, the shooter with lane keys, bombs and the repeat key,
# back to the title, a taxi district with taps to jump.
at 1.5; click 640 630         # start
at 3; click 460 180           # the letter shooter
at 4; click 510 557           # its how to play: Got it
for t in $(seq 5 2 39); do
  at "$t"; key Up
  at "$t.6"; key Down Down
  at "$t.9"; key space
  at "$t.95"; key r
done
at 41; key Escape             # back to the title
at 43; click 460 275          # Taxi
at 45; click 190 340          # Asakusa
at 46.5; click 510 557        # a how to play, if one shows
for t in $(seq 48 1 58); do
  at "$t"; click 400 400
  at "$t.5"; click 800 500
done
at 60
kill -TERM "$game_pid"
wait "$game_pid" || { echo "the recording program did not end cleanly"; cat "$work/record.err"; exit 1; }
game_pid=""
recorded=$(tail -1 "$work/record.out")
[[ "$recorded" =~ ^state\ [0-9a-f]{16}$ ]] || { echo "no state line at the end: $recorded"; cat "$work/record.err"; exit 1; }
printf 'state\n' | "$game" --replay "$work/session.rec" --console >"$work/replay.out" 2>"$work/replay.err"
replayed="state $(head -1 "$work/replay.out")"
echo "recorded: $recorded ($(stat -c %s "$work/session.rec") bytes); replayed: $replayed"
grep -h 'replaying' "$work/replay.err" || true
[ "$recorded" = "$replayed" ]
