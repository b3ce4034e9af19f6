#!/usr/bin/env bash
# The installer under Wine, the way a player meets it:
#   installed_game.sh SETUP_EXE LINUX_GAME LINUX_ASSETS WORK
# installs silently, finds the Start-menu entry, --check of the installed game,
# a taxi run through the console giving the same state hash as the Linux game,
# saves in %APPDATA%\alif\aliftaxi and in a folder named dätä-ü that reload,
# an uninstall that removes the game and leaves the saves, and an install into
# a folder whose name is not ASCII.
set -euo pipefail
setup="$1" linux_game="$2" linux_assets="$3" WORK="$4"
rm -rf "$WORK" && mkdir -p "$WORK"
. "$(dirname "$0")/wine_prefix.sh"
fail() { echo "FAIL: $*"; exit 1; }

wine "$setup" /S
wineserver -w
installed="$WINEPREFIX/drive_c/Program Files/Alif Taxi"
[ -f "$installed/aliftaxi.exe" ] || fail "the installer put no aliftaxi.exe in $installed"
for f in SDL2.dll SDL2_image.dll SDL2_ttf.dll SDL2_mixer.dll LICENSE.txt uninstall.exe assets/scenes/title.json; do
  [ -e "$installed/$f" ] || fail "the installed game has no $f"
done
[ -f "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Alif Taxi.lnk" ] ||
  fail "no Start-menu entry"
echo "installed in C:\\Program Files\\Alif Taxi, with a Start-menu entry"

game=(wine "$installed/aliftaxi.exe")
unset ALIFTAXI_ASSETS
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
"${game[@]}" --check >"$WORK/check.out" 2>"$WORK/check.err" || { cat "$WORK/check.out" "$WORK/check.err"; fail "--check of the installed game"; }
grep -qx "check: every scene and template is sound" "$WORK/check.out" || fail "--check said: $(cat "$WORK/check.out")"
echo "--check of the installed game: sound"

# The same taxi run on both systems: the title, then Asakusa with the pointer.
cat >"$WORK/run.txt" <<'RUN'
store set playtoken int 20
load title
run 2
press taxissean.LoadingNewScene
frame
press asakusasean.LoadingNewScene
frame
scene
run 5
pointer down
frame
pointer up
run 10
state
quit
RUN
mkdir -p "$WORK/linux-data" "$WORK/win-data"
ALIFTAXI_ASSETS="$linux_assets" "$linux_game" --console --data-dir "$WORK/linux-data" --seed 7 \
  <"$WORK/run.txt" >"$WORK/linux.out" 2>"$WORK/linux.err" || fail "the Linux run: $(tail -3 "$WORK/linux.err")"
"${game[@]}" --console --data-dir "$(winpath "$WORK/win-data")" --seed 7 \
  <"$WORK/run.txt" >"$WORK/win.out" 2>"$WORK/win.err" || fail "the Windows run: $(tail -3 "$WORK/win.err")"
grep -qx asakusa "$WORK/linux.out" || fail "the run did not reach Asakusa: $(cat "$WORK/linux.out")"
cmp -s "$WORK/linux.out" "$WORK/win.out" || { diff "$WORK/linux.out" "$WORK/win.out" || true; fail "the console answers differ from Linux"; }
echo "taxi run: the same answers and state $(tail -1 "$WORK/win.out") as on Linux"

# Saves in the player's folder (SDL's %APPDATA%\alif\aliftaxi) and in one with a non-ASCII name.
appdata="$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming | head -1)"
for data in "" "C:\\dätä-ü"; do
  args=(--console)
  [ -n "$data" ] && args+=(--data-dir "$data")
  printf 'store set windows_probe int 7\nstore state\nquit\n' | "${game[@]}" "${args[@]}" >"$WORK/save.out" 2>"$WORK/save.err" ||
    fail "saving in ${data:-the default folder}: $(tail -3 "$WORK/save.err")"
  [ "$(head -2 "$WORK/save.out" | tail -1)" = saving ] || fail "the store of ${data:-the default folder} does not save: $(cat "$WORK/save.out")"
  printf 'store get windows_probe\nquit\n' | "${game[@]}" "${args[@]}" >"$WORK/load.out" 2>"$WORK/load.err" ||
    fail "reloading ${data:-the default folder}: $(tail -3 "$WORK/load.err")"
  [ "$(cat "$WORK/load.out")" = "int 7" ] || fail "${data:-the default folder} did not reload the save: $(cat "$WORK/load.out")"
done
[ -f "$appdata/alif/aliftaxi/progress.db" ] || fail "no progress.db in %APPDATA%\\alif\\aliftaxi"
[ -f "$WINEPREFIX/drive_c/dätä-ü/progress.db" ] || fail "no progress.db in C:\\dätä-ü"
echo "saves and reloads in %APPDATA%\\alif\\aliftaxi and in C:\\dätä-ü"

wine "$installed/uninstall.exe" /S
wineserver -w
sleep 1
wineserver -w
[ ! -e "$installed/aliftaxi.exe" ] || fail "the uninstaller left aliftaxi.exe"
[ ! -e "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Alif Taxi.lnk" ] ||
  fail "the uninstaller left the Start-menu entry"
[ -f "$appdata/alif/aliftaxi/progress.db" ] || fail "the uninstaller took the saves"
echo "uninstalled; the saves stay"

# Installed again into a folder whose name is not ASCII: the game finds its assets there.
wine "$setup" /S '/D=C:\Jeux\Äliftaxi'
wineserver -w
other="$WINEPREFIX/drive_c/Jeux/Äliftaxi"
[ -f "$other/aliftaxi.exe" ] || fail "the installer put nothing in C:\\Jeux\\Äliftaxi"
wine "$other/aliftaxi.exe" --check >"$WORK/check2.out" 2>&1 || fail "--check in C:\\Jeux\\Äliftaxi: $(cat "$WORK/check2.out")"
[ "$(printf 'load title\nscene\nquit\n' | wine "$other/aliftaxi.exe" --console --data-dir 'C:\x' | tail -1)" = title ] ||
  fail "the game installed in C:\\Jeux\\Äliftaxi cannot load its title"
wine "$other/uninstall.exe" /S
wineserver -w
sleep 1
wineserver -w
[ ! -e "$other/aliftaxi.exe" ] || fail "the uninstaller left C:\\Jeux\\Äliftaxi\\aliftaxi.exe"
echo "installed in C:\\Jeux\\Äliftaxi, checked, played and uninstalled"
