# Sourced by the tests and benchmarks that open a real window: a virtual X
# server on a display number nobody holds, DISPLAY set, its process in $xvfb,
# stopped by xvfb_done. Needs WORK set (its log goes there).
display=""
for n in $(seq 90 190); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free display number"; exit 1; }
Xvfb "$display" -screen 0 1600x900x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
xvfb=$!
xvfb_done() { kill "$xvfb" 2>/dev/null || true; }
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
now_ms() { echo $(($(date +%s%N) / 1000000)); }
