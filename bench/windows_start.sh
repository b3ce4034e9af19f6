#!/usr/bin/env bash
# The first presented window frame of the Windows game under Wine beside the
# Linux game's, on one virtual X server: exec (or `wine` started) to the line
# "presented" (ALIFTAXI_FIRST_FRAME=quit), RUNS launches of each, alternating.
#   bench/windows_start.sh WIN_GAME LINUX_GAME ASSETS [RUNS]
# WIN_GAME is build-win/dist/aliftaxi.exe (scripts/windows), LINUX_GAME the
# release build's aliftaxi. Wine's server is kept running between launches,
# as it is on a desktop with Wine in use; a first launch that starts it is
# reported apart. Prints each side's median and range in ms.
set -euo pipefail
win_game="$1" linux_game="$2" assets="$3" runs="${4:-7}"
WORK="$(mktemp -d /tmp/aliftaxi-winbench-XXXXXX)"
tests="$(cd "$(dirname "$0")/../tests/windows" && pwd)"
. "$tests/wine_prefix.sh"
work="$WORK"
. "$tests/../kit/xvfb.sh"
trap 'cleanup; wine_done; rm -rf "$WORK"' EXIT
now_ms() { echo $(($(date +%s%N) / 1000000)); }
export ALIFTAXI_FIRST_FRAME=quit

# once NAME COMMAND...: ms from the start to "presented".
once() {
  local name="$1" started
  shift
  started=$(now_ms)
  "$@" --data-dir "$WORK/$name-data" 2>"$WORK/$name.err" | grep -q -m1 presented ||
    { echo "$name: no first frame: $(tail -3 "$WORK/$name.err")" >&2; exit 1; }
  echo $(($(now_ms) - started))
}
summary() { sort -n | awk '{v[NR]=$1} END {printf "median %d ms (%d to %d, %d runs)\n", v[int((NR+1)/2)], v[1], v[NR], NR}'; }

wineserver -k 2>/dev/null || true
echo "windows, Wine's server not yet running: $(once cold env -u ALIFTAXI_ASSETS wine "$win_game") ms"
wineserver -w
wineserver -p  # a server kept running from here on, warmed by one launch not counted
once warm env -u ALIFTAXI_ASSETS wine "$win_game" >/dev/null
: >"$WORK/linux.ms"
: >"$WORK/windows.ms"
for _ in $(seq "$runs"); do
  ALIFTAXI_ASSETS="$assets" once linux "$linux_game" >>"$WORK/linux.ms"
  once windows env -u ALIFTAXI_ASSETS wine "$win_game" >>"$WORK/windows.ms"
done
echo "linux:   $(summary <"$WORK/linux.ms")"
echo "windows: $(summary <"$WORK/windows.ms")"
