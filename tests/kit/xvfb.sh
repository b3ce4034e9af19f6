# Sourced by the window tests: a virtual X server of their own, stopped
# (with whatever the test started as $game_pid) on exit.
# Needs $work; exits 77 (skipped) when Xvfb or xdotool is missing.
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing (scripts/setup.sh)"; exit 77; }
# Xvfb picks a free display itself and writes its number, so tests that
# start at the same moment never race for one. -noreset: by default the
# server resets when its last client leaves, and a window opened during the
# reset (a test's second launch, on a loaded machine) finds no display.
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }
display=":$(head -1 "$work/display")"
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
# A desktop session's private runtime folder, so libraries that look for it
# (the Wayland client SDL tries first) find one and stay quiet.
mkdir -p -m 0700 "$work/xdg-runtime"
export DISPLAY="$display" SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$work/xdg-runtime"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# Waits for the game's window; its id in $window.
wait_for_window() {
  window=""
  for _ in $(seq 300); do
    window="$(xdotool search --name 'Alif Taxi' 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  return 1
}
