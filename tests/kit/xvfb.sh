# Sourced by the window tests: a virtual X server on a display number nobody
# holds, stopped (with whatever the test started as $game_pid) on exit.
# Needs $work; exits 77 (skipped) when Xvfb or xdotool is missing.
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing (scripts/setup.sh)"; exit 77; }
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free display number"; exit 1; }
Xvfb "$display" -screen 0 1600x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY="$display" SDL_AUDIODRIVER=dummy
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# Waits for the game's window; its id in $window.
wait_for_window() {
  window=""
  for _ in $(seq 100); do
    window="$(xdotool search --name 'Alif Taxi' 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  return 1
}
