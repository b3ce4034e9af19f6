# Sourced by the Windows tests: a private Wine prefix in WORK/prefix, made fresh,
# quiet, and shut down when the test ends. Needs WORK set.
export WINEPREFIX="$WORK/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
command -v wine >/dev/null || { echo "wine missing (scripts/windows setup)"; exit 77; }
rm -rf "$WINEPREFIX"
wine wineboot --init >"$WORK/wineboot.log" 2>&1 || { echo "could not make a Wine prefix"; cat "$WORK/wineboot.log"; exit 1; }
wineserver -w
wine_done() { wineserver -k 2>/dev/null || true; }
trap wine_done EXIT
# The Windows name of a Linux path (Wine's Z: drive).
winpath() { echo "Z:${1//\//\\}"; }
