# Sourced by the Windows tests and benchmark: a virtual X server on a free
# display, DISPLAY set, stopped by xvfb_done. Needs WORK set.
display=""
for n in $(seq 141 190); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free display number"; exit 1; }
Xvfb "$display" -screen 0 1600x900x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
xvfb=$!
xvfb_done() { kill "$xvfb" 2>/dev/null || true; }
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
now_ms() { echo $(($(date +%s%N) / 1000000)); }
