#!/usr/bin/env bash
# Opt-in (ALIFTAXI_INSTALL_TEST=1, as root): installs the package for real
# with apt-get, plays a little from the installed program with a player's
# home folder, removes the package and checks that the player's saved
# progress is still there. Skips (77) unless asked.
#   system_install.sh PACKAGE_WORK_DIR WORK_DIR APP_ID
set -euo pipefail
package=$1 work=$2 app_id=$3
[ "${ALIFTAXI_INSTALL_TEST:-}" = 1 ] || { echo "skipped: set ALIFTAXI_INSTALL_TEST=1"; exit 77; }
[ "$(id -u)" -eq 0 ] || { echo "system install: needs root" >&2; exit 1; }
fail() { echo "system install: $*" >&2; exit 1; }
deb=$(ls "$package"/aliftaxi_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no package in $package; run package.unpacked_runs first"
rm -rf "$work"
mkdir -p "$work/home"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 || fail "apt-get install: $(tail -5 "$work/apt.log")"
trap 'apt-get remove -y -qq aliftaxi >/dev/null 2>&1 || true' EXIT
for f in /usr/games/aliftaxi "/usr/share/applications/$app_id.desktop" \
         "/usr/share/icons/hicolor/scalable/apps/$app_id.svg" /usr/share/aliftaxi/scenes/title.json; do
  [ -e "$f" ] || fail "$f was not installed"
done
cd "$work"
answers=$(printf 'load boot\nframe 2\nstore get playtoken\n' |
  env -u ALIFTAXI_ASSETS -u XDG_DATA_HOME HOME="$work/home" /usr/games/aliftaxi --console --strict)
[ "$(tail -1 <<<"$answers")" = "int 10" ] || fail "the installed game answered: $answers"
data="$work/home/.local/share/alif/aliftaxi"
[ -f "$data/progress.db" ] || fail "no saved progress in $data"
apt-get remove -y -qq aliftaxi >>"$work/apt.log" 2>&1 || fail "apt-get remove: $(tail -5 "$work/apt.log")"
trap - EXIT
[ ! -e /usr/games/aliftaxi ] || fail "/usr/games/aliftaxi is still there after removal"
[ -f "$data/progress.db" ] || fail "removing the package took the saved progress"
