#!/usr/bin/env bash
# The Windows game's window under Wine on a virtual X server, beside the Linux
# game's: window.sh WIN_GAME LINUX_GAME LINUX_ASSETS WORK
# Both open their window on the title; a picture of each is taken after the
# same wait and the two must match but for a few pixels (the title animates).
# Prints how long each took to present its first frame. Exits 77 (skipped)
# without Xvfb, xdotool or ImageMagick.
set -euo pipefail
win_game="$1" linux_game="$2" linux_assets="$3" WORK="$4"
for tool in Xvfb xdotool import compare; do
  command -v $tool >/dev/null || { echo "$tool missing (scripts/windows setup)"; exit 77; }
done
rm -rf "$WORK" && mkdir -p "$WORK"
. "$(dirname "$0")/wine_prefix.sh"
fail() { echo "FAIL: $*"; exit 1; }

work="$WORK"
. "$(dirname "$0")/../kit/xvfb.sh"
# xvfb.sh's own cleanup, and Wine's server after it.
trap 'cleanup; wine_done' EXIT
now_ms() { echo $(($(date +%s%N) / 1000000)); }
export ALIFTAXI_FIRST_FRAME=line

# shot NAME COMMAND...: starts the game, waits for its first frame and window,
# takes the picture 3 s later, and ends it.
shot() {
  local name="$1"
  shift
  local started window=""
  started=$(now_ms)
  "$@" --data-dir "$WORK/$name-data" >"$WORK/$name.out" 2>"$WORK/$name.err" &
  game_pid=$!
  for _ in $(seq 600); do grep -q presented "$WORK/$name.out" 2>/dev/null && break; sleep 0.05; done
  grep -q presented "$WORK/$name.out" || fail "$name: no first frame; $(tail -5 "$WORK/$name.err")"
  echo "$name: first frame presented $(($(now_ms) - started)) ms after the start"
  for _ in $(seq 100); do
    window="$(xdotool search --onlyvisible --name '^Alif Taxi$' 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "$name: no window named Alif Taxi"
  sleep 3
  import -window "$window" "$WORK/$name.png"
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
  [ "$name" = windows ] && wineserver -k 2>/dev/null || true
  sleep 0.5
}
ALIFTAXI_ASSETS="$linux_assets" shot linux "$linux_game"
shot windows env -u ALIFTAXI_ASSETS wine "$win_game"

size() { identify -format '%wx%h' "$1"; }
[ "$(size "$WORK/linux.png")" = "$(size "$WORK/windows.png")" ] ||
  fail "the windows differ in size: $(size "$WORK/linux.png") on Linux, $(size "$WORK/windows.png") under Wine"
differing=$(compare -metric AE -fuzz 8% "$WORK/linux.png" "$WORK/windows.png" "$WORK/difference.png" 2>&1 || true)
total=$(identify -format '%[fx:w*h]' "$WORK/linux.png")
echo "pictures: $differing of $total pixels differ"
# The title is drawn from the same scene and fonts: nearly every pixel agrees.
awk -v d="${differing%%[^0-9]*}" -v t="$total" 'BEGIN { exit !(d + 0 <= t * 0.02) }' ||
  fail "the Windows window's picture differs from the Linux one in $differing pixels (see $WORK/difference.png)"
