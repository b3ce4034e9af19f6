#!/usr/bin/env bash
# The Windows build's own test suite under Wine: suite.sh BUILD_WIN [CTEST ARGS...]
# Runs in the build's Wine prefix with one Wine server kept running for the
# whole suite: a first program that had to start the server beside another
# sometimes hangs on its way out under Wine 8, after its tests passed, and
# on a busy machine Wine now and then fails to start a program at all
# ("ShellExecuteEx failed: Internal error") before any test of it ran; a
# test that fails is tried once more for those reasons (the Linux suite runs
# the same tests with no second try).
set -euo pipefail
build="$(cd "$1" && pwd)"
shift
export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$WINEPREFIX/system.reg" ] || { echo "no Wine prefix in $WINEPREFIX: run scripts/windows first"; exit 1; }
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit
ctest --test-dir "$build" --output-on-failure --timeout 300 --repeat until-pass:2 "$@"
