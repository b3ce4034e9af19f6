#!/usr/bin/env bash
# The Windows build's own test suite under Wine: suite.sh BUILD_WIN [CTEST ARGS...]
# Runs in the build's Wine prefix with one Wine server kept running for the
# whole suite: a first program that had to start the server beside another
# sometimes hangs on its way out under Wine 8, after its tests passed; a
# test that runs out of time is tried once more for the same reason.
set -euo pipefail
build="$(cd "$1" && pwd)"
shift
export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$WINEPREFIX/system.reg" ] || { echo "no Wine prefix in $WINEPREFIX: run scripts/windows first"; exit 1; }
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit
ctest --test-dir "$build" --output-on-failure --timeout 300 --repeat after-timeout:2 "$@"
